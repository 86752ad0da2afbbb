/*
 * Swings a loose donut in x by a triangle wave of the clock for as long as m_stop is set; with
 * m_rotation it also turns the donut at each end and drops out of the swing once its tag reads
 * "Untagged".
 */
#include "chain/pickup_movement.h"

#include <cmath>

#include "platform/math.h"
#include "platform/time.h"

namespace fl {

float PingPong(float value, float length) {
    if (length <= 0.0f) return 0.0f;
    const float period = 2.0f * length;
    float r = std::fmod(value, period);
    // fmod keeps the sign of value: -3 with length 10 becomes 17 here, and the result is 3.
    if (r < 0.0f) r += period;
    return length - std::fabs(r - length);
}

void PickupMovement::Update() {
    if (!m_stop) return;
    m_pingpong = PingPong(t * Time::time(), l);
    Transform& tr = transform();
    if (m_rotation) {
        if (m_pingpong > 9.8f && !done) {
            tr.SetEulerAngles(Vec3(0, 90, 0));
            done = true;
        } else if (m_pingpong < 0.5f && done) {
            tr.SetEulerAngles(Vec3(0, -90, 0));
            done = false;
        }
        if (gameObject().tag == "Untagged") {
            OnAttachedToSnake();
            m_stop = false;
            m_rotation = false;
        }
    }
    // Read after the pick-up step, so its 0.5 lift is kept.
    Vec3 p = tr.position();
    p.x = posX + m_pingpong;
    tr.SetPosition(p);
}

void PickupMovement::OnAttachedToSnake() {
    Transform& tr = transform();
    const float yaw = tr.eulerAngles().y;
    tr.SetEulerAngles(Vec3(90, yaw, 90));
    tr.SetPosition(tr.position() + Vec3(0, 0.5f, 0));
}

}  // namespace fl
