// What a chain donut does when it touches something, and when the contact ends.
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "startup/game_constants.h"
#include "platform/physics.h"

namespace fl {

void SnakeBody::OnTriggerEnter(Collider& other) {
    if (!is_attached) return;  // a loose donut reacts to nothing
    SnakeController* head = Player.get();
    GameManager* gm = GameManager::inst.get();
    GameObject& o = other.gameObject();
    if (o.tag == "Coin") {
        if (gm) links::PlayClip(gm->s_stackAdd);
        if (head) head->GrowSnake(o);
        o.tag = "Untagged";
        return;
    }
    if (o.tag == "Finish") {
        if (!head) return;
        const int index = head->IndexInChain(gameObject());
        Transform* station = &o.transform();
        if (GameConstants::_distributecounter == 0) {
            Transform* drop = station->GetChild(1);
            head->PassDonut(index, drop ? &drop->gameObject() : nullptr);
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            GameConstants::_distributecounter += 1;
        } else if (GameConstants::_distributecounter == 1) {
            Transform* drop = station->GetChild(5);
            head->PassDonut(index, drop ? &drop->gameObject() : nullptr);
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            o.tag = "Untagged";
            GameConstants::_distributecounter = 0;
        }
        return;
    }
    if (o.tag == "EndLine") {
        o.tag = "Untagged";
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        if (head) head->CompleteLevel();
        CheckBurger();
        return;
    }
    if (o.tag == "Sell") {
        ResetTweenState();
        gameObject().tag = "Untagged";
        is_attached = false;
        if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
        Vec3 dir(0, 0, 0);
        if (Transform* point = o.transform().GetChild(0)) dir = point->position() - o.transform().position();
        if (head) head->SellDonut(head->IndexInChain(gameObject()), dir);
        if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get())
            if (CameraShake* shake = cam->GetComponent<CameraShake>()) shake->LittleShake();
        return;
    }
    TrggerIndex* stack = o.tag == "ToppinOG" ? o.GetComponent<TrggerIndex>() : nullptr;
    const bool newPass = !stack || stack->BeginsPass(gameObject());
    if (o.tag == "ToppinOG" && canStack && !once_gate && newPass) {
        // One piece per volume: the flag holds until the donut leaves it, and the volume tells a
        // donut swept back in by a spin from one that really comes through.
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        GrowUpward(stack ? stack->indexval : 1);
        if (stack) ++stack->decorated;
        once_gate = true;
        return;
    }
}

void SnakeBody::CheckBurger() {
    using G = GameConstants;
    struct Key {
        const char* name;
        int* counter;
    };
    // First key that the piece's name contains wins, in this order.
    const Key keys[] = {{"Onion", &G::_onion},     {"Lettuce", &G::_lettuce}, {"Tomato", &G::_tomato},
                        {"Beacon", &G::_beacon},   {"Cheese", &G::_cheese},   {"Cucumber", &G::_cucumber},
                        {"Pattie", &G::_pattieCooked}, {"Chilli", &G::_chilli}, {"Poop", &G::_poop},
                        {"Candy5", &G::candy5},    {"Candy4", &G::candy4},    {"Candy3", &G::candy3},
                        {"Candy2", &G::candy2},    {"Candy1", &G::candy1}};
    for (const std::string& name : _wishlist)
        for (const Key& k : keys)
            if (name.find(k.name) != std::string::npos) {
                *k.counter += 1;
                break;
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

}  // namespace fl
