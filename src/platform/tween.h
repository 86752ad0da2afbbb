#pragma once
// Object tweens: move, rotate, scale, punch and shake a scene object over a duration.
//
//   Tween::PunchScale(donut, Vec3(0.6f), 0.5f);
//   Tween::Move(popup, popup->transform().position() + Vec3(0, 3, 0), 1.0f)
//       .SetEase(Ease::Linear).OnComplete([] { ... });
//   Tween::Kill(donut);   // stops every object tween of the donut where it stands
//
// Tweens run on game time (the scaled frame time) and advance once per frame, after the timed
// routines and the animators and before LateUpdate. Each world makes its runner
// (World::tweens()) the first time something tweens in it. A tween keeps a generation-checked handle to
// its target: once the target is destroyed the tween drops out silently, without touching the
// object and without its on-complete.
//
// Start values are read when a tween starts running (its first frame after any delay), so a
// tween created now and a position set a moment later in the same frame agree. "From" tweens
// are the exception: they put the object at the given value at once and return to the value it
// had at the call.
//
// Tweens keep running on hidden objects (a price pop-up rises while it waits to be pooled).
// A punch or shake started while another punch or shake of the same part (position, rotation,
// scale) is swinging the object replaces it and keeps its rest value, so repeated punches never
// leave the object swollen.
//
// Default ease: Ease::OutExpo. Punch and shake tweens follow time linearly unless an ease is
// set on them explicitly: their own decay is their shape, and an extra curve on top would squash
// every swing into the first few frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ease.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace fl {

class TweenRunner;

// What a tween moves: a game object, given as the object, its transform or one of its components.
class TweenTarget {
public:
    TweenTarget(std::nullptr_t) {}
    TweenTarget(GameObject* go) : go_(go) {}
    TweenTarget(GameObject& go) : go_(&go) {}
    TweenTarget(Transform* t) : go_(t ? &t->gameObject() : nullptr) {}
    TweenTarget(Transform& t) : go_(&t.gameObject()) {}
    TweenTarget(const Component* c) : go_(c ? &c->gameObject() : nullptr) {}
    TweenTarget(const Component& c) : go_(&c.gameObject()) {}
    TweenTarget(const Ref<GameObject>& r) : go_(r.get()) {}
    GameObject* get() const { return go_; }

private:
    GameObject* go_ = nullptr;
};

// A running tween as the caller sees it. Every call is harmless once the tween has finished or
// was killed, and on an empty handle (returned when the target did not exist).
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& OnComplete(std::function<void()> fn);
    // Rounds every position the tween writes to whole units.
    TweenHandle& SetSnapping(bool snap = true);
    // Stops the tween; with complete = true it first jumps to its end and calls its on-complete.
    void Kill(bool complete = false);
    // Running or waiting out its delay.
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

private:
    friend class TweenRunner;
    TweenHandle(std::weak_ptr<TweenRunner> runner, uint64_t id) : runner_(std::move(runner)), id_(id) {}
    struct TweenState* Find() const;
    std::weak_ptr<TweenRunner> runner_;
    uint64_t id_ = 0;
};

enum class TweenSpace : uint8_t { World, Local };

// The two facilities keep separate books: killing the object tweens of a donut leaves its value
// tweens (a colour blink, a rocking) running.
enum class TweenFamily : uint8_t { Object, Value };

enum class TweenKind : uint8_t {
    Move,          // a -> b
    MoveAxis,      // one component of the position, a.x -> b.x
    RotateTo,      // qa -> qb, the shortest way
    RotateBy,      // start * Euler(b * e): passes every angle on the way
    Scale,         // a -> b
    PunchPosition, PunchRotation, PunchScale,  // start + punch curve * b
    ShakePosition, ShakeRotation, ShakeScale,  // start + random decaying offset within b
    Jump,          // a -> b with `jumps` arcs of `height` on top
    Custom,        // begin() once, then apply(e) each frame
};

// Internal record of one tween (shared by the object and value tween front ends).
struct TweenState {
    uint64_t id = 0;
    ObjectId target;  // the object moved, or for custom tweens the object that guards them
    TweenFamily family = TweenFamily::Object;
    TweenKind kind = TweenKind::Move;
    TweenSpace space = TweenSpace::World;
    int axis = 0;
    Ease ease = Ease::OutExpo;
    bool started = false;
    bool dead = false;
    bool snapping = false;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    Vec3 a{0}, b{0};
    Quat qa{1, 0, 0, 0}, qb{1, 0, 0, 0};
    int vibrato = 10;  // punch half-swings, or shake offsets
    float elasticity = 1;
    float height = 0;
    int jumps = 1;
    // Shake: offsets at the ends of the current segment.
    int segment = -1;
    Vec3 shakeFrom{0}, shakeTo{0};
    std::function<void()> begin;
    std::function<void(float)> apply;
    // Extra life check for custom tweens (a material held weakly); with no target it is the only one.
    std::function<bool()> alive;
    std::function<void()> onComplete;
};

