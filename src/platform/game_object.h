#pragma once
// Scene objects, their transforms, components and behaviours.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace fl {

class GameObject;
class World;
class Collider;
class Component;

// An object's tag: a text that reads and compares as a string. Writing one tells the world that
// its objects have changed (World::structureVersion), so a search by tag made since can be kept.
class TagName {
public:
    TagName(const char* text) : text_(text) {}
    TagName(const TagName&) = default;
    TagName& operator=(const TagName& other) { return *this = std::string_view(other.text_); }
    TagName& operator=(std::string_view text);
    TagName& operator=(const std::string& text) { return *this = std::string_view(text); }
    TagName& operator=(const char* text) { return *this = std::string_view(text); }

    const std::string& str() const { return text_; }
    operator const std::string&() const { return text_; }
    operator std::string_view() const { return text_; }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }
    const char* c_str() const { return text_.c_str(); }
    char operator[](size_t i) const { return text_[i]; }

    friend bool operator==(const TagName& a, std::string_view b) { return a.text_ == b; }
    friend bool operator==(const TagName& a, const char* b) { return a.text_ == b; }
    friend bool operator==(const TagName& a, const std::string& b) { return a.text_ == b; }
    friend bool operator==(const TagName& a, const TagName& b) { return a.text_ == b.text_; }

private:
    std::string text_;
};

// Build index of the set of objects that survive scene loads.
inline constexpr int kDontDestroyScene = -1;

class Transform {
public:
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};

    GameObject& gameObject() const { return *owner_; }

    Vec3 position() const;
    void SetPosition(const Vec3& p);
    Quat rotation() const;
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(EulerToQuat(e)); }
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { localRotation = EulerToQuat(e); }
    // Scale in world space, ignoring any skew of rotated parents.
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    // The world matrix is kept from one call to the next and worked out again only when this
    // transform's local pose, its parent or an ancestor's pose has changed since (see WorldMatrix).
    Mat4 localToWorldMatrix() const { return WorldMatrix(); }
    // Translation, rotation and scale of the local pose as one matrix.
    Mat4 localMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }

    void Translate(const Vec3& delta) { SetPosition(position() + delta); }  // world space
    void Rotate(const Vec3& eulerDegrees) { localRotation = localRotation * EulerToQuat(eulerDegrees); }
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);

    Transform* parent() const;
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* GetChild(int index) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A direct child by name (paths "a/b" go down several levels), or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    // Asks the processor to start loading the local pose and the parent, which is all a read or
    // write of the pose under a known parent touches (ParentSpace). A loop over many objects calls
    // it a few objects ahead, so their cache misses overlap; a hint for a stale address is
    // harmless, it only fetches a line.
    void PrefetchPose() const {
        const char* p = reinterpret_cast<const char*>(this);
        __builtin_prefetch(p, 1);
        __builtin_prefetch(p + kPoseBytes - 1, 1);
    }

private:
    friend class GameObject;
    friend class World;
    static constexpr std::size_t kPoseBytes = 2 * sizeof(Vec3) + sizeof(Quat) + sizeof(GameObject*);

    // The world matrix as of the last call. It holds while the local pose equals the one it was
    // built from and the parent still has the build it was made against; that is checked up the
    // chain at every call, so no way of changing a pose (a field written directly, a re-parent, a
    // tween, the animator, physics) can leave it stale. Main thread only, like the object table.
    const Mat4& WorldMatrix() const;

    // The parent right after the pose: a step that moves objects under a parent reads just
    // these, and in a GameObject they share its first cache line.
    GameObject* parent_ = nullptr;
    GameObject* owner_ = nullptr;
    std::vector<GameObject*> children_;

    struct WorldCache {
        // Process-wide build number of `matrix`, 0 before the first; builds never share one.
        uint64_t build = 0;
        uint64_t parentBuild = 0;  // the parent's build `matrix` was made from (0: no parent)
        Vec3 position{0.0f};       // the local pose `matrix` was made from
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
        Mat4 matrix{1.0f};
    };
    mutable WorldCache world_;
};

