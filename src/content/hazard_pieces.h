#pragma once
// The track's hazards and pick-ups as templates: obstacles (static, moving, falling apart), the
// knife gate, fork, fire, thief, hammer, trampoline, unicorn, cash and magnet pick-ups and the
// shop stall. The catalogue with children by index is docs/level-format.md.
#include <string>
#include <vector>

#include "platform/world.h"

namespace fl {

struct HazardTemplate {
    Prefab prefab;
    std::string tag;                      // the root's tag
    std::vector<std::string> components;  // what a level file may set on a copy
};

std::vector<HazardTemplate> HazardTemplates();

}  // namespace fl
