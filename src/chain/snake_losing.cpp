// Losing donuts. The gate clean-up for dough levels and the donut check run at every level
// set-up; their bodies come with the lane hazards.
#include "movement/snake_controller.h"

namespace fl {

void SnakeController::RemoveSameGate(int /*leveltype*/) {}
void SnakeController::CheckSnakeDonut() {}

}  // namespace fl
