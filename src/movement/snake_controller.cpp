#include "movement/snake_controller.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <fmt/format.h>

#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "game_flow/game_manager.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "level/object_pool.h"
#include "platform/animator.h"
#include "platform/tween.h"
#include "platform/log.h"
#include "platform/parent_space.h"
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
            if (auto* rt = display->gameObject().GetComponent<RectTransform>()) rt->SetAnchoredPosition(kCashDisplayAt);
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
    // While the links hold and none was empty, no entry can be: freeing one moves the epoch.
    if (!links_.Holds(BodyParts) || linksHaveEmpty_)
        std::erase_if(BodyParts, [](const Ref<GameObject>& r) { return !r; });
    if (gm && gm->moveCamera == 1)
        if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) cam->generalOffset.x = 3.0f * head.x;
    if (BodyParts.empty()) return;
    FollowChain(Time::deltaTime());
}

void SnakeController::RebuildLinks() {
    links_.Clear();
    pieces_.Clear();
    linksHaveEmpty_ = false;
    for (const Ref<GameObject>& r : BodyParts) {
        ChainLink link;
        link.object = r.get();
        if (!link.object) {
            linksHaveEmpty_ = true;
        } else if ((link.body = link.object->GetComponent<SnakeBody>())) {
            link.firstPiece = static_cast<uint32_t>(pieces_.size());
            link.pieceCount = static_cast<uint32_t>(link.body->_bodyParts.size());
            for (const Ref<GameObject>& piece : link.body->_bodyParts) {
                GameObject* q = piece.get();
                pieces_.Add(piece.id(), q ? &q->transform() : nullptr);
            }
        }
        links_.Add(r.id(), link);
    }
}

SnakeBody* SnakeController::BodyOf(const ChainLink& link) const {
    if (link.body) return link.body;
    return link.object ? link.object->GetComponent<SnakeBody>() : nullptr;
}

std::span<Transform* const> SnakeController::PiecesOf(const ChainLink& link, const SnakeBody& body) {
    if (link.body == &body && pieces_.Matches(link.firstPiece, link.pieceCount, body._bodyParts))
        return pieces_.Slice(link.firstPiece, link.pieceCount);
    // They changed since the links were built (or the body was found only now): this step looks
    // them up, the next builds the links afresh.
    links_.Invalidate();
    loosePieces_.clear();
    for (const Ref<GameObject>& piece : body._bodyParts) {
        GameObject* q = piece.get();
        loosePieces_.push_back(q ? &q->transform() : nullptr);
    }
    return loosePieces_;
}

// A step does a few hundred instructions of matrix work per donut, which is about all the
// processor looks ahead; without a hint, the cache misses of one donut are not overlapped with
// those of the next. Asking a few donuts ahead keeps several in flight.
constexpr size_t kPrefetchAhead = 4;
constexpr float kRushStep = 0.75f;

void SnakeController::PrefetchLink(size_t i) const {
    if (i >= links_.size()) return;
    const ChainLink& link = links_[i];
    if (link.object) link.object->transform().PrefetchPose();
    for (Transform* piece : pieces_.Slice(link.firstPiece, link.pieceCount))
        if (piece) piece->PrefetchPose();
}

void SnakeController::FollowChain(float dt) {
    GameManager* gm = GameManager::inst.get();
    const fl::PlayerMovement* pm = gm ? gm->PlayerMovement.get() : nullptr;
    const float s = pm ? pm->bodySpeed : 20.0f;
    if (!links_.Holds(BodyParts)) RebuildLinks();
    if (links_.empty()) return;
    const Transform* container = m_BodyParts ? &m_BodyParts->transform() : nullptr;
    const ParentSpace chain(container);
    // The world matrix of a donut that has just moved, from the container's at hand. Asking the
    // donut's transform instead would store the matrix in it for every donut, which costs the step
    // about 15 %; drawing works it out again anyway.
    auto worldOf = [&](const Transform& donut) {
        return donut.parent() == container ? chain.toWorld() * donut.localMatrix() : donut.localToWorldMatrix();
    };
    // `internalSnakeBody` is set once, to the last donut worked on: setting the handle per donut
    // costs a 20,000-donut step a tenth of its time.
    SnakeBody* last = nullptr;
    auto topping = [&](const ChainLink& link, SnakeBody& body) {
        last = &body;
        const Transform& donut = link.object->transform();
        ToppingFollow(donut, PiecesOf(link, body), worldOf(donut), s, dt);
    };

    for (size_t i = 1; i <= kPrefetchAhead; ++i) PrefetchLink(i);
    for (size_t i = 1; i < links_.size(); ++i) {
        PrefetchLink(i + kPrefetchAhead);
        const ChainLink& cur = links_[i];
        const GameObject* prev = links_[i - 1].object;
        if (!cur.object || !prev) continue;
        SnakeBody* body = BodyOf(cur);
        assert(body && "every chain entry carries a SnakeBody");
        if (!body || !body->canStack) continue;
        const Vec3 P = chain.Position(prev->transform());
        Transform& ct = cur.object->transform();
        const Vec3 C = chain.Position(ct);
        Vec3 next = C + Vec3(P.x - C.x, 0.0f, P.z + donutGap - C.z) * s * dt;
        // A step this long can carry the donut over a gate, or past its middle, before it touches
        // it; a donut keeping pace with the head moves half a unit at most.
        if (next.z - C.z > kRushStep) next = StopInSkippedGate(*cur.object, C, next);
        chain.SetPosition(ct, next);
        topping(cur, *body);
    }
    const ChainLink& first = links_[0];
    if (SnakeBody* body = first.object ? BodyOf(first) : nullptr) topping(first, *body);
    if (last) internalSnakeBody = last;
}

void SnakeController::ToppingFollow(const Transform& donut, std::span<Transform* const> pieces,
                                    const Mat4& donutWorld, float s, float dt) {
    distance = 0.5f;
    if (pieces.empty()) return;
    const ParentSpace space(&donut, donutWorld);
    const Vec3 D = space.origin();
    for (Transform* q : pieces) {
        if (q) {
            const Vec3 Q = space.Position(*q);
            Vec3 moved = Q + Vec3(D.x - Q.x, D.y + distance - Q.y, 0.0f) * 2.0f * s * dt;
            moved.z = D.z;
            space.SetPosition(*q, moved);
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
