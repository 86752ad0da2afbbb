#pragma once
// The track's hazards and pick-ups as templates: obstacles (static, moving, falling apart), the
// knife gate, fork, fire, thief, hammer, trampoline, unicorn, cash and magnet pick-ups and the
// shop stall. The catalogue with children by index is docs/level-format.md.
#include <string_view>
#include <vector>

#include "platform/world.h"

namespace fl {

std::vector<Prefab> HazardTemplates();
// Whether copies of the hazard template carry that component (level files set its fields).
bool HazardHasComponent(std::string_view templateName, std::string_view component);
// Hazard templates whose tagged root is an obstacle collider: a name override must keep what
// "Cube" in the name says (a shield stops a "Cube" and breaks any other).
bool IsObstacleRoot(std::string_view templateName);

}  // namespace fl
