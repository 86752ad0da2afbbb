/*
 * Turns queued presses, moves, releases and one scripted drag into UI presses or per-frame gesture
 * movement. The static calls and Queue methods only record; ApplyQueued replays the queue and then
 * steps the drag. DoPress decides who owns a press, and DoMove and DoRelease follow that decision
 * until the pointer is up.
 */
#include "platform/pointer_input.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {

void PointerInput::Press(float x, float y) { World::Current().pointer().QueuePress({x, y}); }
void PointerInput::Move(float x, float y) { World::Current().pointer().QueueMove({x, y}); }
void PointerInput::Release(float x, float y) { World::Current().pointer().QueueRelease({x, y}); }
void PointerInput::Drag(Vec2 from, Vec2 delta, float overSeconds) {
    World::Current().pointer().QueueDrag(from, delta, overSeconds);
}

void PointerInput::QueuePress(Vec2 p) { queue_.push_back({Kind::Press, p}); }
void PointerInput::QueueMove(Vec2 p) { queue_.push_back({Kind::Move, p}); }
void PointerInput::QueueRelease(Vec2 p) { queue_.push_back({Kind::Release, p}); }

void PointerInput::QueueDrag(Vec2 from, Vec2 delta, float overSeconds) {
    // A drag still running is replaced without a release; its press stays down until a release or
    // the new drag's own press ends it.
    drag_ = ScriptedDrag{};
    drag_.active = true;
    drag_.from = from;
    drag_.delta = delta;
    drag_.over = std::max(overSeconds, 0.0f);
}

void PointerInput::ApplyQueued() {
    gestureDelta_ = Vec2(0.0f);
    // Index loop: a click handler may queue more, which still run now, in order.
    for (size_t i = 0; i < queue_.size(); ++i) {
        // Copied, not referenced: a handler that queues more can make the vector reallocate while
        // this event is in use.
        const Event e = queue_[i];
        switch (e.kind) {
            case Kind::Press: DoPress(e.p); break;
            case Kind::Move: DoMove(e.p); break;
            case Kind::Release: DoRelease(e.p); break;
        }
    }
    queue_.clear();
    StepDrag();
}

void PointerInput::StepDrag() {
    if (!drag_.active) return;
    if (!drag_.started) {
        drag_.started = true;
        drag_.start = world_->clock();
        DoPress(drag_.from);
    }
    // With delta.x 100 over 0.5 s, 0.25 s after the press f is about 0.5 and the pointer is 50
    // pixels along.
    double elapsed = world_->clock() - drag_.start;
    // A hair of slack so a drag of n whole frames ends on frame n despite rounding.
    float f = drag_.over > 0 ? static_cast<float>(std::min(1.0, elapsed / drag_.over + 1e-6)) : 1.0f;
    if (f >= 1.0f) {
        // Cleared before the release, so a drag queued by the click handler stays active.
        drag_.active = false;
        DoRelease(drag_.from + drag_.delta);
    } else {
        DoMove(drag_.from + drag_.delta * f);
    }
}

namespace {

void SlideTo(Slider& slider, Vec2 p) {
    std::optional<UiRect> r = ScreenRectOf(slider.gameObject(), Screen::width(), Screen::height());
    if (!r || r->width <= 0) return;
    // For a rect at x 100 and 200 wide, p.x 150 gives 0.25; points past either edge stick at 0 or
    // 1.
    slider.SetNormalizedValue(std::clamp((p.x - r->x) / r->width, 0.0f, 1.0f));
}

}  // namespace

void PointerInput::DoPress(Vec2 p) {
    if (down_) DoRelease(position_);
    down_ = true;
    position_ = p;
    UiHit hit = UiRaycast(*world_, p, Screen::width(), Screen::height());
    // A hit without a usable control still claims the press, so it moves no gesture.
    ownedByUi_ = static_cast<bool>(hit);
    pressedControl_.reset();
    if (hit.control && hit.control->IsInteractable()) {
        pressedControl_ = hit.control;
        hit.control->pressed_ = true;
        if (auto* slider = dynamic_cast<Slider*>(hit.control)) SlideTo(*slider, p);
    }
}

void PointerInput::DoMove(Vec2 p) {
    Vec2 delta = p - position_;
    position_ = p;
    if (!down_) return;  // hovering steers nothing
    if (!ownedByUi_) {
        gestureDelta_ += delta;
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(pressedControl_.get()); slider && slider->IsInteractable())
        SlideTo(*slider, p);
}

void PointerInput::DoRelease(Vec2 p) {
    if (!down_) return;
    // Must run while down_ is set: DoMove ignores an unpressed pointer, and the last stretch of
    // movement would be lost.
    DoMove(p);
    Selectable* control = pressedControl_.get();
    down_ = false;
    ownedByUi_ = false;
    pressedControl_.reset();
    if (!control) return;
    control->pressed_ = false;
    auto* button = dynamic_cast<Button*>(control);
    if (!button) return;
    // A click needs the release over the same button, which must still be usable.
    UiHit hit = UiRaycast(*world_, p, Screen::width(), Screen::height());
    if (hit.control == button) button->Press();
}

}  // namespace fl