// Advances the tweens of one world (World::tweens()).
class TweenRunner : public std::enable_shared_from_this<TweenRunner> {
public:
    void Advance(float dt);

    TweenHandle Add(TweenState s);
    TweenState* Find(uint64_t id);
    // Stops the tweens of `target` of one family; returns how many were running.
    int Kill(ObjectId target, TweenFamily family, bool complete);
    int ActiveCount(ObjectId target, TweenFamily family) const;
    // Tweens held now, started this frame included (dead ones go at the next advance).
    size_t count() const { return tweens_.size() + pending_.size(); }
    static bool Alive(const TweenState& s);
    // Brings a tween to its end pose and calls its on-complete (used by Kill with complete).
    void Complete(TweenState& s);

private:
    void Step(TweenState& s, float dt);
    void Begin(TweenState& s, GameObject* go);
    void ApplyAt(TweenState& s, GameObject* go, float t);

    std::vector<TweenState> tweens_;
    std::vector<TweenState> pending_;  // started since the last advance
    uint64_t nextId_ = 1;
    bool advancing_ = false;
};

class Tween {
public:
    static TweenHandle Move(TweenTarget target, const Vec3& worldPosition, float duration);
    static TweenHandle MoveLocal(TweenTarget target, const Vec3& localPosition, float duration);
    // One axis of the world position; the other two stay free for other tweens or code.
    static TweenHandle MoveX(TweenTarget target, float x, float duration);
    static TweenHandle MoveY(TweenTarget target, float y, float duration);
    static TweenHandle MoveZ(TweenTarget target, float z, float duration);
    static TweenHandle MoveLocalX(TweenTarget target, float x, float duration);
    static TweenHandle MoveLocalY(TweenTarget target, float y, float duration);
    static TweenHandle MoveLocalZ(TweenTarget target, float z, float duration);

    // To a world rotation, the shortest way.
    static TweenHandle Rotate(TweenTarget target, const Vec3& eulerDegrees, float duration);
    static TweenHandle Rotate(TweenTarget target, const Quat& rotation, float duration);
    static TweenHandle RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float duration);
    // Turns the local rotation by `eulerDegrees` on top of the current one: by (0, 360, 0) the
    // object makes one whole turn about its own y and ends where it began.
    static TweenHandle RotateBy(TweenTarget target, const Vec3& eulerDegrees, float duration);

    static TweenHandle Scale(TweenTarget target, const Vec3& localScale, float duration);
    static TweenHandle Scale(TweenTarget target, float uniformScale, float duration);
    // Sets the local scale to `from` now and tweens it back to the scale it has now.
    static TweenHandle ScaleFrom(TweenTarget target, const Vec3& from, float duration);
    static TweenHandle MoveFrom(TweenTarget target, const Vec3& worldFrom, float duration);

    // Swings the local value out by `punch` and back around its start `vibrato` times, ending
    // exactly where it began. Elasticity 0..1 is how far the swings go past the start, as a
    // share of the punch (0: no swing past the start).
    static TweenHandle PunchPosition(TweenTarget target, const Vec3& punch, float duration, int vibrato = 10,
                                     float elasticity = 1);
    static TweenHandle PunchRotation(TweenTarget target, const Vec3& punchDegrees, float duration,
                                     int vibrato = 10, float elasticity = 1);
    static TweenHandle PunchScale(TweenTarget target, const Vec3& punch, float duration, int vibrato = 10,
                                  float elasticity = 1);

    // Jitters the local value by random offsets within ±strength that fade out; `vibrato` new
    // offsets over the duration, drawn from the seeded generator. Ends exactly at the start.
    static TweenHandle ShakePosition(TweenTarget target, const Vec3& strength, float duration, int vibrato = 10);
    static TweenHandle ShakeRotation(TweenTarget target, const Vec3& strengthDegrees, float duration,
                                     int vibrato = 10);
    static TweenHandle ShakeScale(TweenTarget target, const Vec3& strength, float duration, int vibrato = 10);

    // Stops every object tween of `target` where it stands, without on-completes (with
    // complete = true they jump to their ends and call them). Returns how many were running.
    static int Kill(TweenTarget target, bool complete = false);
    static bool IsTweening(TweenTarget target);

    static constexpr Ease kDefaultEase = Ease::OutExpo;
};

// The curve of a punch at linear time t in [0, 1]: 0 at both ends.
float PunchCurve(float t, int vibrato, float elasticity);

}  // namespace fl
