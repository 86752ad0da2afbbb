// What a chain donut does when it touches something, and when the contact ends. The tags are
// tested in one fixed order; the first that matches reacts and nothing else does.
#include <string>

#include "chain/snake_body.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

int ChainIndex(const SnakeController& head, const GameObject& donut) {
    for (size_t i = 0; i < head.BodyParts.size(); ++i)
        if (head.BodyParts[i].get() == &donut) return static_cast<int>(i);
    return -1;
}

CameraShake* MainShake() {
    AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get();
    return cam ? cam->GetComponent<CameraShake>() : nullptr;
}

}  // namespace

void SnakeBody::OnTriggerEnter(Collider& other) {
    if (!is_attached) return;  // a loose donut reacts to nothing
    SnakeController* head = Player.get();
    GameManager* gm = GameManager::inst.get();
    GameObject& o = other.gameObject();
    World& world = gameObject().world();
    const std::string& tag = o.tag;
    // Red on every direct child that draws, each on its own material so only this donut blinks.
    auto blinkRed = [this](float time) {
        Transform& t = transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (Renderer* r = t.GetChild(i)->gameObject().GetComponent<Renderer>())
                changeColormat(r->material(), Color(1, 0, 0, 1), time);
    };

    if (tag == "Coin") {
        if (gm) links::PlayClip(gm->s_stackAdd);
        if (head) head->GrowSnake(o);
        o.tag = "Untagged";
        return;
    }
    if (tag == "Cash") {
        o.tag = "Untagged";
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        SnakeController::m_cash += 2;
        if (head) {
            head->ItemPricePopup(2);
            head->UpdateScore(SnakeController::m_cash);
        }
        world.Destroy(&o);
        return;
    }
    if (tag == "Obstacle") {
        const bool shield = head && head->isShieldActive;
        if (shield && o.name.find("Cube") != std::string::npos) {
            // A moving block: the shield only stops it where it is.
            if (Transform* parent = o.transform().parent())
                if (Animator* a = parent->gameObject().GetComponent<Animator>()) a->SetEnabled(false);
            return;
        }
        if (shield) {
            o.tag = "Untagged";
            Transform& t = o.transform();
            for (int i = 0; i < t.childCount(); ++i)
                if (Rigidbody* rb = t.GetChild(i)->gameObject().GetComponent<Rigidbody>()) rb->isKinematic = false;
            StartCoroutine(DestroyPart(Ref<GameObject>(&o)));
            return;
        }
        if (gm) links::PlayClip(gm->s_knifeCut);
        if (head) head->RemoveBodyParts(ChainIndex(*head, gameObject()));
        if (CameraShake* shake = MainShake()) shake->LittleShake();
        return;
    }
    if (tag == "Magnet") {
        if (head) head->PickUpMagnet(o);
        return;
    }
    if (tag == "Fork") {
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (Transform* top = transform().GetChild(1))
            if (Transform* mark = top->GetChild(0)) mark->gameObject().SetActive(true);
        blinkRed(0.05f);
        return;
    }
    // "Finish" and "EndLine" come here, with the finish line.
    if (tag == "Drop" && !once_gate && !(head && head->isShieldActive)) {
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_knifeCut);
        if (head) head->RemoveBodyParts(ChainIndex(*head, gameObject()));
        once_gate = true;
        return;
    }
    // "Sell" comes here, with the finish line.
    if (tag == "Shop") {
        ResetTweenState();
        // The empty entry it leaves is dropped by the chain's next step.
        world.Destroy(&gameObject());
        return;
    }
    if (tag == "Thief") {
        // Only while the run is on: a second thief touched in the same step finds the run
        // stopped and grabs its donut without failing the level again.
        if (head && !head->cakeEnding && GameConstants::IsPlayerMoving) {
            Log::Info("Faoi");
            GameConstants::IsPlayerMoving = false;
            if (gm) gm->LevelFail();
        }
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        gameObject().tag = "Untagged";
        o.tag = "Untagged";
        is_attached = false;
        if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
        if (head) head->GrabDonut(gameObject(), o);
        if (Animator* a = o.GetComponent<Animator>()) a->SetBool("up", true);
        if (gm && gm->gameSetting == 2) {
            Log::Error("Something");
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            links::PlayClip(gm->s_levelFail);
            if (CameraShake* shake = MainShake()) shake->BigShake();
            GameConstants::IsPlayerMoving = false;
            if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
            gm->LevelFail();
        }
        return;
    }
    // "ToppinOG" comes here, with the stacking volumes.
    if (tag == "Trampoline" && !once_gate) {
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        once_gate = true;  // the bounce itself is the trampoline's own contact
        return;
    }
    if (tag == "Redfire") {
        Log::Error("Redfire");
        blinkRed(0.25f);
        return;
    }
}

void SnakeBody::OnTriggerExit(Collider& other) {
    SnakeController* head = Player.get();
    if (!head || !head->changeScale) transform().localScale = Vec3(1, 1, 1);
    const std::string& tag = other.gameObject().tag;
    if (tag.find("Gate") != std::string::npos || tag.find("ToppinOG") != std::string::npos) {
        Vec3 p = transform().position();
        p.y = 0.45f;
        transform().SetPosition(p);
        once_gate = false;
    }
}

Routine SnakeBody::DestroyPart(Ref<GameObject> tempObj) {
    co_await WaitForSeconds(1.0f);
    if (GameObject* g = tempObj.get()) gameObject().world().Destroy(g);
}

Routine SnakeBody::ResetObstacleTag(Ref<GameObject> other) {
    co_await WaitForSeconds(0.2f);
    if (GameObject* g = other.get()) g->tag = "Obstacle";
}

}  // namespace fl
