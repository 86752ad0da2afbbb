#pragma once
// The world owns every scene object and the engine systems, and runs the frame. One world is
// current at a time.
//
// Frame order (RunFrame), each system called by name:
//   1. physics steps of 0.02 s catching up with game time; per step: pending Starts,
//      FixedUpdate, physics (sync moved transforms, simulate, write back, trigger events)
//   2. input: the services' clock, the script's steps, pointer input, input devices
//   3. work handed over from other threads (MainThread queue)
//   4. pending Starts
//   5. Update
//   6. timed routines resume
//   7. animators, then tweens
//   8. LateUpdate
//   9. render
//  10. end-of-frame waits resume
//  11. deferred destroys, then scene switches
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/time.h"

namespace fl {

// A template: a function that builds an object tree under a fresh root. Copies of it are
// built whole before any Awake or OnEnable of theirs runs.
class Prefab {
public:
    using Builder = std::function<void(GameObject& root)>;
    Prefab() = default;
    Prefab(std::string name, Builder build)
        : impl_(std::make_shared<Impl>(Impl{std::move(name), std::move(build)})) {}
    const std::string& name() const;
    bool valid() const { return impl_ != nullptr; }
    explicit operator bool() const { return valid(); }
    void Build(GameObject& root) const { impl_->build(root); }
    bool operator==(const Prefab& o) const { return impl_ == o.impl_; }

private:
    struct Impl {
        std::string name;
        Builder build;
    };
    std::shared_ptr<Impl> impl_;
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class World;
    int scene_ = 0;
    double started_ = 0;
    float progress_ = 0;
    bool done_ = false;
};

class AnimatorRunner;
class Physics;
class PointerInput;
class TweenRunner;
struct RoutineState;

class World {
public:
    using SceneBuilder = std::function<void(World&)>;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // Moves on whenever any world of the process makes or destroys an object, re-tags one, moves
    // one in the tree or shows or hides one: a search by tag made at an unchanged count would
    // find the same objects, so it can be kept.
    static uint64_t structureVersion() { return structureVersion_; }
    static void NoteStructureChange() { ++structureVersion_; }

    // ---- objects ----
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    // A copy of a live object with every child and field value.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject* go);
    void Destroy(GameObject* go, float delaySeconds);
    void Destroy(Component* c);
    void DestroyImmediate(GameObject* go);
    void DontDestroyOnLoad(GameObject* go);

    // Active objects only, in creation order.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // One search for several tags: out[i] gets the objects tagged tags[i] (out has tags.size()
    // lists, cleared first), each in creation order. It walks only the shown part of the tree, so
    // it costs what is on screen, not the whole level set built into the scene.
    void FindGameObjectsWithTags(std::span<const std::string_view> tags, std::span<std::vector<GameObject*>> out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_)
            if (!o->destroyPending_ && (includeInactive || o->activeInHierarchy_))
                if (T* t = o->GetComponent<T>()) {
                    if constexpr (std::is_base_of_v<Behaviour, T>) {
                        if (!includeInactive && !t->enabled()) continue;
                    }
                    return t;
                }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyPending_ && (includeInactive || o->activeInHierarchy_))
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> RootObjects() const;

    // ---- frame ----
    void RunFrame(float dt);
    // How many shown, enabled behaviours have work every frame or physics step (see
    // Behaviour::HasFrameWork): what a level's objects cost the frame loop besides the engine's
    // systems. A behaviour made this frame counts until its first callbacks have run.
    int BehavioursWithFrameWork() const;
    // Delivers OnApplicationPause to every active behaviour.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    // Advances only the unscaled clock (the app is paused: no frame runs).
    void AdvanceClockWhilePaused(float dt);
    double clock() const { return clock_.unscaledTime; }
    // This world's clocks, as Time reads them while it is current.
    const FrameClock& frameClock() const { return clock_; }
    float maxDeltaTime = 0.1f;
    bool quitRequested = false;

    // ---- engine systems ----
    // Each is made the first time it is asked for, lives as long as the world, and runs by name
    // in its phase of the frame. Asking from inside a frame is fine: a system made in an earlier
    // phase of the frame already runs in its own phase of the same frame.
    Physics& physics();
    AnimatorRunner& animators();
    TweenRunner& tweens();
    PointerInput& pointer();
    // The process-wide input devices commit once per frame in this world's input phase, after
    // pointer input (InputDevices::BeginFrame). Asking twice is harmless.
    void AttachInputDevices() { inputDevices_ = true; }
    // Audio and haptics have no per-frame work: a silent voice knows from the game time whether
    // it still plays, and a pulse is one call.

    // ---- slots for what the app adds ----
    // Called in place in their phases; set them while setting the world up, never from inside
    // one of them.
    //   servicesClock  input phase, first: tells the services' thread how far the clock is, so
    //                  work asked for later in the frame joins the next frame's batch
    //   scriptSteps    input phase, second: what a script feeds (drags, back key, clicks) is
    //                  seen by pointer input and the input devices in the same frame
    //   renderer       render phase: draws the frame
    void SetServicesClock(std::function<void()> publish);
    void SetScriptSteps(std::function<void()> fire);
    void SetRenderer(std::function<void()> draw);
    // Draws without running a frame (the window while an ad card pauses the app).
    void Render();

