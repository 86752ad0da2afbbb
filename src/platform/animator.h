#pragma once
// Animators: bool flags, triggers, keyframed clips and animation events.
//
// Our clips are small and written in code. Content gives each animated thing its clips and a
// controller that decides which clip plays from the flags and triggers the game sets:
//
//   auto* anim = unicorn->AddComponent<Animator>();
//   anim->AddClip(AnimationClip("Idle"));
//   anim->AddClip(AnimationClip("Blow")
//       .Rotation("Rod", {{0, {0, 0, 0}}, {0.4f, {0, 0, -80}}})
//       .Event(0.4f, "UnicornHitEvent")
//       .Event(1.0f, "AnimCompletetEvent"));
//   anim->SetController(ClipRules().OnBool("Hit", true, "Blow"));
//   // the game, once: anim->On("UnicornHitEvent", [this] { UnicornHitEvent(); });
//
// Animators advance once per frame in the world's animation phase (after the timed routines,
// before the tweens and LateUpdate), on game time times `speed`. Each frame: the controller looks at the
// flags, then the playing clip moves on, its events whose time it passes fire in time order, and
// the clip poses the objects it animates (a clip that has ended keeps holding its last pose). A
// switched-off animator (SetEnabled(false)) or one on a hidden object is frozen: no time passes,
// no event fires, nothing is posed, so code and tweens may move its objects meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ease.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class Animator;

struct Vec3Key {
    float time;
    Vec3 value;
};

struct FloatKeyframe {
    float time;
    float value;
};

struct AnimationEvent {
    float time = 0;
    // Handed to the handler of this name registered on the animator (Animator::On).
    std::string name;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
    // When set, called instead of a named handler.
    std::function<void(Animator&)> callback;
};

class AnimationClip {
public:
    AnimationClip() = default;
    explicit AnimationClip(std::string name, bool loop = false) : name_(std::move(name)), loop_(loop) {}

    // Tracks on the object at `path` below the animator's object ("" is the object itself,
    // "a/b" goes down two levels). Keys are local values; between keys the value follows `ease`.
    AnimationClip& Position(std::string path, std::vector<Vec3Key> keys, Ease ease = Ease::Linear);
    // Euler degrees, blended angle by angle: keys 0 and 360 make a whole turn.
    AnimationClip& Rotation(std::string path, std::vector<Vec3Key> keys, Ease ease = Ease::Linear);
    AnimationClip& Scale(std::string path, std::vector<Vec3Key> keys, Ease ease = Ease::Linear);
    // Anything else (an anchored x, a blend-shape weight): the sampled value goes to `apply`.
    AnimationClip& Float(std::string path, std::vector<FloatKeyframe> keys,
                         std::function<void(GameObject&, float)> apply, Ease ease = Ease::Linear);

    AnimationClip& Event(float time, std::string name, int intParameter = 0);
    AnimationClip& Event(float time, std::function<void(Animator&)> callback);
    AnimationClip& Event(AnimationEvent event);

    // The length is the last key or event unless set longer.
    AnimationClip& SetLength(float seconds);
    AnimationClip& SetLoop(bool loop = true);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    // In time order.
    const std::vector<AnimationEvent>& events() const { return events_; }

    // Poses the animated objects under `root` as they are at `time`. Returns the path of a track
    // whose object is missing, or null when every one was found.
    const std::string* Sample(Transform& root, float time) const;

private:
    enum class Property : uint8_t { Position, Rotation, Scale, Float };
    struct Track {
        std::string path;
        Property property;
        Ease ease;
        std::vector<Vec3Key> keys;  // Float tracks keep their value in x
        std::function<void(GameObject&, float)> apply;
    };
    AnimationClip& AddTrack(Track track);
    static Vec3 Evaluate(const Track& track, float time);

    std::string name_;
    bool loop_ = false;
    float length_ = 0;
    std::vector<Track> tracks_;
    std::vector<AnimationEvent> events_;
};

// Decides which clip an animator plays. Each animated thing gets a small one from content.
class AnimatorController {
public:
    virtual ~AnimatorController() = default;
    // Called every frame the animator runs, before its clip moves on; `dt` is already scaled by
    // the animator's speed.
    virtual void OnUpdate(Animator& animator, float dt) = 0;
    // A copy of the object gets its own controller.
    virtual std::unique_ptr<AnimatorController> Clone() const = 0;
};

