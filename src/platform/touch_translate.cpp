/*
 * Turns horizontal pointer drags into eased movement of an object, and can stage such a drag from
 * code. Update adds each frame's gesture to remaining_ and pays part of it out; ScreenDistanceFor
 * runs the same sum backwards, so StartScriptedDrag can queue the pixel distance that yields a
 * wanted travel.
 */
#include "platform/touch_translate.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/device.h"
#include "platform/pointer_input.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {

std::optional<float> TouchTranslate::ScreenDistanceFor(float worldUnits) const {
    float axisLength = glm::length(axis);
    if (multiplier == 0.0f || axisLength == 0.0f || !std::isfinite(multiplier * axisLength)) return std::nullopt;
    // With width 1000, multiplier 5 and an axis of length 1, 2 units need 2 / 5 * 1000 = 400
    // pixels, which Update turns back into 2.
    return worldUnits / (multiplier * axisLength) * static_cast<float>(Screen::width());
}

void TouchTranslate::Update() {
    const PointerInput& input = gameObject().world().pointer();
    remaining_ += input.gestureDelta().x / static_cast<float>(Screen::width()) * multiplier;
    if (remaining_ == 0.0f) return;
    float step = remaining_;
    // The exponential keeps the easing independent of frame rate: two half-length frames leave the
    // same rest as one full frame. With damping 10 and 0.02 s, about 18% is paid out.
    if (damping > 0.0f) step *= 1.0f - std::exp(-damping * Time::deltaTime());
    Transform& t = transform();
    t.SetPosition(t.position() + axis * step);
    remaining_ -= step;
    // Below a micrometre the rest is noise; stop easing so the object comes to rest exactly.
    if (std::abs(remaining_) < 1e-6f) {
        t.SetPosition(t.position() + axis * remaining_);
        remaining_ = 0.0f;
    }
}

bool StartScriptedDrag(World& world, float worldUnits, float overSeconds, std::optional<Vec2> from,
                       std::string* error) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (!std::isfinite(worldUnits)) return fail("drag: the distance is not a number");
    if (!std::isfinite(overSeconds) || overSeconds < 0) return fail("drag: 'over' must be 0 or more seconds");
    TouchTranslate* tt = world.FindObjectOfType<TouchTranslate>();
    if (!tt) return fail("drag: no shown, switched-on touch translate in the scene");
    std::optional<float> px = tt->ScreenDistanceFor(worldUnits);
    if (!px) return fail(fmt::format("drag: the touch translate on '{}' cannot move (multiplier or axis is 0)", tt->name()));
    Vec2 start = from.value_or(Vec2(Screen::width() * 0.5f, Screen::height() * 5.0f / 6.0f));
    UiHit hit = UiRaycast(world, start, Screen::width(), Screen::height());
    // A press that begins over the UI yields no gesture movement, so the queued drag would move
    // nothing.
    if (hit)
        return fail(fmt::format("drag: the start point ({}, {}) is over the UI object '{}'", start.x, start.y,
                                UiDriver::PathOf(*hit.target)));
    world.pointer().QueueDrag(start, Vec2(*px, 0.0f), overSeconds);
    return true;
}

}  // namespace fl
