#pragma once
// The gameplay scene (build index 1).
namespace fl {
class World;
void BuildGameplayScene(World& world);
}  // namespace fl
