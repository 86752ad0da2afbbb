#pragma once
// The physics world behind BoxCollider and Rigidbody: box colliders and rigid bodies addressed by
// small generation-checked ids, so the scene graph can hold them without pointers into the
// backend. The component adapter owns the mapping between objects and BodyIds; nothing here
// knows about objects or transforms.
//
// Per fixed step the adapter calls SetPose for every body whose transform code moved, then
// Step(dt), then reads GetPose back for dynamic bodies and dispatches Events().
//
// Rules the game relies on:
// - A pair of colliders touches when their boxes overlap (faces in contact count). It makes
//   trigger events when at least one of the two is a trigger and at least one has a rigid body
//   (kinematic or dynamic). Two static colliders never make events, moved or not.
// - Enter and exit are the difference between this step's touching pairs and the last step's.
// - Disabling or removing a collider drops its pairs silently: no exit now, and a fresh enter if
//   it comes back while still overlapping.
// - Triggers never push anything. Dynamic non-trigger bodies collide with every other non-trigger
//   collider (the floor, moving gates, kinematic bodies, other dynamic bodies).
// - Gravity starts at (0, -9.81, 0); rigid bodies have mass 1, so an impulse adds straight to
//   velocity.
// - Same calls in the same order give the same results, bit for bit.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fl {

// Handle to a body. The default value is the null id; an id reads as invalid once its body is
// removed (the slot's generation moves on).
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never handed out

    bool IsNull() const { return generation == 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

struct RigidBodyDesc {
    bool kinematic = false;
    bool useGravity = true;
};

struct ColliderDesc {
    // World pose and lossy scale of the owning object.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    // The box in the object's local space (scaled by `scale`, like everything local).
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool isTrigger = false;
    bool enabled = true;
    // Without a rigid body the collider is static: it never moves by itself, but SetPose still
    // moves it (gates that slide open are static colliders whose transform code moves).
    std::optional<RigidBodyDesc> rigidBody;
    uint64_t userData = 0;
    // Where the body's events go in the order of Events(): 0 takes the next number of this
    // backend's own creation count. Callers either give every body its order or none, so two
    // bodies never share one.
    uint32_t order = 0;
};

struct BodyPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct TriggerEvent {
    enum class Kind : uint8_t { Enter, Exit };
    Kind kind = Kind::Enter;
    // `a` is the body of lower order (created first, unless the descriptions gave orders), `b`
    // the other one.
    BodyId a;
    BodyId b;
};

class PhysicsBackend {
public:
    PhysicsBackend();
    ~PhysicsBackend();
    PhysicsBackend(const PhysicsBackend&) = delete;
    PhysicsBackend& operator=(const PhysicsBackend&) = delete;

    BodyId AddCollider(const ColliderDesc& desc);
    // Drops the body and its pairs without exit events; the id becomes invalid.
    void Remove(BodyId id);
    bool IsValid(BodyId id) const;
    uint64_t UserData(BodyId id) const;

    // Where the object is now. A dynamic body keeps its velocity; a kinematic body's velocity is
    // derived from the move at the next step, as kinematic bodies push dynamic ones.
    void SetPose(BodyId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale);
    // The object's pose (not the box centre's). For dynamic bodies this is where the last step
    // left them; for the others it is what SetPose or AddCollider gave.
    BodyPose GetPose(BodyId id) const;

    // The collider's enabled flag. Off drops its pairs without exit events; a dynamic body keeps
    // falling without colliding with anything. (An inactive object is a Remove: its body leaves
    // the world altogether, and a new AddCollider brings it back.)
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    void SetSize(BodyId id, glm::vec3 size);
    void SetCenter(BodyId id, glm::vec3 center);
    void SetIsTrigger(BodyId id, bool isTrigger);

    // Adds, changes or (with nullopt) takes away the rigid body part, as when a Rigidbody
    // component is added to or destroyed on a live object. Velocity starts at zero.
    void SetRigidBody(BodyId id, std::optional<RigidBodyDesc> body);
    bool HasRigidBody(BodyId id) const;
    // These two need a rigid body part.
    void SetKinematic(BodyId id, bool kinematic);
    void SetUseGravity(BodyId id, bool useGravity);

    // Linear velocity; zero for static colliders. Setting it on a kinematic body has no effect
    // (its velocity follows its moves).
    glm::vec3 GetVelocity(BodyId id) const;
    void SetVelocity(BodyId id, glm::vec3 velocity);
    // Mass is 1, so this is velocity += impulse. Dynamic bodies only.
    void AddImpulse(BodyId id, glm::vec3 impulse);

    // Acts on every body that uses gravity, sleeping ones included.
    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // One step of exactly `dt` seconds, then the trigger pairs of the result.
    void Step(float dt);
    // Enter and exit events of the last Step, ordered by (order of a, order of b). A pair whose
    // membership in the touching set changed appears once.
    const std::vector<TriggerEvent>& Events() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fl
