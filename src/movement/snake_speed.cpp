// Speed changes and the jump over knife gates.
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "chain/snake_body.h"

namespace fl {

void SnakeController::SlowSpeed(int _speed) {
    if (GameManager* gm = GameManager::inst.get()) gm->SetPlayerSpeed(static_cast<float>(_speed));
}

void SnakeController::NormalSpeed() {
    if (GameManager* gm = GameManager::inst.get()) gm->SetPlayerSpeed(20.0f);
}

// The chain is held for 0.4 s, then let go at 10, half of NormalSpeed's 20. The manager is read
// after the wait, since one read before it could be gone by then.
Routine SnakeController::ResetSpeed() {
    co_await WaitForSeconds(0.4f);
    if (GameManager* gm = GameManager::inst.get()) {
        if (gm->PlayerMovement) gm->PlayerMovement->moveBack = false;
        gm->SetPlayerSpeed(10.0f);
    }
}

Routine SnakeController::Jump_False() {
    co_await WaitForSeconds(0.2f);
    if (GameManager* gm = GameManager::inst.get())
        if (gm->PlayerMovement) gm->PlayerMovement->jump = false;
}

// Each call widens the stretch behind donut `a` that may not stack. With `a` = 1 and UpperLimit
// going from 2 to 4, indices 2 to 5 get canStack = false. Indices past the tail and empty entries
// are skipped, though the limit still grows.
void SnakeController::UpwardDonut(int a) {
    if (a < 0 || a >= static_cast<int>(BodyParts.size()) || !BodyParts[static_cast<size_t>(a)]) return;
    SnakeBody* body = BodyParts[static_cast<size_t>(a)]->GetComponent<SnakeBody>();
    if (!body) return;
    body->UpperLimit += 2;
    for (int i = 1; i <= body->UpperLimit; ++i) {
        const size_t k = static_cast<size_t>(a + i);
        if (k < BodyParts.size() && BodyParts[k])
            if (SnakeBody* behind = BodyParts[k]->GetComponent<SnakeBody>()) behind->canStack = false;
    }
}

}  // namespace fl
