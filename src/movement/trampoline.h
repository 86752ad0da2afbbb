#pragma once
// A trampoline on the track: every donut of the chain that touches it jumps; the first one
// squashes it.
#include "platform/game_object.h"

namespace fl {

class Collider;

class Trampoline : public Behaviour {
public:
    bool once = true;  // not squashed yet

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace fl
