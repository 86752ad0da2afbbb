#pragma once
// Spinning decorations: a pick-up turning on the track, a sprite turning on a panel.
#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class RotateModel : public Behaviour {
public:
    float speed = 50.0f;
    Vec3 rotaionAngles{0, 0, 1};

    // About the object's own axes, by rotaionAngles x speed degrees per second.
    void Update() override;
};

class RotateSprite : public Behaviour {
public:
    float speed = 50.0f;

    // About the object's own z axis, speed degrees per second.
    void Update() override;
};

}  // namespace fl
