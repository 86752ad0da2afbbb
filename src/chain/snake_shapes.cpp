// Shape and hand replacement; the store's selection reaches the chain through these.
#include "movement/snake_controller.h"

namespace fl {

void SnakeController::ChangeShape() {}
void SnakeController::ChangePlayerHand() {}

}  // namespace fl
