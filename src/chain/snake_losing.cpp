// Losing donuts: the cut at an obstacle or knife gate, the single knock-off, and the clean-ups
// that run when a level is set up or ends.
#include <string>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace fl {

void SnakeController::RemoveBodyParts(int a) {
    Log::Infof("Collide {}", a);
    if (a < 0) return;
    GameManager* gm = GameManager::inst.get();
    if (gm && gm->PlayerMovement) gm->PlayerMovement->moveBack = true;
    StartCoroutine(ResetSpeed());
    HapticFeedback::Pulse(HapticKind::Warning);

    const size_t from = static_cast<size_t>(a);
    int total = 0;
    BoxCollider* magnetBox = magnetCollider.get();
    for (size_t k = from; k < BodyParts.size(); ++k) {
        GameObject* donut = BodyParts[k].get();
        if (!donut) continue;  // destroyed under the chain (a "Shop" stall): nothing to throw
        Transform& t = donut->transform();
        t.SetParent(nullptr, true);
        if (Rigidbody* rb = donut->GetComponent<Rigidbody>()) {
            rb->isKinematic = true;
            rb->useGravity = true;
        }
        if (Collider* c = donut->GetComponent<Collider>()) c->SetEnabled(true);
        SnakeBody* body = donut->GetComponent<SnakeBody>();
        if (body) body->is_attached = false;
        const int g = Random::Range(8, 20);  // 8 to 19 ahead
        const Vec3 p = t.position();
        Tween::Move(donut, Vec3(p.x, 0.4f, p.z + static_cast<float>(g)), 0.6f);
        const int price = body ? body->m_price : 0;
        m_cash = AddClamped(m_cash, -int64_t{price});
        total = AddClamped(total, price);
        donut->tag = "Coin";
        UpdateScore(m_cash);
        DroppedParts.push_back(donut);
        if (magnetBox) magnetBox->center += Vec3(0, 0, -0.3f);
    }
    ItemPricePopup(-total);
    // The hit donut itself goes; its entry in DroppedParts then reads as empty until the level
    // ends and DeleteDroppedParts clears the list.
    if (from < BodyParts.size())
        if (GameObject* hit = BodyParts[from].get()) gameObject().world().Destroy(hit);
    if (from < BodyParts.size()) BodyParts.erase(BodyParts.begin() + static_cast<std::ptrdiff_t>(from), BodyParts.end());
}

void SnakeController::RemoveBodyPart(int a, bool down) {
    HapticFeedback::Pulse(HapticKind::MediumImpact);
    // Nothing in the game calls this with an index of its own; one that names no donut is a
    // no-op rather than a read past the chain.
    if (a < 0 || static_cast<size_t>(a) >= BodyParts.size() || !BodyParts[static_cast<size_t>(a)]) return;
    GameObject* donut = BodyParts[static_cast<size_t>(a)].get();
    donut->transform().SetParent(nullptr, true);
    Rigidbody* rb = donut->GetComponent<Rigidbody>();
    if (rb) {
        rb->isKinematic = false;
        rb->useGravity = true;
    }
    if (Collider* c = donut->GetComponent<Collider>()) c->SetEnabled(false);
    SnakeBody* body = donut->GetComponent<SnakeBody>();
    if (body) body->is_attached = false;
    if (!down && rb) rb->AddImpulse(Vec3(0, 10, 0));
    const int price = body ? body->m_price : 0;
    m_cash = AddClamped(m_cash, -int64_t{price});
    ItemPricePopup(-price);
    UpdateScore(m_cash);
    StartCoroutine(DestroyPart(Ref<GameObject>(donut)));
    BodyParts.erase(BodyParts.begin() + a);
    if (BoxCollider* mc = magnetCollider.get()) mc->center += Vec3(0, 0, -0.3f);
}

void SnakeController::DeleteDroppedParts() {
    World& world = gameObject().world();
    // Entries already gone (the hit donut of a cut, a donut destroyed on the track) are skipped.
    for (const Ref<GameObject>& part : DroppedParts)
        if (GameObject* g = part.get()) world.Destroy(g);
    DroppedParts.clear();
}

Routine SnakeController::DestroyPart(Ref<GameObject> tempObj) {
    co_await WaitForSeconds(2.0f);
    if (GameObject* g = tempObj.get()) gameObject().world().Destroy(g);
}

void SnakeController::CheckSnakeDonut() {
    // Child 0 is the hands; anything else named as a donut is one left behind by an earlier run.
    Transform& t = transform();
    World& world = gameObject().world();
    for (int i = 1; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        if (child.name.find("Dounut") != std::string::npos) world.Destroy(&child);
    }
}

void SnakeController::RemoveSameGate(int index) {
    if (index < 0 || static_cast<size_t>(index) >= changePrefab.size()) return;
    const std::string& name = changePrefab[static_cast<size_t>(index)].name();
    const char* tag = nullptr;
    // "Octa" first: an octagonal star-like name still means the starry gate.
    if (name.find("Octa") != std::string::npos)
        tag = "Gate_Starry";
    else if (name.find("Heart") != std::string::npos)
        tag = "Gate_Heart";
    else if (name.find("Star") != std::string::npos)
        tag = "Gate_Star";
    else
        return;
    if (GameObject* gate = gameObject().world().FindWithTag(tag)) gate->SetActive(false);
}

Routine SnakeController::FalseActiveObject(Ref<GameObject> objToFalse) {
    co_await WaitForSeconds(1.0f);
    if (GameObject* g = objToFalse.get()) g->SetActive(false);
}

}  // namespace fl
