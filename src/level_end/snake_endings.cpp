// The two closing sequences run by the head once a level is completed: the cake ending, where
// the donuts fly to the goal one by one, and the face ending, where a giant face eats them at a
// rising multiplier. Both end by opening the win screen.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <string>

#include "chain/snake_body.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/value_tween.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

// The face ending's pay-outs stop at the 32-bit limits instead of wrapping into a debt.
int SaturatingMul(int a, int b) {
    // The product is formed in 64 bits, where two ints cannot overflow, and only then cut to
    // range: 2,000,000,000 times 10 gives 2147483647.
    const long long r = static_cast<long long>(a) * b;
    return static_cast<int>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
}
int SaturatingAdd(int a, int b) {
    const long long r = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(r, INT32_MIN, INT32_MAX));
}

AdvancedCamFollow* Cam() { return AdvancedCamFollow::Instance.get(); }

void SetCamTargets(const Ref<GameObject>& t) {
    if (AdvancedCamFollow* cam = Cam()) {
        // Both slots get the same object, so the list is grown to two first; further targets stay
        // as they are.
        if (cam->targets.size() < 2) cam->targets.resize(2);
        cam->targets[0] = t;
        cam->targets[1] = t;
    }
}

void SetLaziness(float l) {
    if (AdvancedCamFollow* cam = Cam()) cam->laziness = l;
}

void Play(ClipRef GameManager::*clip) {
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->*clip);
}

void OpenWinScreen() {
    if (GameManager* gm = GameManager::inst.get()) gm->ScoreMultiplier();
}

// Null in gives null out, so lookups can be chained without a test at each level.
GameObject* ChildOf(const GameObject* g, int index) {
    if (!g) return nullptr;
    Transform* c = g->transform().GetChild(index);
    return c ? &c->gameObject() : nullptr;
}

void PlayParticle(GameObject* g) {
    if (!g) return;
    if (ParticleSystem* p = g->GetComponent<ParticleSystem>()) p->Play();
}

// The chain may shrink under a running sequence (a donut destroyed on the way): the walk from
// the back re-reads its length at every step.
int Clamp(int i, const std::vector<Ref<GameObject>>& parts) {
    // Returns i while it is still a valid index, otherwise the last one: 4 with three parts left
    // gives 2. An empty chain gives -1, which ends the callers' loops.
    return std::min(i, static_cast<int>(parts.size()) - 1);
}

}  // namespace

// Adds one block to the tower in blockLayout for the donut at index i; without a tower or template
// it does nothing, and the pay-out goes on regardless.
void SnakeController::PlaceBlock(int i, Vec3 scale, const std::string& label) {
    GameObject* layout = blockLayout.get();
    if (!layout || !multiplyPref) return;
    GameObject* block = gameObject().world().Instantiate(multiplyPref, &layout->transform());
    if (!block) return;
    const int n = static_cast<int>(blockColors.size());
    // The last material is never chosen, so a list of fewer than two leaves nothing to choose.
    assert(n >= 2 && "blockColors needs at least two materials");
    // With five materials the index is (i + 1) % 4, so i = 2 takes material 3 and i = 3 wraps to
    // 0. A single material would make this a modulo by zero, hence the test.
    if (n >= 2) {
        if (MeshRenderer* r = block->GetComponent<MeshRenderer>())
            r->SetSharedMaterial(blockColors[static_cast<size_t>((i + 1) % (n - 1))]);
    } else {
        Log::Error("SnakeController: blockColors holds fewer than two materials; the block keeps its own");
    }
    block->transform().localScale = scale;
    block->transform().localRotation = Quat(1, 0, 0, 0);
    if (GameObject* c0 = ChildOf(block, 0))
        if (TextMesh* text = c0->GetComponent<TextMesh>()) text->text = label;
}

// Expects i to be a valid index. A live donut stays in BodyParts, and the caller's index moves
// past it. A null result means the entry was erased and the caller should go on to the next.
GameObject* SnakeController::NextToDeliver(int i) {
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    GameObject* D = BodyParts[static_cast<size_t>(i)].get();
    // A donut destroyed on the way is dropped from the chain without a wait or a payment.
    if (!D) BodyParts.erase(BodyParts.begin() + i);
    return D;
}

