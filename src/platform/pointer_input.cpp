#include "platform/pointer_input.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {

namespace {

// One state per world. The world's input hook owns it, so it goes when the world goes; the
// registry only remembers it weakly.
std::vector<std::pair<World*, std::weak_ptr<PointerInput>>>& Registry() {
    static std::vector<std::pair<World*, std::weak_ptr<PointerInput>>> registry;
    return registry;
}

}  // namespace

PointerInput& PointerInput::For(World& world) {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(), [](const auto& e) { return e.second.expired(); }),
              reg.end());
    for (auto& [w, state] : reg)
        if (w == &world)
            if (auto s = state.lock()) return *s;
    auto state = std::make_shared<PointerInput>(world);
    reg.emplace_back(&world, state);
    world.inputHooks.push_back([state] { state->ApplyQueued(); });
    return *state;
}

void PointerInput::Press(float x, float y) { For(World::Current()).QueuePress({x, y}); }
void PointerInput::Move(float x, float y) { For(World::Current()).QueueMove({x, y}); }
void PointerInput::Release(float x, float y) { For(World::Current()).QueueRelease({x, y}); }
void PointerInput::Drag(Vec2 from, Vec2 delta, float overSeconds) {
    For(World::Current()).QueueDrag(from, delta, overSeconds);
}

void PointerInput::QueuePress(Vec2 p) { queue_.push_back({Kind::Press, p}); }
void PointerInput::QueueMove(Vec2 p) { queue_.push_back({Kind::Move, p}); }
void PointerInput::QueueRelease(Vec2 p) { queue_.push_back({Kind::Release, p}); }

void PointerInput::QueueDrag(Vec2 from, Vec2 delta, float overSeconds) {
    drag_ = ScriptedDrag{};
    drag_.active = true;
    drag_.from = from;
    drag_.delta = delta;
    drag_.over = std::max(overSeconds, 0.0f);
}

void PointerInput::ApplyQueued() {
    gestureDelta_ = Vec2(0.0f);
    while (!queue_.empty()) {
        Event e = queue_.front();
        queue_.pop_front();
        switch (e.kind) {
            case Kind::Press: DoPress(e.p); break;
            case Kind::Move: DoMove(e.p); break;
            case Kind::Release: DoRelease(e.p); break;
        }
    }
    StepDrag();
}

void PointerInput::StepDrag() {
    if (!drag_.active) return;
    if (!drag_.started) {
        drag_.started = true;
        drag_.start = world_->clock();
        DoPress(drag_.from);
    }
    double elapsed = world_->clock() - drag_.start;
    // A hair of slack so a drag of n whole frames ends on frame n despite rounding.
    float f = drag_.over > 0 ? static_cast<float>(std::min(1.0, elapsed / drag_.over + 1e-6)) : 1.0f;
    if (f >= 1.0f) {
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
    slider.SetNormalizedValue(std::clamp((p.x - r->x) / r->width, 0.0f, 1.0f));
}

}  // namespace

void PointerInput::DoPress(Vec2 p) {
    if (down_) DoRelease(position_);
    down_ = true;
    position_ = p;
    UiHit hit = UiRaycast(*world_, p, Screen::width(), Screen::height());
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