// Base for controllers that copy like plain values.
template <class Derived>
class AnimatorControllerOf : public AnimatorController {
public:
    std::unique_ptr<AnimatorController> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// A ready-made controller for the usual cases: a trigger or a flag change starts a clip, and a
// clip that ends hands over to the next.
class ClipRules : public AnimatorControllerOf<ClipRules> {
public:
    ClipRules& OnTrigger(std::string trigger, std::string clip);
    // Plays `clip` whenever the flag turns to `value` (flags start false, so a rule for true also
    // fires when the flag is already set on the first frame).
    ClipRules& OnBool(std::string flag, bool value, std::string clip);
    ClipRules& After(std::string clip, std::string next);
    void OnUpdate(Animator& animator, float dt) override;

private:
    struct TriggerRule {
        std::string trigger, clip;
    };
    struct BoolRule {
        std::string flag;
        bool value;
        std::string clip;
        bool last = false;
    };
    struct AfterRule {
        std::string clip, next;
    };
    std::vector<TriggerRule> triggers_;
    std::vector<BoolRule> bools_;
    std::vector<AfterRule> afters_;
};

class Animator : public Behaviour {
public:
    // The world's animation phase steps every shown, enabled animator each frame.
    bool HasFrameWork() const override { return true; }
    Animator() = default;
    // A copy takes the clips, flags, speed and a copy of the controller, and starts from the
    // default clip again. Event handlers stay behind: they belong to the original's behaviours,
    // and the copy's behaviours register their own.
    Animator(const Animator& other);
    Animator& operator=(const Animator&) = delete;

    // Multiplies the time step; below 0 counts as 0.
    float speed = 1;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    // For controllers: whether the trigger was set, clearing it.
    bool ConsumeTrigger(std::string_view name);

    // The first clip added is the default, played on the first frame unless another was.
    void AddClip(AnimationClip clip);
    bool HasClip(std::string_view name) const;
    void SetController(std::unique_ptr<AnimatorController> controller);
    template <class C, class = std::enable_if_t<std::is_base_of_v<AnimatorController, C>>>
    void SetController(C controller) { SetController(std::make_unique<C>(std::move(controller))); }
    // A controller written as a plain function.
    void SetController(std::function<void(Animator&, float)> onUpdate);
    AnimatorController* controller() const { return controller_.get(); }

    // Starts `clip` from `normalizedTime` (0 = its start, 1 = its end); false when there is no clip
    // of that name (logged once).
    bool Play(std::string_view clip, float normalizedTime = 0);
    void Stop();
    // "" when nothing plays.
    const std::string& currentClip() const;
    bool IsPlaying(std::string_view clip) const { return currentClip() == clip; }
    float clipTime() const { return time_; }
    float normalizedTime() const;
    // The current clip does not loop and has reached its end.
    bool clipFinished() const { return finished_; }

    // The handler for animation events of this name (replaces an earlier one).
    void On(std::string eventName, std::function<void(const AnimationEvent&)> handler);
    void On(std::string eventName, std::function<void()> handler);

protected:
    void EngineEnable() override;

private:
    friend class AnimatorRunner;
    void Step(float dt);
    // False when an event stopped the walk (the clip changed, the animator was switched off or
    // destroyed).
    bool FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    void Dispatch(const AnimationEvent& e);
    // Logs a content mistake the first time it shows; `message` is only built then.
    void ReportOnce(std::string key, const std::function<std::string()>& message);

    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<std::pair<std::string, bool>> triggers_;
    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::unique_ptr<AnimatorController> controller_;
    // Shared, so an event holds its handler through the call without copying the function (the
    // handler may replace itself or others while it runs).
    using Handler = std::shared_ptr<const std::function<void(const AnimationEvent&)>>;
    std::vector<std::pair<std::string, Handler>> handlers_;
    std::shared_ptr<const AnimationClip> clip_;
    float time_ = 0;
    bool fresh_ = false;     // the clip just started: an event at its start time still fires
    bool finished_ = false;
    bool began_ = false;     // the default clip has had its chance
    bool listed_ = false;    // known to the world's animator runner
    uint64_t serial_ = 0;    // bumped by every Play and Stop
    std::vector<std::string> reported_;
};

// Advances the animators of one world (World::animators()), in the order they were first
// switched on. Destroyed ones drop out; switched-off or hidden ones stay listed and frozen.
class AnimatorRunner {
public:
    void Add(Animator* animator);
    void Advance(float dt);
    // Animators on the runner's list now (gone ones leave it at the next advance).
    size_t count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace fl