// Pays each donut its plain price, walking from the back of the chain to the front, then moves the
// camera to the last one delivered and opens the win screen. An empty chain goes straight to the
// win screen.
Routine SnakeController::Level_Complete_Init() {
    // The first donut at the end line untags it, so the head's own end-line contact never stops
    // the run: the ending stops it, as the face ending does.
    GameConstants::IsPlayerMoving = false;
    runningSequence = "Level_Complete_Init";
    if (BodyParts.empty()) {
        runningSequence.clear();
        OpenWinScreen();
        SetLaziness(15.0f);
        co_return;
    }
    co_await WaitForSeconds(0.5f);
    // Erasing entry i shifts only the entries behind it, which are already done, so i - 1 is still
    // the next donut to deliver.
    for (int i = Clamp(static_cast<int>(BodyParts.size()) - 1, BodyParts); i >= 0; i = Clamp(i - 1, BodyParts)) {
        GameObject* D = NextToDeliver(i);
        if (!D) continue;
        if (GameObject* goal = mouth.get()) Tween::Move(D, goal->transform().position(), 1.0f);
        PlaceBlock(i, Vec3(1, 1, 1), "x");
        const SnakeBody* body = D->GetComponent<SnakeBody>();
        const int price = body ? body->m_price : 0;
        // The pop-up is optional: with no free copy in the pool nothing is shown, but the price is
        // still added below.
        ItemPricePopup(price);
        m_cash = AddClamped(m_cash, price);
        UpdateScore(m_cash);
        Play(&GameManager::s_pass);
        // Held as a Ref because the donut may be destroyed during the wait, which would leave the
        // raw pointer D dangling.
        Ref<GameObject> delivered = D;
        co_await WaitForSeconds(0.1f);
        if (objectToFlicker) StartCoroutine(FadeShot(objectToFlicker));
        camTarget = delivered;
    }
    SetCamTargets(camTarget);
    if (AdvancedCamFollow* cam = Cam()) cam->minDistance = 50.0f;
    co_await WaitForSeconds(1.0f);
    if (AdvancedCamFollow* cam = Cam()) cam->followTargetsCenter = true;
    co_await WaitForSeconds(1.0f);
    runningSequence.clear();
    OpenWinScreen();
    SetLaziness(15.0f);
}