class Component : public Object {
public:
    virtual ~Component() = default;
    GameObject& gameObject() const { return *go_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // Destroy was called on it (it is freed at the end of the frame); engine systems skip it.
    bool destroyed() const { return destroyed_; }

    // `c` as a T (a T itself or a type derived from it), or null: what dynamic_cast answers,
    // worked out once per pair of concrete type and T and then read from a table. GetComponent
    // asks it of every component it passes, and the engine of every component it enables,
    // disables or destroys; a dynamic_cast there (a walk of the type's bases with a string
    // compare of their names) was an eighth of a sim run.
    template <class T>
    static T* As(Component* c);

protected:
    friend class World;
    friend class GameObject;
    // Engine-side hooks (physics, rendering registries); game code uses the Behaviour callbacks.
    virtual void EngineEnable() {}
    virtual void EngineDisable() {}
    virtual void EngineDestroy() {}
    // Whether this component counts as switched on (behaviours and colliders can be switched off).
    virtual bool SelfEnabled() const { return true; }

private:
    GameObject* go_ = nullptr;
    bool engineEnabled_ = false;
    bool destroyed_ = false;
    uint32_t typeId_ = 0;  // the concrete type's ComponentTypeId, 0 when not known
    std::unique_ptr<Component> (*cloner_)(const Component&) = nullptr;
};

// A small number for each concrete component type, given when the first one is added (1 on;
// 0 means not known), so a type's answers can be kept in a table indexed by it.
uint32_t NextComponentTypeId();
inline constexpr uint32_t kMaxComponentTypes = 1024;
template <class T>
uint32_t ComponentTypeId() {
    static const uint32_t id = NextComponentTypeId();
    return id;
}

class Behaviour : public Component {
public:
    // Switching a behaviour off calls OnDisable and stops its per-frame callbacks; its routines
    // go on (only hiding or destroying the object ends them).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty callbacks note that the type has none of its own, so the world skips the
    // behaviour in that phase from then on and does not count it as having frame work.
    virtual void Update() { noCallback_ |= kNoUpdate; }
    virtual void FixedUpdate() { noCallback_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { noCallback_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Behaviours run in creation order within a phase; a type that must run earlier or later
    // returns another value here (lower runs first).
    virtual int ExecutionOrder() const { return 0; }
    // Whether the world has work for this behaviour every frame or physics step: true until
    // its callbacks have run once and shown that its type has none of Update, FixedUpdate and
    // LateUpdate of its own, and false while it says it is idle. A behaviour that something else
    // advances every frame (an animator) says so here.
    virtual bool HasFrameWork() const { return !frameIdle_ && noCallback_ != kNoCallbacks; }

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    // Calls `fn` after `seconds` of game time, as a routine of this behaviour.
    RoutineHandle Invoke(std::function<void()> fn, float seconds);

protected:
    bool SelfEnabled() const override { return enabled_; }
    // An idle behaviour has nothing to do per frame until it says otherwise (a particle system
    // with nothing playing): the world skips its callbacks meanwhile.
    void SetFrameWorkIdle(bool idle) { frameIdle_ = idle; }

private:
    friend class World;
    friend class GameObject;
    static constexpr uint8_t kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4, kNoCallbacks = 7;
    uint8_t noCallback_ = 0;
    bool frameIdle_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool callbacksOn_ = false;   // OnEnable delivered and OnDisable not yet
    bool merged_ = false;  // in the world's ordered list (then listed as running while on)
    bool pendingStart_ = false;
    int order_ = 0;
    uint64_t seq_ = 0;
};

// Objects come from a pool of cache-line-aligned cells, so objects made one after another sit
// next to each other instead of among their names, components and child lists, and the
// transform's pose and parent sit in the object's first line.
class alignas(64) GameObject : public Object {
    Transform transform_;

public:
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, std::align_val_t) noexcept;

    std::string name;
    TagName tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Showing marks the whole subtree active first, then calls OnEnable parent before children.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    int scene() const;
    World& world() const { return *world_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object first, then its children depth-first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    bool destroyPending() const { return destroyPending_; }

    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    explicit GameObject(World* w) : world_(w) { transform_.owner_ = this; }
    void AttachComponent(std::unique_ptr<Component> c);

    World* world_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool dead_ = false;
    int scene_ = 0;
    uint64_t seq_ = 0;
};

// ---- template definitions ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    c->typeId_ = ComponentTypeId<T>();  // a copy made by the cloner copies it along
    if constexpr (std::is_copy_constructible_v<T>) {
        c->cloner_ = [](const Component& src) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(src));
        };
    }
    AttachComponent(std::move(c));
    return raw;
}

template <class T>
T* Component::As(Component* c) {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(c);  // an interface beside Component: rare, and off the hot path
    } else {
        // Per T: for each concrete type id, 0 not asked yet, 1 not a T, 2 a T. Atomics only so a
        // test thread's look-up is no data race; relaxed loads are plain loads.
        static constinit std::atomic<uint8_t> isA[kMaxComponentTypes] = {};
        const uint32_t id = c->typeId_;
        if (id == 0 || id >= kMaxComponentTypes) return dynamic_cast<T*>(c);
        uint8_t known = isA[id].load(std::memory_order_relaxed);
        if (known == 0) {
            known = dynamic_cast<T*>(c) ? 2 : 1;
            isA[id].store(known, std::memory_order_relaxed);
        }
        return known == 2 ? static_cast<T*>(c) : nullptr;
    }
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (T* t = Component::As<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (T* t = Component::As<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : transform_.children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* child : transform_.children_)
        for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent_)
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return go_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const { return go_->GetComponentInChildren<T>(includeInactive); }
template <class T>
T* Component::GetComponentInParent() const { return go_->GetComponentInParent<T>(); }

}  // namespace fl
