// The head's return into a lost level after a revive ad.
#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/physics.h"
#include "platform/touch_translate.h"
#include "startup/game_constants.h"

namespace fl {

bool SnakeController::CarriesDonut() const {
    for (const Ref<GameObject>& part : BodyParts)
        if (const GameObject* g = part.get(); g && !g->destroyPending()) return true;
    return false;
}

// Runs on the game manager (the fail screen that asked for it is hidden by then); it reaches the
// head through a handle, so a head gone during the wait is left alone.
Routine SnakeController::Revive() {
    Ref<SnakeController> self = this;
    if (TouchTranslate* drag = GetComponent<TouchTranslate>()) drag->SetEnabled(true);
    transform().Translate(Vec3(0, 0, 4));
    // Our donuts hang under m_BodyParts, not under the head, so "the head still carries a donut"
    // is a live entry in the chain.
    if (!CarriesDonut()) {
        if (GameManager* gm = GameManager::inst.get()) gm->PlaceStartingDonut();
        snakeDonutLayer = std::make_shared<DonutLayer>();
    }
    co_await WaitForSeconds(1.0f);
    SnakeController* head = self.get();
    if (!head) co_return;
    GameConstants::IsPlayerMoving = true;
    if (BoxCollider* box = head->GetComponent<BoxCollider>()) box->SetEnabled(true);
}

}  // namespace fl
