// Losing donuts. The gate clean-up for dough levels and the donut check run at every level
// set-up; their bodies come with the lane hazards.
#include "movement/snake_controller.h"

namespace fl {

void SnakeController::RemoveSameGate(int /*leveltype*/) {}
void SnakeController::CheckSnakeDonut() {}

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

}  // namespace fl
