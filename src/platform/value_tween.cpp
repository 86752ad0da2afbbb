/*
 * Builds tween states for colours, floats, rotations and jumps and hands them to the TweenRunner
 * of the world the target belongs to. Each starter fills in a TweenState and passes it to StartOn,
 * which sets the target id, the Value family and the ease. Kill and IsTweening search by that same
 * id and family, so they find a tween only when given the object it was filed under. Tweens that
 * move an object are filed under the game object's id, guarded ones under the guard's own id,
 * which may be a component's.
 */
#include "platform/value_tween.h"

#include <algorithm>

#include "platform/render_components.h"
#include "platform/world.h"

namespace fl {

namespace {

// Starting, killing and querying a guarded tween all resolve the world through here, so they meet
// in the same runner. An object that is neither a game object nor a component falls back to the
// current world.
World& WorldOf(const Object* o) {
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go->world();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject().world();
    return World::Current();
}

// An ease already set in the state is overwritten here, and defaultEase is read now, once per
// tween. A punch gets Linear whatever the default is. A negative duration becomes 0.
TweenHandle StartOn(World& world, ObjectId target, TweenState s) {
    s.target = target;
    s.family = TweenFamily::Value;
    if (s.duration < 0) s.duration = 0;
    s.ease = s.kind == TweenKind::PunchRotation ? Ease::Linear : ValueTween::defaultEase;
    return world.tweens().Add(std::move(s));
}

TweenHandle StartOn(TweenTarget target, TweenState s) {
    GameObject* go = target.get();
    if (!go) return {};
    return StartOn(go->world(), go->instanceId(), std::move(s));
}

// A colour blend whose start is read when it starts running.
struct ColorBlend {
    std::function<Color()> get;
    std::function<void(const Color&)> set;
    Color from, to;
};

// begin and apply share one ColorBlend, so the colour read in begin is the one apply blends from.
// Without a getter the blend starts at the target colour itself. The lerps are unclamped, so an
// overshooting ease carries through: from 0.2 to 0.8 at e = 1.1 gives 0.86.
TweenState ColorTween(std::shared_ptr<ColorBlend> blend, float duration) {
    TweenState s;
    s.kind = TweenKind::Custom;
    s.duration = duration;
    s.begin = [blend] { blend->from = blend->get ? blend->get() : blend->to; };
    s.apply = [blend](float e) {
        if (!blend->set) return;
        const Color& a = blend->from;
        const Color& b = blend->to;
        blend->set(Color(LerpUnclamped(a.r, b.r, e), LerpUnclamped(a.g, b.g, e), LerpUnclamped(a.b, b.b, e),
                         LerpUnclamped(a.a, b.a, e)));
    };
    return s;
}

}  // namespace

TweenHandle ValueTween::BlendColor(const Object* guard, std::function<Color()> get,
                                   std::function<void(const Color&)> set, const Color& to, float duration) {
    if (!guard) return {};
    auto blend = std::make_shared<ColorBlend>(ColorBlend{std::move(get), std::move(set), to, to});
    return StartOn(WorldOf(guard), guard->instanceId(), ColorTween(std::move(blend), duration));
}

// The closures capture only a weak pointer, so the tween does not keep the material alive, and
// alive turns false once its last owner lets go. Without a guard the tween runs in the current
// world under a default id, so Kill has no object to find it by.
TweenHandle ValueTween::BlendColor(const std::shared_ptr<Material>& material, const Color& to, float duration,
                                   const Object* guard) {
    if (!material) return {};
    std::weak_ptr<Material> weak = material;
    auto blend = std::make_shared<ColorBlend>();
    blend->get = [weak] {
        auto m = weak.lock();
        return m ? m->color : Color::white();
    };
    blend->set = [weak](const Color& c) {
        if (auto m = weak.lock()) m->color = c;
    };
    blend->to = to;
    TweenState s = ColorTween(std::move(blend), duration);
    s.alive = [weak] { return !weak.expired(); };
    World& world = guard ? WorldOf(guard) : World::Current();
    return StartOn(world, guard ? guard->instanceId() : ObjectId{}, std::move(s));
}

TweenHandle ValueTween::BlendColor(Renderer& renderer, const Color& to, float duration) {
    return BlendColor(renderer.material(), to, duration, &renderer);
}

TweenHandle ValueTween::Float(const Object* guard, float from, float to, float duration,
                              std::function<void(float)> set) {
    if (!guard) return {};
    TweenState s;
    s.kind = TweenKind::Custom;
    s.duration = duration;
    s.apply = [from, to, set = std::move(set)](float e) {
        if (set) set(LerpUnclamped(from, to, e));
    };
    return StartOn(WorldOf(guard), guard->instanceId(), std::move(s));
}

TweenHandle ValueTween::Rotate(TweenTarget target, const Vec3& eulerDegrees, float duration) {
    TweenState s;
    s.kind = TweenKind::RotateTo;
    s.duration = duration;
    // The angles become a single orientation, so whole turns are lost: 370 degrees about one axis
    // ends where 10 does.
    s.qb = EulerToQuat(eulerDegrees);
    return StartOn(target, std::move(s));
}

TweenHandle ValueTween::RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float duration) {
    TweenState s;
    s.kind = TweenKind::RotateTo;
    s.space = TweenSpace::Local;
    s.duration = duration;
    s.qb = EulerToQuat(eulerDegrees);
    return StartOn(target, std::move(s));
}

TweenHandle ValueTween::PunchRotation(TweenTarget target, const Vec3& punchDegrees, float duration, int vibrato,
                                      float elasticity) {
    TweenState s;
    s.kind = TweenKind::PunchRotation;
    s.duration = duration;
    s.b = punchDegrees;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    return StartOn(target, std::move(s));
}

static TweenHandle JumpIn(TweenTarget target, TweenSpace space, const Vec3& end, float height, int jumps,
                          float duration, bool snapping) {
    TweenState s;
    s.kind = TweenKind::Jump;
    s.space = space;
    s.duration = duration;
    s.b = end;
    s.height = height;
    // A count of zero or less still makes one hop.
    s.jumps = std::max(jumps, 1);
    s.snapping = snapping;
    return StartOn(target, std::move(s));
}

TweenHandle ValueTween::Jump(TweenTarget target, const Vec3& worldEnd, float height, int jumps, float duration,
                             bool snapping) {
    return JumpIn(target, TweenSpace::World, worldEnd, height, jumps, duration, snapping);
}

TweenHandle ValueTween::JumpLocal(TweenTarget target, const Vec3& localEnd, float height, int jumps,
                                  float duration, bool snapping) {
    return JumpIn(target, TweenSpace::Local, localEnd, height, jumps, duration, snapping);
}

int ValueTween::Kill(const Object* target, bool complete) {
    if (!target) return 0;
    return WorldOf(target).tweens().Kill(target->instanceId(), TweenFamily::Value, complete);
}

bool ValueTween::IsTweening(const Object* target) {
    if (!target) return false;
    return WorldOf(target).tweens().ActiveCount(target->instanceId(), TweenFamily::Value) > 0;
}

}  // namespace fl