    // ---- scenes ----
    void RegisterScene(int buildIndex, SceneBuilder builder);
    bool HasScene(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    // Replaces the active scene at the end of this frame.
    void LoadScene(int buildIndex);
    // Progress rises to 0.9 over asyncLoadSeconds of unscaled time and holds there until
    // allowSceneActivation; the switch happens at the end of the first frame that finds both.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    int activeScene() const { return activeScene_; }
    float asyncLoadSeconds = 0.5f;

    // ---- routines ----
    RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Behaviour* owner);
    bool RoutineRunning(uint64_t id) const;
    size_t routineCount() const;
    // Routine records held, finished ones not yet compacted away included.
    size_t routineSlots() const { return routines_.size(); }
    // Behaviours the frame loop knows of (shown or not).
    size_t behaviourCount() const { return behaviours_.size() + addedBehaviours_.size(); }
    // Engine systems made so far, or null: read-only looks for long-run reports, which must not
    // make a system just by asking.
    const Physics* physicsIfMade() const { return physics_.get(); }
    const TweenRunner* tweensIfMade() const { return tweens_.get(); }
    const AnimatorRunner* animatorsIfMade() const { return animators_.get(); }

private:
    friend class Time;  // sets the time scale
    // Objects, transforms and behaviours report their changes through these.
    friend class Behaviour;
    friend class GameObject;
    friend class Transform;
    void OnComponentAdded(Component* c);
    void SetActive(GameObject* go, bool active);
    void SetBehaviourEnabled(Behaviour* b, bool on);
    void Reparent(GameObject* go, GameObject* newParent);
    uint64_t NextSeq() { return ++seq_; }

    void Activate(GameObject* root);  // after a build: Awake + OnEnable, parent before children
    void RefreshTree(GameObject* go, bool parentActive, std::vector<GameObject*>& changed);
    void EnableCallbacks(GameObject* go);
    void ActivateComponent(Component* c, GameObject* go);
    void DeactivateComponent(Component* c);
    GameObject* InstantiatePrefab(const Prefab& prefab, Transform* parent, const Vec3* position, const Quat* rotation);
    GameObject* InstantiateCopy(const GameObject& original, Transform* parent, const Vec3* position,
                                const Quat* rotation);
    GameObject* FinishCopy(GameObject* root, const Vec3* position, const Quat* rotation);
    void DisableCallbacks(GameObject* go);
    void RunPendingStarts();
    void MergeBehaviours();
    void SetCallbacksOn(Behaviour* b, bool on);
    static inline uint64_t structureVersion_ = 0;
    static bool RunsBefore(const Behaviour* a, const Behaviour* b);
    template <class Pred>
    void EraseRunningIf(Pred dead);
    template <class Call>
    void WalkRunning(Call call);
    void ResumeRoutines(bool endOfFrame);
    void Resume(RoutineState& r);
    void FinishRoutine(RoutineState& r);
    void CompactRoutines();
    void FlushDestroys();
    void DestroyNow(GameObject* go);
    void CompactObjects();
    void SwitchScenes();
    void DoSwitch(int index);
    GameObject* CloneTree(const GameObject& src, Transform* parent);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Behaviour*> behaviours_;  // sorted by (order, seq)
    // The behaviours of behaviours_ whose callbacks are on, in the same order: what the frame's
    // phases walk. The gameplay scene keeps the levels it has shown, all but one hidden (it held
    // every level of the set once), and walking every behaviour to pass over the hidden ones was
    // a third of a sim run.
    std::vector<Behaviour*> running_;
    // Where a phase's walk of running_ is, so a behaviour switched on or off during the walk moves
    // it along and nothing is called twice or passed over.
    ptrdiff_t runCursor_ = 0;
    bool walking_ = false;
    std::vector<Behaviour*> addedBehaviours_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<ObjectId> pendingComponentDestroy_;
    bool anyDead_ = false;
    std::vector<std::pair<double, ObjectId>> delayedDestroy_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    RoutineState* currentRoutine_ = nullptr;
    uint64_t nextRoutineId_ = 1;
    std::map<int, SceneBuilder> scenes_;
    int activeScene_ = 0;
    int pendingScene_ = -1;
    std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
    int buildDepth_ = 0;  // while building a copy, Awake/OnEnable wait for the whole tree
    bool paused_ = false;
    bool inSlot_ = false;  // an app slot is running
    double time_ = 0, fixedTime_ = 0;
    FrameClock clock_;
    uint64_t seq_ = 0;
    World* previous_ = nullptr;

    // Engine systems, in frame order.
    std::unique_ptr<Physics> physics_;
    std::function<void()> servicesClock_;
    std::function<void()> scriptSteps_;
    std::unique_ptr<PointerInput> pointer_;
    bool inputDevices_ = false;
    std::unique_ptr<AnimatorRunner> animators_;
    std::shared_ptr<TweenRunner> tweens_;  // tween handles hold it weakly
    std::function<void()> renderer_;
};

// Shorthands that act on the current world.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);
void Destroy(GameObject* go);
void Destroy(GameObject* go, float delaySeconds);
void Destroy(Component* c);
void DontDestroyOnLoad(GameObject* go);
template <class T>
T* FindObjectOfType(bool includeInactive = false) { return World::Current().FindObjectOfType<T>(includeInactive); }
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) { return World::Current().FindObjectsOfType<T>(includeInactive); }

class SceneManager {
public:
    static void LoadScene(int buildIndex) { World::Current().LoadScene(buildIndex); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) { return World::Current().LoadSceneAsync(buildIndex); }
    static int GetActiveSceneBuildIndex() { return World::Current().activeScene(); }
};

}  // namespace fl
