#include "content/gameplay_scene.h"

#include "platform/world.h"

namespace fl {

// Empty until the running chain exists; the boot side loads it all the same.
void BuildGameplayScene(World&) {}

}  // namespace fl
