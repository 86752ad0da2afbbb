#pragma once
// The gameplay scene (build index 1).
#include "platform/game_object.h"

namespace fl {
class World;
void BuildGameplayScene(World& world);

// The scene's start control for every level after the first one of the app's run. The head
// starts the first level itself when it first leaves its start position; later levels would
// otherwise wait for ever, since that start is once per process. This one starts the run the
// same way, by the first drag, while the level waits on its start screen (the swipe hint shown,
// the head stopped).
class LaterLevelStart : public Behaviour {
public:
    void Update() override;
    // After the head's own clamp and first-level start, so it sees the clamped position and
    // never starts a level twice in one frame.
    int ExecutionOrder() const override { return 20; }
};
}  // namespace fl