// Feeds the chain to the face from back to front, chews, shows a reaction that depends on the
// chilli count, lists what was eaten and opens the win screen. With an empty chain the customers
// react instead, and it ends early.
Routine SnakeController::Level_Complete_Init2() {
    // Looked up again for each weight, since the renderer may be gone after one of the many waits.
    auto skin = [this] { return m_FaceSkin.get(); };
    auto setMouth = [&](int shape, float w) {
        if (SkinnedMeshRenderer* s = skin()) s->SetBlendShapeWeight(shape, w);
    };
    runningSequence = "Level_Complete_Init2";
    setMouth(2, 100);
    Log::Error("Init2");
    multiplier = 10;
    if (MagnetImg) MagnetImg->SetActive(false);
    if (ShieldImg) ShieldImg->SetActive(false);
    if (BoxCollider* mc = magnetCollider.get()) mc->SetEnabled(false);
    // Redirects PlaceBlock: from here the blocks go under child 2 of the mouth's parent, if there
    // is one.
    if (GameObject* m = mouth.get())
        if (Transform* p = m->transform().parent())
            if (GameObject* tower = ChildOf(&p->gameObject(), 2)) blockLayout = tower;
    // Hides only the display. UpdateScore goes on writing the label, so its text stays in step
    // with m_cash.
    if (Text* cash = m_cashText.get())
        if (Transform* display = cash->transform().parent()) display->gameObject().SetActive(false);
    GameConstants::IsPlayerMoving = false;

    if (BodyParts.empty()) {
        SetCamTargets(mouth);
        if (AdvancedCamFollow* cam = Cam()) {
            cam->minDistance = 15.0f;
            cam->generalOffset = Vec3(0, 20, -10);
            cam->followTargetsCenter = true;
            cam->endView = false;
        }
        co_await WaitForSeconds(1.0f);
        DonutTargets.clear();
        // The list holds Refs, so a target destroyed during the waits below reads as null and is
        // passed over.
        for (GameObject* t : gameObject().world().FindGameObjectsWithTag("Target")) DonutTargets.push_back(t);
        for (const Ref<GameObject>& t : DonutTargets) {
            if (GameObject* target = t.get())
                if (Transform* station = target->transform().parent())
                    if (GameObject* customer = ChildOf(&station->gameObject(), 2))
                        if (Animator* anim = customer->GetComponent<Animator>()) anim->SetBool("NoDonut", true);
            co_await WaitForSeconds(0.2f);
        }
        Play(&GameManager::s_crowdSound);
        co_await WaitForSeconds(2.0f);
        co_await WaitForSeconds(1.0f);
        // Nothing was eaten, but the level is won: the player moves on through the win screen
        // rather than standing in front of the face for good.
        runningSequence.clear();
        OpenWinScreen();
        SetLaziness(15.0f);
        co_return;
    }

    camTarget = mouth;
    if (AdvancedCamFollow* cam = Cam()) {
        cam->minDistance = 50.0f;
        cam->generalOffset = Vec3(0, 30, -20);
        cam->followTargetsCenter = true;
        cam->endView = false;
    }
    for (int i = Clamp(static_cast<int>(BodyParts.size()) - 1, BodyParts); i >= 0; i = Clamp(i - 1, BodyParts)) {
        GameObject* D = NextToDeliver(i);
        if (!D) continue;
        changeScale = true;
        reachEnd = true;
        if (GameObject* m = mouth.get()) {
            ValueTween::Jump(D, m->transform().position(), 5.0f, 1, 1.0f, false);
            // Parenting the donut to the mouth is also what lets the step after the chewing find
            // the last one fed.
            D->transform().SetParent(&m->transform(), true);
        }
        PlaceBlock(i, Vec3(0.4f, 0.3f, 0.4f), std::to_string(multiplier) + "x");
        const SnakeBody* body = D->GetComponent<SnakeBody>();
        const int price = body ? body->m_price : 0;
        ItemPricePopup(price);
        // Pays with the multiplier before it rises, so the rearmost donut earns 10 times its price
        // and the next 11 times. Three donuts at 5 each bring 50 + 55 + 60 = 165.
        m_cash = SaturatingAdd(m_cash, SaturatingMul(price, multiplier));
        UpdateScore(m_cash);
        multiplier += 1;
        Play(&GameManager::s_pass);
        camTarget = D;
        co_await WaitForSeconds(0.1f);
    }
    co_await WaitForSeconds(0.75f);
    // One chew raises shape 2 from 0 to 100 in 25 steps of 4, then lowers it to 0 in 25 more, at a
    // slightly slower pace. By the nominal waits that is about 0.65 s, so three take about 2 s.
    for (int chew = 0; chew < 3; ++chew) {
        setMouth(2, 0);
        co_await WaitForSeconds(0.01f);
        int w = 0;
        while (w + 4 < 101) {
            w += 4;
            setMouth(2, static_cast<float>(w));
            co_await WaitForSeconds(0.01f);
        }
        w = 100;
        setMouth(2, 100);
        co_await WaitForSeconds(0.015f);
        while (w - 4 >= 0) {
            w -= 4;
            setMouth(2, static_cast<float>(w));
            co_await WaitForSeconds(0.015f);
        }
        Play(&GameManager::s_chewingSound);
    }
    SetCamTargets(camTarget);
    if (reachEnd)
        if (GameObject* m = mouth.get()) {
            // The last child is taken to be the donut fed last. If it has a child 3, that is
            // switched on.
            const int n = m->transform().childCount();
            if (GameObject* last = n > 0 ? ChildOf(m, n - 1) : nullptr)
                if (GameObject* c3 = ChildOf(last, 3)) c3->SetActive(true);
        }
    Play(&GameManager::s_crowdSound);
    reachEnd = false;
    HapticFeedback::Pulse(HapticKind::Success);
    SetDragTranslate(true);
    setMouth(2, 75);
    GameObject* face = m_Face.get();
    if (face) face->SetActive(true);

    // Fewer than three chillies raise shape 1; three or more raise shape 0 instead, with the
    // second face material, the "Hot" animation and a red label.
    if (GameConstants::_chilli < 3) {
        if (face) PlayParticle(ChildOf(face, 3));
        setMouth(1, 0);
        co_await WaitForSeconds(0.01f);
        for (int w = 2; w <= 100; w += 2) {
            setMouth(1, static_cast<float>(w));
            co_await WaitForSeconds(0.01f);
        }
        Log::Info("Do Something");
    } else {
        if (face) PlayParticle(ChildOf(face, 2));
        if (SkinnedMeshRenderer* s = skin(); s && _faceMaterial.size() > 1) s->SetSharedMaterial(_faceMaterial[1]);
        if (face)
            if (Animator* anim = face->GetComponent<Animator>()) anim->SetBool("Hot", true);
        // Row 2 is the chilli row, because _chilli is the third count passed to fill for this
        // panel.
        if (GameObject* row = ChildOf(_resultpanel.get(), 2))
            if (GameObject* label = ChildOf(row, 0))
                if (Text* t = label->GetComponent<Text>()) t->color = Color(1, 0, 0, 1);
        setMouth(0, 0);
        co_await WaitForSeconds(0.01f);
        // Fifty steps of 2 end exactly on 100, in about half a second by the nominal waits.
        for (int w = 2; w <= 100; w += 2) {
            setMouth(0, static_cast<float>(w));
            co_await WaitForSeconds(0.01f);
        }
        Play(&GameManager::s_chewingSound);
    }

    // Writes the counts by position: the first goes to the label on child 0 of row 0, the second
    // to row 1, and so on. A missing row or label is skipped without moving the later counts, so
    // the order of each list must match its panel's rows.
    auto fill = [](GameObject* panel, std::initializer_list<int> counts) {
        if (!panel) return;
        panel->SetActive(true);
        int i = 0;
        for (int c : counts) {
            if (GameObject* row = ChildOf(panel, i))
                if (GameObject* label = ChildOf(row, 0))
                    if (Text* t = label->GetComponent<Text>()) t->text = "X" + std::to_string(c);
            ++i;
        }
    };
    const GameManager* gm = GameManager::inst.get();
    // Without a game manager the level reads as 0, which selects the ordinary panel.
    const int level = gm ? gm->m_currentLevel : 0;
    using G = GameConstants;
    if (level == 4 || level == 8)
        fill(_resultpanelcandy.get(), {G::candy1, G::candy2, G::candy3, G::candy4, G::candy5, G::_poop});
    else
        fill(_resultpanel.get(),
             {G::_onion, G::_lettuce, G::_chilli, G::_poop, G::_cheese, G::_tomato, G::_pattieCooked, G::_beacon});
    co_await WaitForSeconds(3.0f);
    if (_resultpanel) _resultpanel->SetActive(false);
    if (_resultpanelcandy) _resultpanelcandy->SetActive(false);
    runningSequence.clear();
    OpenWinScreen();
    // The counters feed both the chilli test and the result panel, so they must not be cleared any
    // earlier in this sequence.
    GameConstants::ResetCounters();
    SetLaziness(15.0f);
}

// Flashes the object: on after 0.05 s and off 0.05 s later. The Ref is taken by value and read
// again after each wait, so an object destroyed in between is simply skipped.
Routine SnakeController::FadeShot(Ref<GameObject> objFade) {
    co_await WaitForSeconds(0.05f);
    if (GameObject* g = objFade.get()) g->SetActive(true);
    co_await WaitForSeconds(0.05f);
    if (GameObject* g = objFade.get()) g->SetActive(false);
}

Routine SnakeController::ShotCanon(Ref<GameObject> Canon) {
    if (GameObject* c = Canon.get()) {
        PlayParticle(ChildOf(c, 0));
        Tween::PunchScale(c, Vec3(0.4f), 0.5f);
    }
    // The co_await is what makes this body a coroutine; without one it would have to return a
    // Routine itself.
    co_await NextFrame{};
}

}  // namespace fl
