// What the head does when it touches something, and the unicorn it can set off.
#include "chain/hazard_contact.h"
#include "chain/snake_body.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "game_flow/haptic_feedback.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

void SnakeController::OnTriggerEnter(Collider& other) {
    GameManager* gm = GameManager::inst.get();
    GameObject& o = other.gameObject();
    World& world = gameObject().world();
    if (HazardContact* counter = o.GetComponent<HazardContact>()) counter->Touched();
    const std::string& tag = o.tag;
    if (tag == "Coin") {
        if (gm) links::PlayClip(gm->s_stackAdd);
        GrowSnake(o);
        o.tag = "Untagged";
        return;
    }
    if (tag == "Cash") {
        o.tag = "Untagged";
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        m_cash = AddClamped(m_cash, 2);
        ItemPricePopup(2);
        UpdateScore(m_cash);
        world.Destroy(&o);
        return;
    }
    if (tag == "Finish") {
        HeadAtStation(o);
        return;
    }
    if (tag == "EndLine") {
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        GameConstants::IsPlayerMoving = false;
        if (BoxCollider* mc = magnetCollider.get()) mc->SetEnabled(false);
        // The chain runs ahead of the head, and each station disarms after two donuts: a chain
        // of exactly two per station leaves no donut for the end line, so the head ends the
        // level here (once: nothing changes when a donut got there first).
        CompleteLevel();
        return;
    }
    if (finishlineCrossed) return;
    if (tag == "Magnet") {
        PickUpMagnet(o);
        return;
    }
    if (tag == "Drop" && !gateCrossed) {
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        gateCrossed = true;
        if (gm && gm->PlayerMovement) gm->PlayerMovement->jump = true;
        return;
    }
    if (tag == "Unicorn_Button") BlastUnicorn(o);
}

void SnakeController::PickUpMagnet(GameObject& magnet) {
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    magnet.SetActive(false);
    GameManager* gm = GameManager::inst.get();
    if (GameConstants::isRewardedAdReady && gm) {
        Ref<SnakeController> self = this;
        // The ad is asked for first: the ready flag stays up while the next ad loads, and a chain
        // stopped for an ad that never comes would stand still for good.
        const bool adUp = gm->ShowRewardedAds([self] {
            if (SnakeController* s = self.get()) s->StartMagnetRoutine();
            GameConstants::IsPlayerMoving = true;
        });
        if (adUp) {
            // The card opens on a later frame, so the chain stops before anything of the ad runs.
            GameConstants::revive = false;
            GameConstants::magnetAd = true;
            GameConstants::IsPlayerMoving = false;
            return;
        }
    }
    StartMagnetRoutine();
}

void SnakeController::OnTriggerExit(Collider& other) {
    transform().localScale = Vec3(1, 1, 1);
    const std::string& tag = other.gameObject().tag;
    if (tag.find("Gate") != std::string::npos) {
        if (Transform* c0 = transform().GetChild(0)) {
            Vec3 p = c0->position();
            p.y = 0.45f;
            c0->SetPosition(p);
        }
        gateCrossed = false;
    }
    if (tag == "Drop") {
        gateCrossed = false;
        StartCoroutine(Jump_False());
    }
}

void SnakeController::BlastUnicorn(GameObject& _unicorn) {
    if (Animator* a = _unicorn.GetComponent<Animator>()) a->SetBool("Hit", true);
}

void SnakeController::UnicornHitted(Vec3 spawnPos) {
    if (changePrefab.size() <= 7 || !changePrefab[7]) {
        Log::Error("UnicornHitted: the head has no unicorn donut template (changePrefab entry 7)");
        return;
    }
    static const Vec3 kOffsets[] = {{-1.25f, -0.5f, -1.25f}, {2, 1, 2}, {-2.75f, 0, 1.75f}, {0, 0.75f, 5}};
    World& world = gameObject().world();
    for (const Vec3& off : kOffsets) {
        GameObject* copy = world.Instantiate(changePrefab[7]);
        if (!copy) continue;
        copy->transform().SetPosition(spawnPos + off);
        copy->tag = "Coin";
        const Vec3 p = copy->transform().position();
        Tween::Move(copy, Vec3(p.x, 0.4f, p.z), 1.0f);
        Tween::PunchScale(copy, Vec3(0.6f), 0.4f);
    }
}

}  // namespace fl
