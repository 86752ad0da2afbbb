#pragma once
// What only the world and the engine's own object code share: the record of one timed routine.
// Game code never needs it; it waits through the awaitables of routine.h instead.
#include <cstdint>
#include <functional>

#include "platform/game_object.h"
#include "platform/routine.h"

namespace fl {

struct RoutineState {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    ObjectId ownerId;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double until = 0;
    long frame = 0;  // frame in which it suspended
    uint64_t waitingFor = 0;
    std::function<bool()> predicate;
    bool done = false;
    bool cancelled = false;
    bool running = false;
};

}  // namespace fl
