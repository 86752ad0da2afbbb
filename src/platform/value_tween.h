#pragma once
// Value tweens: the second tween facility, for colours, rotations, punches of a rotation and
// jumps. It runs in the same per-frame phase as the object tweens and dies with its target the
// same way, but keeps its own books (Tween::Kill leaves value tweens alone) and its own default
// ease, a setting: ValueTween::defaultEase, read when a tween is created.
//
//   ValueTween::BlendColor(material, Color::red(), 0.2f, this);
//   ValueTween::Jump(donut, mouth->transform().position(), 5, 1, 1.0f);
#include <functional>
#include <memory>

#include "platform/tween.h"

namespace fl {

class Material;
class Renderer;

class ValueTween {
public:
    static inline Ease defaultEase = Ease::OutQuad;

    // Blends a colour read through `get` when the tween starts towards `to`, writing it through
    // `set`. `guard` is the object the tween lives and dies with.
    static TweenHandle BlendColor(const Object* guard, std::function<Color()> get,
                                  std::function<void(const Color&)> set, const Color& to, float duration);
    // Blends a material's colour. The tween holds the material weakly and, when given, dies with
    // `guard` too (the object that owns the material).
    static TweenHandle BlendColor(const std::shared_ptr<Material>& material, const Color& to, float duration,
                                  const Object* guard = nullptr);
    // The renderer's own material (copied from its shared one on first use, so only it changes).
    static TweenHandle BlendColor(Renderer& renderer, const Color& to, float duration);
    static TweenHandle Float(const Object* guard, float from, float to, float duration,
                             std::function<void(float)> set);

    // To Euler angles the shortest way, in world or local space.
    static TweenHandle Rotate(TweenTarget target, const Vec3& eulerDegrees, float duration);
    static TweenHandle RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float duration);
    // As Tween::PunchRotation: swings the local rotation and returns exactly to it.
    static TweenHandle PunchRotation(TweenTarget target, const Vec3& punchDegrees, float duration, int vibrato = 10,
                                     float elasticity = 1);
    // Travels to a world position in `jumps` hops of `height` above the straight line between
    // start and end, landing exactly on the end; with `snapping` positions are whole units.
    static TweenHandle Jump(TweenTarget target, const Vec3& worldEnd, float height, int jumps, float duration,
                            bool snapping = false);
    static TweenHandle JumpLocal(TweenTarget target, const Vec3& localEnd, float height, int jumps, float duration,
                                 bool snapping = false);

    // Stops the value tweens filed under `target` (the object moved, or the guard).
    static int Kill(const Object* target, bool complete = false);
    static bool IsTweening(const Object* target);
};

}  // namespace fl
