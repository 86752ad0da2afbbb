/*
 * Plays keyframed clips on a tree of transforms and fires their timed events. A clip is built
 * through chained calls, then frozen and shared once an Animator takes it. On each step the
 * controller first picks the clip from flags and triggers, then the clock advances, the events in
 * the time just crossed fire, and last the pose is written to the transforms. Controllers and
 * events may start another clip, disable the animator or destroy it, so the step checks for that
 * after handing over control. The runner holds weak handles and steps the animators still alive.
 */
#include "platform/animator.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/world.h"

namespace fl {

// ---- clips ----

AnimationClip& AnimationClip::AddTrack(Track track) {
    // Evaluate needs the keys in time order. A stable sort keeps keys of equal time as given, so
    // two keys at 1 s make a jump: the value eases to the first and is the second from 1 s on.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; });
    if (!track.keys.empty()) length_ = std::max(length_, track.keys.back().time);
    tracks_.push_back(std::move(track));
    return *this;
}

AnimationClip& AnimationClip::Position(std::string path, std::vector<Vec3Key> keys, Ease ease) {
    return AddTrack({std::move(path), Property::Position, ease, std::move(keys), nullptr});
}

AnimationClip& AnimationClip::Rotation(std::string path, std::vector<Vec3Key> keys, Ease ease) {
    return AddTrack({std::move(path), Property::Rotation, ease, std::move(keys), nullptr});
}

AnimationClip& AnimationClip::Scale(std::string path, std::vector<Vec3Key> keys, Ease ease) {
    return AddTrack({std::move(path), Property::Scale, ease, std::move(keys), nullptr});
}

AnimationClip& AnimationClip::Float(std::string path, std::vector<FloatKeyframe> keys,
                                    std::function<void(GameObject&, float)> apply, Ease ease) {
    std::vector<Vec3Key> v;
    v.reserve(keys.size());
    // The number travels in x, so float tracks share the keys and easing of the vector tracks;
    // Sample hands x back to `apply`.
    for (const FloatKeyframe& k : keys) v.push_back({k.time, Vec3(k.value, 0, 0)});
    return AddTrack({std::move(path), Property::Float, ease, std::move(v), std::move(apply)});
}

AnimationClip& AnimationClip::Event(float time, std::string name, int intParameter) {
    AnimationEvent e;
    e.time = time;
    e.name = std::move(name);
    e.intParameter = intParameter;
    return Event(std::move(e));
}

AnimationClip& AnimationClip::Event(float time, std::function<void(Animator&)> callback) {
    AnimationEvent e;
    e.time = time;
    e.callback = std::move(callback);
    return Event(std::move(e));
}

AnimationClip& AnimationClip::Event(AnimationEvent event) {
    // A negative time becomes 0, as playback never covers a span before the start.
    event.time = std::max(event.time, 0.0f);
    length_ = std::max(length_, event.time);
    // Keeps the events sorted, which FireEvents relies on to stop at the first one past its span.
    // Events of equal time fire in the order they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
    return *this;
}

AnimationClip& AnimationClip::SetLength(float seconds) {
    // Can only lengthen: with a last key at 2 s, a length of 1 changes nothing, while 3 holds the
    // last pose for one more second.
    length_ = std::max(length_, seconds);
    return *this;
}

AnimationClip& AnimationClip::SetLoop(bool loop) {
    loop_ = loop;
    return *this;
}

// Needs at least one key; Sample skips empty tracks. Outside the keys the nearest end value holds.
// With values 0 at 1 s and 10 at 3 s, a time of 2 s gives f = 0.5, and the ease decides how much
// of the 10 that is.
Vec3 AnimationClip::Evaluate(const Track& track, float time) {
    const auto& k = track.keys;
    if (time <= k.front().time) return k.front().value;
    for (size_t i = 1; i < k.size(); ++i) {
        if (time < k[i].time) {
            float span = k[i].time - k[i - 1].time;
            float f = span > 0 ? (time - k[i - 1].time) / span : 1.0f;
            float e = EaseValue(track.ease, f);
            return k[i - 1].value + (k[i].value - k[i - 1].value) * e;
        }
    }
    return k.back().value;
}

// A track whose target is gone is skipped and the others still apply. The first such path is
// returned for the caller to report; it points into the clip, so it is valid only while the clip
// lives.
const std::string* AnimationClip::Sample(Transform& root, float time) const {
    const std::string* missing = nullptr;
    for (const Track& track : tracks_) {
        if (track.keys.empty()) continue;
        Transform* t = track.path.empty() ? &root : root.Find(track.path);
        if (!t) {
            if (!missing) missing = &track.path;
            continue;
        }
        Vec3 v = Evaluate(track, time);
        switch (track.property) {
            case Property::Position: t->localPosition = v; break;
            // The angles are blended as plain numbers before the conversion, so keys of 350 and 10
            // turn back through 180 instead of crossing 360.
            case Property::Rotation: t->localRotation = EulerToQuat(v); break;
            case Property::Scale: t->localScale = v; break;
            case Property::Float:
                if (track.apply) track.apply(t->gameObject(), v.x);
                break;
        }
    }
    return missing;
}

// ---- ready-made controller ----

ClipRules& ClipRules::OnTrigger(std::string trigger, std::string clip) {
    triggers_.push_back({std::move(trigger), std::move(clip)});
    return *this;
}

ClipRules& ClipRules::OnBool(std::string flag, bool value, std::string clip) {
    bools_.push_back({std::move(flag), value, std::move(clip)});
    return *this;
}

ClipRules& ClipRules::After(std::string clip, std::string next) {
    afters_.push_back({std::move(clip), std::move(next)});
    return *this;
}

void ClipRules::OnUpdate(Animator& animator, float /*dt*/) {
    // Every set trigger that has a rule is used up here, even when several match; the last clip
    // started wins. Of two rules on one trigger only the first sees it, because consuming clears
    // it.
    for (const TriggerRule& r : triggers_)
        if (animator.ConsumeTrigger(r.trigger)) animator.Play(r.clip);
    for (BoolRule& r : bools_) {
        bool now = animator.GetBool(r.flag);
        // Acts on the change, not the state, so a flag that stays set does not restart its clip at
        // each update.
        if (now != r.last && now == r.value) animator.Play(r.clip);
        r.last = now;
    }
    // Play clears `finished_`, so a clip started by the rules above is not followed on at once.
    // The finished clip's end pose was already sampled in the step before.
    for (const AfterRule& r : afters_)
        if (animator.clipFinished() && animator.IsPlaying(r.clip)) {
            animator.Play(r.next);
            break;
        }
}

// ---- animator ----

namespace {

class FunctionController : public AnimatorControllerOf<FunctionController> {
public:
    explicit FunctionController(std::function<void(Animator&, float)> fn) : fn_(std::move(fn)) {}
    void OnUpdate(Animator& a, float dt) override {
        if (fn_) fn_(a, dt);
    }

private:
    std::function<void(Animator&, float)> fn_;
};

template <class List>
auto FindNamed(List& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}

const std::string kNoClip;
constexpr float kSlack = 1e-5f;

}  // namespace

// The copy shares the immutable clips but gets its own controller, so rule state such as a flag's
// last value is not shared. Playback, event handlers and the listing with the runner are not
// carried over: handlers must be registered again with On.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      speed(other.speed),
      bools_(other.bools_),
      triggers_(other.triggers_),
      clips_(other.clips_),
      controller_(other.controller_ ? other.controller_->Clone() : nullptr) {}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = FindNamed(bools_, name);
    if (it == bools_.end()) {
        bools_.emplace_back(std::string(name), value);
    } else {
        it->second = value;
    }
}

