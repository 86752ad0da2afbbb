// Magnet and shield. The timed power-ups themselves come with their own feature; the head
// already calls these where they belong.
#include "movement/snake_controller.h"

namespace fl {

void SnakeController::StartMagnetRoutine() {}
void SnakeController::StartShieldRoutine() {}
void SnakeController::ShowMagnetImage() {}
void SnakeController::ShowShieldImage() {}

}  // namespace fl
