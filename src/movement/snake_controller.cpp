#include "movement/snake_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "level/object_pool.h"
#include "platform/animator.h"
#include "platform/tween.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

void SnakeController::Start() { UpdateScore(m_cash); }

void SnakeController::Update() {
    const float t = Time::deltaTime();
    deltaTime += (t - deltaTime) * 0.1f;
    // Whole frames per second, halves rounded up (a plain "%.0f" would round them to even).
    if (Text* meter = fpsMeter.get()) meter->text = fmt::format("{:.0f} fps", std::round(1.0f / deltaTime));
}

namespace {
void DestroyChildren(GameObject* parent, int keepFirst = 0) {
    if (!parent) return;
    Transform& t = parent->transform();
    for (int i = t.childCount() - 1; i >= keepFirst; --i) parent->world().Destroy(&t.GetChild(i)->gameObject());
}
}  // namespace

void SnakeController::InitializeLevel() {
    World& world = gameObject().world();
    GameManager* gm = GameManager::inst.get();

    cakeEnding = true;
    m_cash = 1;
    UpdateScore(m_cash);
    xCount = 1;

    GameObject* floor = world.Find("Floor");
    BoxCollider* floorBox = floor ? floor->GetComponent<BoxCollider>() : nullptr;
    if (floorBox) {
        maxFloorLength = floorBox->bounds().max().z + 5.0f;
    } else {
        Log::Error("SnakeController: the level has no object \"Floor\" with a box collider");
        maxFloorLength = 0.0f;
    }

    if (Text* cashText = m_cashText.get()) {
        if (Transform* display = cashText->transform().parent()) {
            if (Transform* canvas = display->parent()) {
                canvasObj = &canvas->gameObject();
                if (auto* rt = canvas->gameObject().GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(1, 1));
                canvas->localScale = Vec3(1, 1, 1);
                canvas->localRotation = Quat(1, 0, 0, 0);
            }
            if (auto* rt = display->gameObject().GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(-3.5f, 1.5f));
        }
    }

    GameConstants::IsPlayerMoving = false;
    // A magnet or shield still running from the level before would switch its flag back on
    // and keep draining an icon over the new level.
    StopPowerups();
    // The finish switches the drag off and a closing sequence may end before it is back on:
    // every level starts with it on.
    SetDragTranslate(true);
    finishlineCrossed = gateCrossed = changeScale = isMagnetic = isShieldActive = reachEnd = false;
    if (gm) gm->SetPlayerSpeed(20.0f);
    if (gm) {
        const int a = gm->m_levelActive;
        gm->leveltype = (a == 2 || a == 3 || a == 6 || a == 7) ? 11 : 0;
    }

    const bool oddLevel = gm && gm->m_levelActive % 2 != 0;
    if (oddLevel) {
        mouth = world.Find("TestCube");
        Log::Errorf("{}", mouth ? mouth->name : std::string("null"));
        Transform* mouthParent = mouth ? mouth->transform().parent() : nullptr;
        if (mouthParent && mouthParent->gameObject().name.find("End") != std::string::npos) {
            m_Face = world.FindWithTag("Face1");
            if (m_Face) {
                m_FaceSkin = m_Face->GetComponent<SkinnedMeshRenderer>();
                if (Transform* faceParent = m_Face->transform().parent()) {
                    if (Transform* c1 = faceParent->GetChild(1)) camTarget = &c1->gameObject();
                    if (Transform* c2 = faceParent->GetChild(2))
                        if (Transform* c20 = c2->GetChild(0)) blockLayout = &c20->gameObject();
                }
                cakeEnding = false;
            }
        }
    }

    if (MagnetImg) MagnetImg->SetActive(false);
    if (ShieldImg) ShieldImg->SetActive(false);
    magnetCollider = MagnetObject ? MagnetObject->GetComponent<BoxCollider>() : nullptr;
    if (BoxCollider* mc = magnetCollider.get()) {
        mc->center = Vec3(0, 0, 6);
        mc->SetEnabled(false);
    }

    if (gm) RemoveSameGate(gm->leveltype);
    CheckSnakeDonut();

    BodyParts.clear();
    DestroyChildren(m_BodyParts.get());
    DestroyChildren(passedDonuts.get());
    if (oddLevel) {
        DestroyChildren(mouth.get());
        if (blockLayout) DestroyChildren(blockLayout.get(), 1);
    }

    if (m_BodyParts) {
        m_BodyParts->transform().SetPosition(transform().position());
        m_BodyParts->transform().SetRotation(transform().rotation());
    }
    if (Text* cashText = m_cashText.get())
        if (Transform* display = cashText->transform().parent()) display->gameObject().SetActive(true);

    if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) {
        cam->minDistance = 6.0f;
        cam->endView = false;
    }
    if (ObjectPool* pool = ObjectPool::SharedInstance.get()) pool->PoolObjects();
    if (gm) gm->PlaceStartingDonut();

    donuts.clear();
    for (GameObject* g : world.FindGameObjectsWithTag("Coin")) donuts.push_back(g);
    Log::Infof("{}", cakeEnding ? "True" : "False");
}

