/*
 * Leaves its own scene for scene 1 from the Start hook.
 */
#include "startup/start_game.h"

#include "platform/world.h"

namespace fl {

void StartGame::Start() { SceneManager::LoadScene(1); }

}  // namespace fl
