/*
 * Turns linear progress into eased progress with closed-form curves that keep no state. EaseValue
 * settles both ends first, so each formula sees only t strictly between 0 and 1. The back curves
 * can return values below 0 or above 1, so callers can't assume a bounded result.
 */
#include "platform/ease.h"

#include <cmath>

namespace fl {

namespace {
constexpr float kPi = 3.14159265358979f;
// How far the back curves swing past their ends (about 10 %).
constexpr float kBack = 1.70158f;
// Each half of InOutBack is halved in height, so the larger constant keeps its swing near 10 %.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of the same steepness, each shifted to meet the last at 1. As n equals d * d, at
// t = 1 / d the first gives 1 and the second 0.25 + 0.75 = 1.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = -2 * t + 2;
            return 1 - u * u * u / 2;
        }
        // The exponential curves never reach their end on their own; the clamps above pin them.
        case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            }
            // u runs from -1 to 0 here; at t = 0.5 both halves give 0.5, so the curve doesn't
            // jump.
            float u = 2 * t - 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::OutBounce: return OutBounce(t);
    }
    // Reached only by a value outside the enum's cases, which then eases linearly.
    return t;
}

}  // namespace fl