void SnakeController::StartMovement() {
    GameConstants::IsPlayerMoving = true;
    if (GameManager* gm = GameManager::inst.get()) gm->OnLevelStarted();
    if (GameConstants::magnetRecieved) StartMagnetRoutine();
    if (GameConstants::shieldRecieved) StartShieldRoutine();
}

void SnakeController::FixedUpdate() {
    GameManager* gm = GameManager::inst.get();
    // Whatever the saved setting said, play always sees 0 from the first step on.
    if (gm) gm->gameSetting = 0;
    const Vec3 head = transform().position();
    m_levelProgress = head.z / (maxFloorLength - 60.0f);
    if (gm) gm->UpdateLevelMenu(m_levelProgress);
    if (!GameConstants::IsPlayerMoving) return;

    if (!BodyParts.empty())
        if (GameObject* first = BodyParts[0].get()) {
            Transform& t = first->transform();
            t.SetPosition(Vec3(head.x, t.position().y, head.z));
        }
    // With the links current and none empty there is nothing to drop, and the handles need no
    // look-up each.
    if (!LinksCurrent() || linksHaveEmpty_) std::erase_if(BodyParts, [](const Ref<GameObject>& r) { return !r; });
    if (gm && gm->moveCamera == 1)
        if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) cam->generalOffset.x = 3.0f * head.x;
    if (BodyParts.empty()) return;
    FollowChain(Time::deltaTime());
}

namespace {
// World-space reads and writes of one transform, with its parent's matrices worked out once.
// Every chain donut hangs under the same parent and every stacked piece under its donut, so the
// follow step computes each parent's matrix once instead of once per read and write.
struct Frame {
    const Transform* parent = nullptr;
    Mat4 toWorld{1.0f};
    Mat4 toLocal{1.0f};

    void Set(const Transform* p, const Mat4& world) {
        parent = p;
        toWorld = world;
        toLocal = glm::affineInverse(world);
    }
    Vec3 Get(const Transform& t) const {
        return t.parent() == parent ? Vec3(toWorld * Vec4(t.localPosition, 1.0f)) : t.position();
    }
    void Put(Transform& t, const Vec3& world) const {
        if (t.parent() == parent)
            t.localPosition = Vec3(toLocal * Vec4(world, 1.0f));
        else
            t.SetPosition(world);
    }
};

Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
           glm::scale(Mat4(1.0f), t.localScale);
}
}  // namespace

bool SnakeController::LinksCurrent() const {
    if (!linksBuilt_ || linksEpoch_ != ObjectTable::epoch() || linkIds_.size() != BodyParts.size()) return false;
    for (size_t i = 0; i < BodyParts.size(); ++i)
        if (!(linkIds_[i] == BodyParts[i].id())) return false;
    return true;
}

