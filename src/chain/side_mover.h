#pragma once
// What makes a moving hazard move: it gives the animator on the same object a looping clip that
// carries the child `path` from -range to +range in x and back, at `speed` units per second.
// Level files set range and speed; the clip is made when the hazard is created, after them.
#include <string>

#include "platform/game_object.h"

namespace fl {

class SideMover : public Behaviour {
public:
    float range = 3.0f;   // how far each side of its place, in x
    float speed = 4.0f;   // units per second
    float height = 0.5f;  // the moved child's local y
    std::string path = "Cube";

    void Awake() override;
};

}  // namespace fl