bool Animator::GetBool(std::string_view name) const {
    auto it = FindNamed(bools_, name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
    auto it = FindNamed(triggers_, name);
    if (it == triggers_.end()) {
        triggers_.emplace_back(std::string(name), true);
    } else {
        it->second = true;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    auto it = FindNamed(triggers_, name);
    if (it != triggers_.end()) it->second = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    auto it = FindNamed(triggers_, name);
    return it != triggers_.end() && it->second;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    auto it = FindNamed(triggers_, name);
    if (it == triggers_.end() || !it->second) return false;
    it->second = false;
    return true;
}

void Animator::AddClip(AnimationClip clip) {
    clips_.push_back(std::make_shared<const AnimationClip>(std::move(clip)));
}

bool Animator::HasClip(std::string_view name) const {
    return std::any_of(clips_.begin(), clips_.end(), [&](const auto& c) { return c->name() == name; });
}

void Animator::SetController(std::unique_ptr<AnimatorController> controller) { controller_ = std::move(controller); }

void Animator::SetController(std::function<void(Animator&, float)> onUpdate) {
    controller_ = std::make_unique<FunctionController>(std::move(onUpdate));
}

// An unknown name leaves the current clip running. Playing the clip that already runs restarts it.
// A start of 0.25 in a 2 s clip sets the time to 0.5 s, and events before that do not fire.
bool Animator::Play(std::string_view name, float normalizedTime) {
    auto it = std::find_if(clips_.begin(), clips_.end(), [&](const auto& c) { return c->name() == name; });
    if (it == clips_.end()) {
        ReportOnce("clip:" + std::string(name),
                   [&] { return fmt::format("Animator on '{}': no clip named '{}'", gameObject().name, name); });
        return false;
    }
    clip_ = *it;
    time_ = std::clamp(normalizedTime, 0.0f, 1.0f) * clip_->length();
    // Lets an event exactly at the start time fire in the first span; later spans leave out their
    // lower end.
    fresh_ = true;
    finished_ = false;
    began_ = true;
    // Tells a FireEvents loop further up the call stack that its clip was replaced, even by
    // itself.
    ++serial_;
    return true;
}

// `began_` is left alone, so once the first step has run, a stopped animator stays idle until Play
// is called.
void Animator::Stop() {
    clip_.reset();
    time_ = 0;
    fresh_ = false;
    finished_ = false;
    ++serial_;
}

const std::string& Animator::currentClip() const { return clip_ ? clip_->name() : kNoClip; }

float Animator::normalizedTime() const {
    // A clip without length has no fraction to divide out: it reads 0 until it has finished, then
    // 1.
    if (!clip_ || clip_->length() <= 0) return finished_ ? 1.0f : 0.0f;
    return time_ / clip_->length();
}

void Animator::On(std::string eventName, std::function<void(const AnimationEvent&)> handler) {
    // An empty function is stored as null, and Dispatch then reports the event as having no
    // handler.
    Handler shared = handler ? std::make_shared<const std::function<void(const AnimationEvent&)>>(std::move(handler))
                             : nullptr;
    auto it = FindNamed(handlers_, eventName);
    if (it == handlers_.end()) {
        handlers_.emplace_back(std::move(eventName), std::move(shared));
    } else {
        it->second = std::move(shared);
    }
}

void Animator::On(std::string eventName, std::function<void()> handler) {
    On(std::move(eventName), std::function<void(const AnimationEvent&)>(
                                 [h = std::move(handler)](const AnimationEvent&) {
                                     if (h) h();
                                 }));
}

void Animator::EngineEnable() {
    // A second listing would make the runner step this animator twice a frame. Disabling does not
    // unlist it; Step just returns early.
    if (listed_) return;
    listed_ = true;
    gameObject().world().animators().Add(this);
}

// The message is built only the first time, so a fault that recurs each frame costs one log line
// and no repeated formatting. The prefixes keep a clip and an event of the same name apart.
void Animator::ReportOnce(std::string key, const std::function<std::string()>& message) {
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(std::move(key));
    Log::Error(message());
}

void Animator::Dispatch(const AnimationEvent& e) {
    // A callback takes precedence; the name is not looked up then.
    if (e.callback) {
        e.callback(*this);
        return;
    }
    auto it = FindNamed(handlers_, e.name);
    if (it == handlers_.end() || !it->second) {
        ReportOnce("event:" + e.name, [&] {
            return fmt::format("Animator on '{}': animation event '{}' has no handler", gameObject().name, e.name);
        });
        return;
    }
    const Handler handler = it->second;  // stays alive even if it replaces itself
    (*handler)(e);
}

// Fires the events after `from` up to and including `to`, plus those at `from` when asked. False
// means the animator is gone, disabled or on another clip, so the caller must return without
// touching members. If an event at 0.2 s calls Play, the old clip's event at 0.3 s in the same
// span is dropped.
bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
    Ref<Animator> self(this);
    const uint64_t serial = serial_;
    for (const AnimationEvent& e : clip.events()) {
        if (e.time > to) break;
        if (e.time < from || (e.time == from && !includeFrom)) continue;
        Dispatch(e);
        // Read through the handle: the event may have destroyed this very animator.
        if (!self || serial_ != serial || !isActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::Step(float dt) {
    if (!isActiveAndEnabled()) return;
    Ref<Animator> self(this);
    // A negative speed counts as 0: clips pause but do not run backwards. The controller gets the
    // scaled time too.
    const float d = dt * std::max(speed, 0.0f);
    if (controller_) controller_->OnUpdate(*this, d);
    if (!self || !isActiveAndEnabled()) return;
    // The first clip added is the default, started once. A Play before this point, also from the
    // controller just run, sets `began_` and takes its place.
    if (!began_) {
        began_ = true;
        if (!clip_ && !clips_.empty()) Play(clips_.front()->name());
    }
    if (!clip_) return;

    // Keep the clip alive while its events run, whatever they do to this animator.
    std::shared_ptr<const AnimationClip> clip = clip_;
    const float len = clip->length();
    // A finished clip no longer moves in time but is still sampled below, so it holds its end pose
    // against other writes to those transforms.
    if (!finished_) {
        // Event times are compared with a little slack, the same on both ends of every frame's
        // span, so an event at 0.5 s fires after 30 frames of 1/60 s (0.49999997 s) and still
        // exactly once.
        float from = time_;
        float to = time_ + d;
        bool includeFrom = fresh_;
        fresh_ = false;
        auto lower = [&](float f, bool inclusive) { return inclusive ? f : f + kSlack; };
        // A looping clip of no length is played as a single pass, since wrapping by 0 would make
        // no progress.
        if (!clip->loop() || len <= 0) {
            if (to >= len - kSlack) {
                to = len;
                finished_ = true;
            }
            // Set before the events run, so a handler that reads normalizedTime sees the new time,
            // and a Play inside it is not overwritten afterwards.
            time_ = to;
            if (!FireEvents(*clip, lower(from, includeFrom), std::min(to + kSlack, len), includeFrom)) return;
        } else {
            // A long frame may wrap a looping clip more than once; every pass fires its events.
            for (int pass = 0; pass < 1000; ++pass) {
                // In a clip of 1 s, going from 0.9 by 0.3 takes two passes: the first fires what
                // lies after 0.9 up to 1, the second what lies from 0 to 0.2, with events at 0
                // included again.
                const bool wraps = to >= len - kSlack;
                time_ = wraps ? len : to;
                if (!FireEvents(*clip, lower(from, includeFrom), wraps ? len : to + kSlack, includeFrom)) return;
                if (!wraps) break;
                // Within the slack `to` may be just short of the end, such as 0.999995 of 1, and
                // the difference would be negative.
                to = std::max(to - len, 0.0f);
                from = 0;
                includeFrom = true;
                time_ = to;
            }
            // Reached only when the 1000 passes ran out with time left over; the rest is dropped.
            if (time_ >= len) time_ = 0;
        }
    }
    // The events left this clip in place, or the step would have returned. Sampling comes after
    // them, so handlers still see the previous step's pose.
    if (const std::string* missing = clip_->Sample(transform(), time_))
        ReportOnce("path:" + clip_->name() + "/" + *missing, [&] {
            return fmt::format("Animator on '{}': clip '{}' animates '{}', which is not there", gameObject().name,
                               clip_->name(), *missing);
        });
}

// ---- runner ----

void AnimatorRunner::Add(Animator* animator) { animators_.push_back(Ref<Animator>(animator)); }

void AnimatorRunner::Advance(float dt) {
    // Index loop: an event may switch on an animator seen for the first time, which joins here.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (Animator* a = animators_[i].get()) a->Step(dt);
    // Dead handles go after the loop, so no index shifts while animators are being stepped.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

}  // namespace fl