void SnakeController::RebuildLinks() {
    linkIds_.clear();
    links_.clear();
    pieces_.clear();
    linksHaveEmpty_ = false;
    for (const Ref<GameObject>& r : BodyParts) {
        linkIds_.push_back(r.id());
        ChainLink link;
        link.object = r.get();
        if (!link.object) {
            linksHaveEmpty_ = true;
        } else if ((link.body = link.object->GetComponent<SnakeBody>())) {
            link.firstPiece = static_cast<uint32_t>(pieces_.size());
            link.pieceCount = static_cast<uint32_t>(link.body->_bodyParts.size());
            link.partsData = link.body->_bodyParts.data();
            for (const Ref<GameObject>& piece : link.body->_bodyParts) {
                GameObject* q = piece.get();
                pieces_.push_back({piece.id(), q ? &q->transform() : nullptr});
            }
        }
        links_.push_back(link);
    }
    linksEpoch_ = ObjectTable::epoch();
    linksBuilt_ = true;
}

// A step does a few hundred instructions of matrix work per donut, which is about all the
// processor looks ahead; without a hint, the cache misses of one donut are not overlapped with
// those of the next. Asking a few donuts ahead keeps several in flight. A hint for a stale
// address is harmless: it only fetches a line.
constexpr size_t kPrefetchAhead = 4;

void SnakeController::Prefetch(size_t i) const {
    if (i >= links_.size()) return;
    // What the step reads of a transform: the pose and the parent, which come first.
    constexpr size_t kTransformHot = 2 * sizeof(Vec3) + sizeof(Quat) + sizeof(void*);
    auto transform = [](const Transform* t) {
        const char* p = reinterpret_cast<const char*>(t);
        __builtin_prefetch(p, 1);
        __builtin_prefetch(p + kTransformHot - 1, 1);
    };
    const ChainLink& link = links_[i];
    if (const GameObject* g = link.object) transform(&g->transform());
    if (const SnakeBody* body = link.body) {
        __builtin_prefetch(&body->canStack);
        __builtin_prefetch(reinterpret_cast<const char*>(&body->_bodyParts) + sizeof(body->_bodyParts) - 1);
        __builtin_prefetch(link.partsData);
    }
    for (uint32_t k = 0; k < link.pieceCount; ++k)
        if (const Transform* qt = pieces_[link.firstPiece + k].transform) transform(qt);
}

void SnakeController::FollowChain(float dt) {
    GameManager* gm = GameManager::inst.get();
    const fl::PlayerMovement* pm = gm ? gm->PlayerMovement.get() : nullptr;
    const float s = pm ? pm->bodySpeed : 20.0f;
    Frame chain;
    chainToWorld_ = Mat4(1.0f);
    const GameObject* root = m_BodyParts.get();
    if (root) {
        chainToWorld_ = root->transform().localToWorldMatrix();
        chain.Set(&root->transform(), chainToWorld_);
    }
    const Transform* chainRoot = root ? &root->transform() : nullptr;
    if (!LinksCurrent()) RebuildLinks();
    if (links_.empty()) return;

    SnakeBody* lastBody = nullptr;
    auto follow = [&](const ChainLink& link, SnakeBody& body) {
        lastBody = &body;
        // A donut whose pieces changed since the links were built takes the handle path, and the
        // next step builds the links afresh.
        if (!FollowPieces(link, body, chainRoot, s, dt)) {
            linksBuilt_ = false;
            ToppingFollow(body, s, dt);
        }
    };
    for (size_t i = 1; i <= kPrefetchAhead; ++i) Prefetch(i);
    for (size_t i = 1; i < links_.size(); ++i) {
        Prefetch(i + kPrefetchAhead);
        const ChainLink& cur = links_[i];
        const GameObject* prev = links_[i - 1].object;
        if (!cur.object || !prev) continue;
        SnakeBody* body = cur.body ? cur.body : cur.object->GetComponent<SnakeBody>();
        assert(body && "every chain entry carries a SnakeBody");
        if (!body || !body->canStack) continue;
        const Vec3 P = chain.Get(prev->transform());
        Transform& ct = cur.object->transform();
        const Vec3 C = chain.Get(ct);
        chain.Put(ct, C + Vec3(P.x - C.x, 0.0f, P.z + donutGap - C.z) * s * dt);
        follow(cur, *body);
    }
    const ChainLink& first = links_[0];
    if (first.object)
        if (SnakeBody* body = first.body ? first.body : first.object->GetComponent<SnakeBody>()) follow(first, *body);
    if (lastBody) internalSnakeBody = lastBody;
}

