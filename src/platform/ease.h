#pragma once
// Easing curves for tweens and animation tracks: each maps 0 to 0 and 1 to 1 exactly, so a tween
// always lands on its end value whatever curve it uses.
namespace fl {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,   // dips below 0 before it starts
    OutBack,  // overshoots 1 before it settles
    InOutBack,
    OutBounce,
};

// The eased progress for `t` in [0, 1] (t outside is clamped).
float EaseValue(Ease ease, float t);

}  // namespace fl
