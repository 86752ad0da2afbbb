#pragma once
// A loose donut's swing from side to side on the track, and how it lies once picked up.
#include "platform/game_object.h"

namespace fl {

class PickupMovement : public Behaviour {
public:
    float t = 10.0f;
    float l = 10.0f;
    float posX = -5.0f;
    bool m_stop = false;  // true: the donut swings
    bool m_rotation = false;
    float m_pingpong = 0.0f;
    bool done = false;

    void Update() override;
    void OnAttachedToSnake();
};

// A triangle wave of `value` over [0, length]: rises from 0 to length, falls back to 0.
float PingPong(float value, float length);

}  // namespace fl
