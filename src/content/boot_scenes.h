#pragma once
// The start-up scenes. Build indices: 0 boot, 2 the relay straight into the gameplay scene,
// 3 the restart loading screen (which loads 2). The gameplay scene (1) is gameplay_scene.h.
namespace fl {
class World;
void BuildBootScene(World& world);
void BuildStartGameScene(World& world);
void BuildRestartScene(World& world);
}  // namespace fl
