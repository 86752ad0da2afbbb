/*
 * Keeps its object at Snake's position on each FixedUpdate and passes coins that enter its trigger
 * to the head's GrowSnake.
 */
#include "chain/magnet_script.h"

#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/physics.h"

namespace fl {

void MagnetScript::Start() {
    if (Snake) Player = Snake->GetComponent<SnakeController>();
    box = GetComponent<BoxCollider>();
}

void MagnetScript::FixedUpdate() {
    if (GameObject* head = Snake.get()) transform().SetPosition(head->transform().position());
}

void MagnetScript::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (o.tag != "Coin") return;
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_stackAdd);
    if (SnakeController* head = Player.get()) head->GrowSnake(o);
    // With the tag gone, the check at the top turns the same object away if it enters again.
    o.tag = "Untagged";
}

}  // namespace fl