bool SnakeController::FollowPieces(const ChainLink& link, SnakeBody& body, const Transform* chainRoot, float s,
                                   float dt) {
    const std::vector<Ref<GameObject>>& parts = body._bodyParts;
    // A body found only by this step's look-up has no cached pieces.
    if (link.body != &body || parts.size() != link.pieceCount) return false;
    const PieceLink* pieces = pieces_.data() + link.firstPiece;
    for (uint32_t k = 0; k < link.pieceCount; ++k)
        if (!(parts[k].id() == pieces[k].id)) return false;
    distance = 0.5f;
    if (link.pieceCount == 0) return true;
    Transform& dt_ = link.object->transform();
    const Transform* parent = dt_.parent();
    const Mat4 parentWorld = !parent                            ? Mat4(1.0f)
                             : chainRoot && parent == chainRoot ? chainToWorld_
                                                                : parent->localToWorldMatrix();
    const Mat4 donutWorld = parentWorld * LocalMatrix(dt_);
    Frame donut;
    donut.Set(&dt_, donutWorld);
    const Vec3 D(donutWorld[3]);
    for (uint32_t k = 0; k < link.pieceCount; ++k) {
        if (Transform* qt = pieces[k].transform) {
            const Vec3 Q = donut.Get(*qt);
            Vec3 moved = Q + Vec3(D.x - Q.x, D.y + distance - Q.y, 0.0f) * 2.0f * s * dt;
            moved.z = D.z;
            donut.Put(*qt, moved);
        }
        distance += 0.35f;
    }
    return true;
}

void SnakeController::ToppingFollow(SnakeBody& body, float s, float dt) {
    distance = 0.5f;
    if (body._bodyParts.empty()) return;
    Transform& dt_ = body.transform();
    const Transform* parent = dt_.parent();
    const GameObject* chainRoot = m_BodyParts.get();
    const Mat4 parentWorld = !parent                                                ? Mat4(1.0f)
                             : chainRoot && parent == &chainRoot->transform() ? chainToWorld_
                                                                              : parent->localToWorldMatrix();
    const Mat4 donutWorld = parentWorld * LocalMatrix(dt_);
    Frame donut;
    donut.Set(&dt_, donutWorld);
    const Vec3 D(donutWorld[3]);
    for (const Ref<GameObject>& piece : body._bodyParts) {
        if (GameObject* q = piece.get()) {
            Transform& qt = q->transform();
            const Vec3 Q = donut.Get(qt);
            Vec3 moved = Q + Vec3(D.x - Q.x, D.y + distance - Q.y, 0.0f) * 2.0f * s * dt;
            moved.z = D.z;
            donut.Put(qt, moved);
        }
        distance += 0.35f;
    }
}

Routine SnakeController::MoveCharacter(Ref<GameObject> character, Ref<GameObject> part, Ref<GameObject> target) {
    co_await WaitForSeconds(1.0f);
    if (part && target) part->transform().SetParent(&target->transform());
    if (!character) co_return;
    Tween::RotateBy(character, Vec3(0, 180, 0), 0.5f);
    if (Animator* a = character->GetComponent<Animator>()) a->SetTrigger("Walk");
    Tween::MoveX(character, character->transform().position().x + 15.0f, 5.0f);
}

}  // namespace fl
