/*
 * Animates object transforms and custom values over time. The Tween functions fill a TweenState
 * and pass it through Start to the runner of the target's world; the returned handle finds the
 * state again by id, and finds nothing once the tween has gone. Each Advance takes in the waiting
 * tweens, then Step counts down the delay, has Begin record the start value, applies the eased
 * value with ApplyAt and runs the completion callback. Ended tweens are only marked dead, and the
 * sweep at the end of Advance removes them.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/random.h"
#include "platform/world.h"

namespace fl {

namespace {

constexpr float kSwingPi = 3.14159265358979f;
// In seconds: Step counts a tween as finished once its elapsed time is this close to the duration.
constexpr float kEndSlack = 1e-5f;

// These kinds swing around a rest value and return to it, so Start gives them a linear ease and
// Begin lets a new one take over from a running one.
bool IsPunchOrShake(TweenKind k) {
    switch (k) {
        case TweenKind::PunchPosition:
        case TweenKind::PunchRotation:
        case TweenKind::PunchScale:
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation:
        case TweenKind::ShakeScale: return true;
        default: return false;
    }
}

Vec3 GetPosition(const Transform& t, TweenSpace space) {
    return space == TweenSpace::World ? t.position() : t.localPosition;
}

void SetPosition(Transform& t, TweenSpace space, Vec3 p, bool snap) {
    // Rounds all three components in the chosen space, so (1.4, 2.6, 0) is written as (1, 3, 0).
    if (snap) p = glm::round(p);
    if (space == TweenSpace::World) {
        t.SetPosition(p);
    } else {
        t.localPosition = p;
    }
}

// Negative strengths are made positive so the bounds given to Range stay in order. The draws run
// in the fixed order x, y, z, so the same random sequence gives the same offset.
Vec3 RandomWithin(const Vec3& strength) {
    Vec3 s = glm::abs(strength);
    float x = Random::Range(-s.x, s.x);
    float y = Random::Range(-s.y, s.y);
    float z = Random::Range(-s.z, s.z);
    return {x, y, z};
}

// Last step in creating an object tween. It overwrites the ease, so a different one has to be set
// on the returned handle afterwards. A missing target gives an empty handle, and a negative
// duration becomes 0, which finishes on the first step.
TweenHandle Start(TweenTarget target, TweenState s) {
    GameObject* go = target.get();
    if (!go) return {};
    // The id is kept instead of the pointer, so the runner can look the object up at each step and
    // notice that it was destroyed.
    s.target = go->instanceId();
    s.family = TweenFamily::Object;
    if (s.duration < 0) s.duration = 0;
    s.ease = IsPunchOrShake(s.kind) ? Ease::Linear : Tween::kDefaultEase;
    return go->world().tweens().Add(std::move(s));
}

TweenState Kind(TweenKind kind, float duration) {
    TweenState s;
    s.kind = kind;
    s.duration = duration;
    return s;
}

TweenHandle MoveAxis(TweenTarget target, int axis, float value, float duration, TweenSpace space) {
    TweenState s = Kind(TweenKind::MoveAxis, duration);
    s.axis = axis;
    s.space = space;
    s.b[axis] = value;
    return Start(target, std::move(s));
}

}  // namespace

// Offset of a punch at share t of its time, as a factor of its strength. Elasticity scales only
// the backward swings. With vibrato 2 and elasticity 0.5, t = 0.25 gives 1 * 0.75 = 0.75 and t =
// 0.75 gives -1 * 0.5 * 0.25 = -0.125.
float PunchCurve(float t, int vibrato, float elasticity) {
    if (t <= 0 || t >= 1) return 0;
    vibrato = std::max(vibrato, 1);
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // `vibrato` half-swings under a straight fade: integer half-periods end on zero, and the
    // fade makes the first swing the biggest.
    float swing = std::sin(kSwingPi * static_cast<float>(vibrato) * t);
    if (swing < 0) swing *= elasticity;
    return swing * (1 - t);
}

// ---- handle ----

TweenState* TweenHandle::Find() const {
    // The weak pointer lets a handle outlive its runner. The result points into the runner's
    // lists, so use it at once and do not keep it across an Add or Advance.
    auto runner = runner_.lock();
    return runner ? runner->Find(id_) : nullptr;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // The ease is read afresh at each step, so changing it in the middle of a run can make the
    // value jump.
    if (TweenState* s = Find()) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    TweenState* s = Find();
    // Elapsed time stays 0 while a delay counts down, so a delay can still be replaced then, but
    // not once the tween has moved on.
    if (s && !s->dead && s->elapsed == 0) s->delay = std::max(seconds, 0.0f);
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (TweenState* s = Find(); s && !s->dead) s->onComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool snap) {
    if (TweenState* s = Find()) s->snapping = snap;
    return *this;
}

// With `complete` the object jumps to its end value and the callback runs; without it the object
// stays where it is and the callback is dropped.
void TweenHandle::Kill(bool complete) {
    auto runner = runner_.lock();
    if (!runner) return;
    TweenState* s = runner->Find(id_);
    if (!s || s->dead) return;
    if (complete) {
        runner->Complete(*s);
    } else {
        s->dead = true;
    }
}

bool TweenHandle::IsActive() const {
    TweenState* s = Find();
    // Also true while the tween waits or is delayed. Alive is asked as well because a destroyed
    // target marks the tween dead only at its next step.
    return s && !s->dead && TweenRunner::Alive(*s);
}

// ---- runner ----

TweenHandle TweenRunner::Add(TweenState s) {
    s.id = nextId_++;
    uint64_t id = s.id;
    // New tweens wait here until the next advance, so nothing that a callback starts can move the
    // list under a loop that is walking it.
    pending_.push_back(std::move(s));
    // The runner must be owned by a shared_ptr, or weak_from_this gives an empty pointer and the
    // handle finds nothing.
    return TweenHandle(weak_from_this(), id);
}

TweenState* TweenRunner::Find(uint64_t id) {
    if (id == 0) return nullptr;
    // Waiting tweens come first and each list is searched from its newest end, so a setter chained
    // right after Add hits its tween on the first comparison.
    for (auto* list : {&pending_, &tweens_})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            if (it->id == id) return &*it;
    return nullptr;
}

int TweenRunner::Kill(ObjectId target, TweenFamily family, bool complete) {
    if (!complete) {
        // The common case (every donut contact resets its tweens): no callbacks, no list.
        int n = 0;
        for (auto* list : {&tweens_, &pending_})
            for (TweenState& s : *list)
                if (!s.dead && s.target == target && s.family == family) {
                    s.dead = true;
                    ++n;
                }
        return n;
    }
    // Completing runs callbacks that may add or kill tweens, so the matches are gathered as ids
    // first. Tweens started by those callbacks are left alone, and the returned count is that of
    // the matches gathered here.
    std::vector<uint64_t> ids;
    for (auto* list : {&tweens_, &pending_})
        for (TweenState& s : *list)
            if (!s.dead && s.target == target && s.family == family) ids.push_back(s.id);
    for (uint64_t id : ids) {
        TweenState* s = Find(id);
        if (s && !s->dead) Complete(*s);  // may start new tweens: look the next one up afresh
    }
    return static_cast<int>(ids.size());
}

// Waiting and delayed tweens count too, so a tween shows up here as soon as it is added.
int TweenRunner::ActiveCount(ObjectId target, TweenFamily family) const {
    int n = 0;
    for (auto* list : {&tweens_, &pending_})
        for (const TweenState& s : *list)
            if (!s.dead && s.target == target && s.family == family) ++n;
    return n;
}

bool TweenRunner::Alive(const TweenState& s) {
    if (s.alive && !s.alive()) return false;
    // A tween without a target object lives by its `alive` callback alone; with neither, it counts
    // as gone and is dropped at its first step.
    if (s.target.index == 0) return s.alive != nullptr;
    return ObjectTable::Lookup(s.target) != nullptr;
}

void TweenRunner::Complete(TweenState& s) {
    // Marked first, so a callback that kills the same object's tweens does not complete this one
    // again.
    s.dead = true;
    if (!Alive(s)) return;
    GameObject* go = s.kind == TweenKind::Custom ? nullptr : static_cast<GameObject*>(ObjectTable::Lookup(s.target));
    // A punch or shake ends on its recorded start value. One completed before its first step must
    // still record it, or ApplyAt would write a value that was never read from the object.
    if (!s.started) {
        s.started = true;
        Begin(s, go);
    }
    ApplyAt(s, go, 1);
    auto done = std::move(s.onComplete);
    s.onComplete = nullptr;
    // `s` may be gone once the callback has run (it can start or kill tweens).
    if (done && Alive(s)) done();
}

void TweenRunner::Advance(float dt) {
    for (TweenState& s : pending_) tweens_.push_back(std::move(s));
    pending_.clear();
    advancing_ = true;
    // Add puts new tweens in pending_, so tweens_ does not grow here and the reference stays valid
    // through the callbacks. A tween started by a callback gets its first step in the next
    // Advance.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        TweenState& s = tweens_[i];
        if (!s.dead) Step(s, dt);
    }
    advancing_ = false;
    // Removal waits until the loop is over, because erasing earlier would shift the entries still
    // to be stepped.
    std::erase_if(tweens_, [](const TweenState& s) { return s.dead; });
}

void TweenRunner::Step(TweenState& s, float dt) {
    if (!Alive(s)) {
        s.dead = true;  // the target is gone, and the tween with it
        return;
    }
    // Custom tweens have no object; Begin and ApplyAt return before they would use the null
    // pointer.
    GameObject* go = s.kind == TweenKind::Custom ? nullptr : static_cast<GameObject*>(ObjectTable::Lookup(s.target));
    if (s.delay > 0) {
        s.delay -= dt;
        if (s.delay > 0) return;
        // Time beyond the delay goes into the tween: a delay of 0.01 s and a frame of 0.016 s
        // leave 0.006 s to play, so chained timings do not drift.
        dt = -s.delay;
        s.delay = 0;
    }
    if (!s.started) {
        s.started = true;
        // The start value is read only after the delay, so the tween sets off from wherever the
        // object is by then. A custom `begin` may kill the tween or its target, hence the second
        // check.
        Begin(s, go);
        if (s.dead || !Alive(s)) return;
    }
    // With a duration of 0 the test below is true at once, so the division by it is not reached.
    s.elapsed += dt;
    // Frame times summed in floats fall a hair short of round durations (30 frames of 1/60 s
    // make 0.49999997 s); such a tween is done, not one more frame away.
    float t = s.elapsed >= s.duration - kEndSlack ? 1.0f : s.elapsed / s.duration;
    ApplyAt(s, go, t);
    // A custom `apply` may have killed its own tween, and then the completion callback must not
    // run.
    if (t < 1 || s.dead) return;
    s.dead = true;
    auto done = std::move(s.onComplete);
    s.onComplete = nullptr;
    if (done && Alive(s)) done();
}

// Which part of the transform a punch or shake swings: 0 position, 1 rotation, 2 scale.
static int SwingGroup(TweenKind k) {
    switch (k) {
        case TweenKind::PunchPosition:
        case TweenKind::ShakePosition: return 0;
        case TweenKind::PunchRotation:
        case TweenKind::ShakeRotation: return 1;
        // Kinds that do not swing would land here too, so Begin tests IsPunchOrShake before
        // comparing groups.
        default: return 2;
    }
}

// Records the value the tween starts from, once, just before its first step. ScaleFrom and
// MoveFrom supply their own start and set `started`, which keeps this from running.
void TweenRunner::Begin(TweenState& s, GameObject* go) {
    if (s.kind == TweenKind::Custom) {
        if (s.begin) s.begin();
        return;
    }
    Transform& tr = go->transform();
    if (IsPunchOrShake(s.kind)) {
        // A punch on top of a running one (the cash label punched at every pay-out) would
        // take the swollen value as its rest and leave the object that size. It takes over the
        // running swing's rest value instead and replaces it.
        for (TweenState& o : tweens_) {
            // The other swing must have started, since before that it holds no rest value. With a
            // rest scale of 1 and a running punch at 1.2, the new punch records 1; the replaced
            // one ends without its callback.
            if (&o == &s || o.dead || !o.started || !(o.target == s.target) || !IsPunchOrShake(o.kind) ||
                SwingGroup(o.kind) != SwingGroup(s.kind))
                continue;
            s.a = o.a;
            s.qa = o.qa;
            o.dead = true;
            return;
        }
    }
    // Each kind reads its start in the same space that ApplyAt writes, so the first step joins on
    // without a jump.
    switch (s.kind) {
        case TweenKind::Move:
        case TweenKind::MoveAxis:
        case TweenKind::Jump: s.a = GetPosition(tr, s.space); break;
        case TweenKind::RotateTo: s.qa = s.space == TweenSpace::World ? tr.rotation() : tr.localRotation; break;
        case TweenKind::RotateBy:
        case TweenKind::PunchRotation:
        case TweenKind::ShakeRotation: s.qa = tr.localRotation; break;
        case TweenKind::Scale:
        case TweenKind::PunchScale:
        case TweenKind::ShakeScale: s.a = tr.localScale; break;
        case TweenKind::PunchPosition:
        case TweenKind::ShakePosition: s.a = tr.localPosition; break;
        case TweenKind::Custom: break;
    }
}

void TweenRunner::ApplyAt(TweenState& s, GameObject* go, float t) {
    // The end is written from the stored target, not computed, so rounding or the shape of the
    // ease cannot leave the object slightly off.
    const bool end = t >= 1;
    const float e = end ? 1.0f : EaseValue(s.ease, t);
    if (s.kind == TweenKind::Custom) {
        if (s.apply) s.apply(e);
        return;
    }
    Transform& tr = go->transform();
    switch (s.kind) {
        case TweenKind::Move:
            SetPosition(tr, s.space, end ? s.b : s.a + (s.b - s.a) * e, s.snapping);
            break;
        case TweenKind::MoveAxis: {
            // The live position is read each time and one component replaced, so tweens on
            // different axes can run together on one object.
            Vec3 p = GetPosition(tr, s.space);
            p[s.axis] = end ? s.b[s.axis] : LerpUnclamped(s.a[s.axis], s.b[s.axis], e);
            SetPosition(tr, s.space, p, s.snapping);
            break;
        }
        case TweenKind::RotateTo: {
            // slerp takes the shorter way round, so this kind does not turn more than 180 degrees.
            Quat q = end ? s.qb : glm::slerp(s.qa, s.qb, e);
            if (s.space == TweenSpace::World) {
                tr.SetRotation(q);
            } else {
                tr.localRotation = q;
            }
            break;
        }
        // Scaling the angles before the conversion allows full turns: 360 degrees at e = 0.5
        // stands at 180, where a slerp between equal start and end rotations would not move.
        // Normalizing removes rounding error from the product.
        case TweenKind::RotateBy: tr.localRotation = glm::normalize(s.qa * EulerToQuat(s.b * e)); break;
        case TweenKind::Scale: tr.localScale = end ? s.b : s.a + (s.b - s.a) * e; break;
        case TweenKind::PunchPosition:
        case TweenKind::PunchRotation:
        case TweenKind::PunchScale: {
            Vec3 off = s.b * PunchCurve(e, s.vibrato, s.elasticity);
            if (s.kind == TweenKind::PunchPosition) tr.localPosition = end ? s.a : s.a + off;
            if (s.kind == TweenKind::PunchScale) tr.localScale = end ? s.a : s.a + off;
            if (s.kind == TweenKind::PunchRotation) tr.localRotation = end ? s.qa : s.qa * EulerToQuat(off);
            break;
        }
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation:
        case TweenKind::ShakeScale: {
            // Stays zero at the end, which puts the object back on its recorded start value.
            Vec3 off{0};
            if (!end) {
                const int n = std::max(s.vibrato, 1);
                const float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
                // Vibrato 4 at e = 0.6 gives x = 2.4, so segment 2 is 40% done. The targets fade
                // by 0.75, 0.5, 0.25 and 0.
                const int k = std::min(static_cast<int>(x), n - 1);
                // Draw the offsets segment by segment, each within a fading share of the
                // strength; the last one is zero so the shake settles at the start.
                while (s.segment < k) {
                    // A long frame can cross several segments; walking through each one keeps the
                    // end of one as the start of the next.
                    ++s.segment;
                    s.shakeFrom = s.shakeTo;
                    const int next = s.segment + 1;
                    const float fade = 1 - static_cast<float>(next) / static_cast<float>(n);
                    s.shakeTo = next >= n ? Vec3{0} : RandomWithin(s.b) * fade;
                }
                off = s.shakeFrom + (s.shakeTo - s.shakeFrom) * (x - static_cast<float>(k));
            }
            if (s.kind == TweenKind::ShakePosition) tr.localPosition = s.a + off;
            if (s.kind == TweenKind::ShakeScale) tr.localScale = s.a + off;
            if (s.kind == TweenKind::ShakeRotation) tr.localRotation = s.qa * EulerToQuat(off);
            break;
        }
        case TweenKind::Jump: {
            Vec3 p = end ? s.b : s.a + (s.b - s.a) * e;
            if (!end) {
                // The arcs follow plain time so each hop is a true parabola whatever the ease
                // does to the travel.
                float hops = t * static_cast<float>(std::max(s.jumps, 1));
                // f is the share of the current hop, and 4 * f * (1 - f) peaks at 1 in its middle.
                // With 2 jumps, t = 0.25 gives hops = 0.5, so the object is at full height.
                float f = hops - std::floor(hops);
                p.y += s.height * 4 * f * (1 - f);
            }
            SetPosition(tr, s.space, p, s.snapping);
            break;
        }
        case TweenKind::Custom: break;
    }
}

// ---- object tweens ----

TweenHandle Tween::Move(TweenTarget target, const Vec3& worldPosition, float duration) {
    TweenState s = Kind(TweenKind::Move, duration);
    s.b = worldPosition;
    return Start(target, std::move(s));
}

TweenHandle Tween::MoveLocal(TweenTarget target, const Vec3& localPosition, float duration) {
    TweenState s = Kind(TweenKind::Move, duration);
    s.b = localPosition;
    s.space = TweenSpace::Local;
    return Start(target, std::move(s));
}

TweenHandle Tween::MoveX(TweenTarget t, float x, float d) { return MoveAxis(t, 0, x, d, TweenSpace::World); }
TweenHandle Tween::MoveY(TweenTarget t, float y, float d) { return MoveAxis(t, 1, y, d, TweenSpace::World); }
TweenHandle Tween::MoveZ(TweenTarget t, float z, float d) { return MoveAxis(t, 2, z, d, TweenSpace::World); }
TweenHandle Tween::MoveLocalX(TweenTarget t, float x, float d) { return MoveAxis(t, 0, x, d, TweenSpace::Local); }
TweenHandle Tween::MoveLocalY(TweenTarget t, float y, float d) { return MoveAxis(t, 1, y, d, TweenSpace::Local); }
TweenHandle Tween::MoveLocalZ(TweenTarget t, float z, float d) { return MoveAxis(t, 2, z, d, TweenSpace::Local); }

TweenHandle Tween::Rotate(TweenTarget target, const Vec3& eulerDegrees, float duration) {
    return Rotate(target, EulerToQuat(eulerDegrees), duration);
}

TweenHandle Tween::Rotate(TweenTarget target, const Quat& rotation, float duration) {
    TweenState s = Kind(TweenKind::RotateTo, duration);
    s.qb = rotation;
    return Start(target, std::move(s));
}

TweenHandle Tween::RotateLocal(TweenTarget target, const Vec3& eulerDegrees, float duration) {
    TweenState s = Kind(TweenKind::RotateTo, duration);
    s.qb = EulerToQuat(eulerDegrees);
    s.space = TweenSpace::Local;
    return Start(target, std::move(s));
}

TweenHandle Tween::RotateBy(TweenTarget target, const Vec3& eulerDegrees, float duration) {
    TweenState s = Kind(TweenKind::RotateBy, duration);
    s.b = eulerDegrees;
    return Start(target, std::move(s));
}

TweenHandle Tween::Scale(TweenTarget target, const Vec3& localScale, float duration) {
    TweenState s = Kind(TweenKind::Scale, duration);
    s.b = localScale;
    return Start(target, std::move(s));
}

TweenHandle Tween::Scale(TweenTarget target, float uniformScale, float duration) {
    return Scale(target, Vec3(uniformScale), duration);
}

TweenHandle Tween::ScaleFrom(TweenTarget target, const Vec3& from, float duration) {
    GameObject* go = target.get();
    if (!go) return {};
    TweenState s = Kind(TweenKind::Scale, duration);
    // The current scale becomes the goal, so it must be read before `from` is written below. Call
    // this while the object has the scale it should end with.
    s.b = go->transform().localScale;
    s.a = from;
    s.started = true;
    go->transform().localScale = from;
    return Start(target, std::move(s));
}

TweenHandle Tween::MoveFrom(TweenTarget target, const Vec3& worldFrom, float duration) {
    GameObject* go = target.get();
    if (!go) return {};
    TweenState s = Kind(TweenKind::Move, duration);
    s.b = go->transform().position();
    s.a = worldFrom;
    s.started = true;
    // Moves the object at once, so it already stands at the start point during a delay and before
    // the first Advance.
    go->transform().SetPosition(worldFrom);
    return Start(target, std::move(s));
}

// Shared by punches and shakes. For a shake, `punch` is the largest offset per axis, `vibrato` the
// number of segments, and elasticity is not read.
static TweenHandle Punch(TweenTarget target, TweenKind kind, const Vec3& punch, float duration, int vibrato,
                         float elasticity) {
    TweenState s = Kind(kind, duration);
    s.b = punch;
    s.vibrato = vibrato;
    s.elasticity = elasticity;
    return Start(target, std::move(s));
}

TweenHandle Tween::PunchPosition(TweenTarget t, const Vec3& p, float d, int v, float el) {
    return Punch(t, TweenKind::PunchPosition, p, d, v, el);
}
TweenHandle Tween::PunchRotation(TweenTarget t, const Vec3& p, float d, int v, float el) {
    return Punch(t, TweenKind::PunchRotation, p, d, v, el);
}
TweenHandle Tween::PunchScale(TweenTarget t, const Vec3& p, float d, int v, float el) {
    return Punch(t, TweenKind::PunchScale, p, d, v, el);
}

TweenHandle Tween::ShakePosition(TweenTarget t, const Vec3& strength, float d, int v) {
    return Punch(t, TweenKind::ShakePosition, strength, d, v, 1);
}
TweenHandle Tween::ShakeRotation(TweenTarget t, const Vec3& strength, float d, int v) {
    return Punch(t, TweenKind::ShakeRotation, strength, d, v, 1);
}
TweenHandle Tween::ShakeScale(TweenTarget t, const Vec3& strength, float d, int v) {
    return Punch(t, TweenKind::ShakeScale, strength, d, v, 1);
}

// Ends waiting and running tweens alike, but only those of the Object family; others on the same
// target keep going. Returns how many were found, 0 for a missing target.
int Tween::Kill(TweenTarget target, bool complete) {
    GameObject* go = target.get();
    if (!go) return 0;
    return go->world().tweens().Kill(go->instanceId(), TweenFamily::Object, complete);
}

bool Tween::IsTweening(TweenTarget target) {
    GameObject* go = target.get();
    if (!go) return false;
    return go->world().tweens().ActiveCount(go->instanceId(), TweenFamily::Object) > 0;
}

}  // namespace fl
