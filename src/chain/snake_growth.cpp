// Loose donuts joining the chain, and a thief taking one away.
#include <algorithm>
#include <functional>

#include "chain/snake_body.h"
#include "movement/snake_controller.h"
#include "game_flow/haptic_feedback.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "startup/game_constants.h"

namespace fl {

// Turns a loose donut into the chain's new last entry. It leaves DroppedParts first, even when the
// missing SnakeBody then stops it from joining. Setting is_attached is what makes its contacts
// count, and a kinematic body keeps physics from moving it.
void SnakeController::GrowSnake(GameObject& G) {
    HapticFeedback::Pulse(HapticKind::MediumImpact);
    std::erase_if(DroppedParts, [&](const Ref<GameObject>& r) { return r.get() == &G; });
    SnakeBody* body = G.GetComponent<SnakeBody>();
    if (!body) {
        Log::Errorf("GrowSnake: '{}' has no SnakeBody and cannot join the chain", G.name);
        return;
    }
    body->is_attached = true;
    if (Rigidbody* rb = G.GetComponent<Rigidbody>()) {
        rb->isKinematic = true;
        rb->useGravity = true;
    }
    if (Collider* c = G.GetComponent<Collider>()) c->SetEnabled(true);
    // The donut brings its whole price: one worth 4 adds 4 to the cash.
    m_cash = AddClamped(m_cash, body->m_price);
    UpdateScore(m_cash);
    if (m_BodyParts) G.transform().SetParent(&m_BodyParts->transform(), true);
    BodyParts.push_back(&G);
    // The starting donut joins on the start screen, before the run: nothing is earned yet, and a
    // "+$" floating over the start screen would say otherwise. The label still counts it.
    if (GameConstants::IsPlayerMoving) ItemPricePopup(body->m_price);
    // The magnet's box shifts with chain length: ten joins move its centre 3 units in z.
    if (BoxCollider* mc = magnetCollider.get()) mc->center += Vec3(0, 0, 0.3f);
}

// Takes the donut out of the chain, then searches the thief and all its descendants for the hand;
// if several are tagged, the last one visited wins. The cash loses the present price: a donut that
// joined at 4 and gained a cherry costs 6.
void SnakeController::GrabDonut(GameObject& donutObj, GameObject& thief) {
    std::erase_if(BodyParts, [&](const Ref<GameObject>& r) { return r.get() == &donutObj; });
    GameObject* hand = nullptr;
    std::function<void(GameObject&)> visit = [&](GameObject& g) {
        if (g.tag == "ThiefHand") hand = &g;
        for (int i = 0; i < g.transform().childCount(); ++i) visit(g.transform().GetChild(i)->gameObject());
    };
    visit(thief);
    Log::Errorf("{}", hand ? hand->name : std::string("null"));
    if (hand) {
        donutObj.transform().SetParent(&hand->transform(), true);
        donutObj.transform().SetPosition(hand->transform().position());
    } else {
        Log::Errorf("GrabDonut: thief '{}' has no part tagged \"ThiefHand\"; the donut stays where it is", thief.name);
    }
    const int price = donutObj.GetComponent<SnakeBody>() ? donutObj.GetComponent<SnakeBody>()->m_price : 0;
    // Widened before the minus sign, so negating the smallest int cannot overflow.
    m_cash = AddClamped(m_cash, -int64_t{price});
    ItemPricePopup(-price);
    UpdateScore(m_cash);
}

// Seven steps, counter 0 to 0.9, take about 0.21 s. Each looks up the last donut afresh, so g
// follows a moving chain, and each 0.05 s move outlasts the 0.03 s wait, so the motion has no
// gaps. g joins BodyParts only at the end.
Routine SnakeController::AddPartAnimation(Ref<GameObject> g, Ref<GameObject> /*e*/) {
    for (float counter = 0.0f; counter < 1.0f; counter += 0.15f) {
        if (!BodyParts.empty() && BodyParts.back() && g)
            Tween::Move(g, BodyParts.back()->transform().position() + Vec3(0, 1, 2), 0.05f);
        co_await WaitForSeconds(0.03f);
    }
    if (g) BodyParts.push_back(g);
}

// The wave runs from the tail to index 1 and ends on the head's own object: with four entries, 3,
// 2, 1, then the head after 0.15 s. tweenCompleted is set as that last punch starts, not when it
// ends.
Routine SnakeController::PunchDonutScale() {
    for (int i = static_cast<int>(BodyParts.size()) - 1; i >= 1; --i) {
        // The chain may have become shorter during a wait.
        if (i >= static_cast<int>(BodyParts.size())) continue;
        if (GameObject* d = BodyParts[static_cast<size_t>(i)].get()) {
            Tween::PunchScale(d, Vec3(0.6f), 0.5f);
            co_await WaitForSeconds(0.05f);
        }
    }
    Tween::PunchScale(&gameObject(), Vec3(0.6f), 0.5f);
    tweenCompleted = true;
    co_await NextFrame();
}

}  // namespace fl
