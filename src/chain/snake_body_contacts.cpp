// What a chain donut does when it touches something, and when the contact ends.
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/snake_controller.h"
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
    if (o.tag == "ToppinOG" && canStack && !once_gate) {
        // One piece per volume: the flag holds until the donut leaves it.
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        TrggerIndex* volume = o.GetComponent<TrggerIndex>();
        GrowUpward(volume ? volume->indexval : 1);
        if (volume) ++volume->decorated;
        once_gate = true;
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

}  // namespace fl
