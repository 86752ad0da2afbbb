#pragma once
// Drag-to-translate: moves its object along a world axis by finger (or mouse) drags.
//
// Each frame the pointer's horizontal gesture movement dx (screen pixels, from PointerInput;
// presses that began over the UI give none) adds
//     dx / Screen::width() * multiplier
// world units to the distance still to travel, so dragging across the whole screen width asks
// for `multiplier` units whatever the resolution. The object then moves by
//     remaining * (1 - exp(-damping * dt))
// along `axis` (world space, scaled by its length) and the rest waits for later frames; damping
// 0 or less moves at once. Over time the object travels the whole asked distance.
//
// It runs before ordinary behaviours in Update (execution order -100), so whatever clamps the
// object's position later in the frame (the head's sideways limit) sees the moved position.
// Switching it off drops the distance still to travel, so a re-enabled head does not lurch.
#include <optional>
#include <string>

#include "platform/game_object.h"

namespace fl {

class TouchTranslate : public Behaviour {
public:
    Vec3 axis{1.0f, 0.0f, 0.0f};
    float multiplier = 1.0f;
    float damping = 10.0f;  // per second

    // The horizontal screen drag in pixels that makes it travel `worldUnits` in total (negative
    // for the other way); empty when it cannot move (multiplier or axis zero).
    std::optional<float> ScreenDistanceFor(float worldUnits) const;
    float remaining() const { return remaining_; }

    int ExecutionOrder() const override { return -100; }
    void Update() override;
    void OnDisable() override { remaining_ = 0.0f; }

private:
    float remaining_ = 0.0f;
};

// Starts a scripted drag on `world` that makes its first shown, switched-on TouchTranslate travel
// `worldUnits` (screen x only), evenly over `overSeconds`, pressing at `from` (default: the
// middle of the lower third of the screen). Returns false with `error` set when there is no such
// component or it cannot move.
bool StartScriptedDrag(World& world, float worldUnits, float overSeconds, std::optional<Vec2> from,
                       std::string* error);

}  // namespace fl
