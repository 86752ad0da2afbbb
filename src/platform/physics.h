#pragma once
// Box colliders, rigid bodies and trigger events.
//
// What you can do:
//   BoxCollider   centre, size, isTrigger, SetEnabled, world bounds
//   Rigidbody     isKinematic, useGravity, velocity, AddForce / AddImpulse (mass 1)
//   Physics       the per-world service behind them: world.physics().gravity
//
// Each physics step (the world's 0.02 s step, after every FixedUpdate):
//   1. sync: transforms moved by code and changed fields reach the bodies (a dynamic body keeps
//      its velocity when code moves it), then queued velocities and impulses
//   2. simulate one step
//   3. dynamic bodies write their pose back to their transforms
//   4. trigger events: OnTriggerEnter / OnTriggerExit on every enabled behaviour of both objects
//
// A pair makes events when at least one collider is a trigger and at least one of the two
// objects has a Rigidbody (kinematic or not). Enter fires on the first step the boxes touch,
// exit on the first step they no longer do. Disabling a collider, hiding or destroying its object
// drops its pairs without an exit; if it comes back still touching, that is a fresh enter.
// Events go out in the order of the colliders' creation (lower first, then the other collider),
// whatever order Bullet finds the pairs in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/physics_backend.h"

namespace fl {

class Physics;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half the size

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool Contains(const Vec3& p) const;
    // Faces in contact count.
    bool Intersects(const Bounds& other) const;
};

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    Collider& operator=(const Collider&) = delete;
    ~Collider() override;

    // A trigger reports contacts and pushes nothing.
    bool isTrigger = false;

    // Off: no events, no contacts, and every pair it was in is forgotten without an exit. A
    // dynamic body on the object keeps moving.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // The world box that holds the collider now, following the transform (scale included).
    virtual Bounds bounds() const = 0;
    // The Rigidbody on the same object, if any.
    Rigidbody* attachedRigidbody() const;

private:
    friend class Physics;
    friend class BoxCollider;
    Physics* physics_ = nullptr;  // set while the collider is in a physics world
    uint32_t entry_ = 0;          // its slot in that world's list
    uint32_t epoch_ = 0;          // moves on whenever its pairs are dropped silently
    uint32_t order_ = 0;          // creation order, for the event order
    bool enabled_ = true;
};

class BoxCollider : public Collider {
public:
    // The box in the object's local space.
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    Bounds bounds() const override;

protected:
    void EngineEnable() override;
    void EngineDisable() override;
    void EngineDestroy() override;
};

enum class ForceMode {
    Force,           // a push applied over the next step (times the step time)
    Acceleration,    // the same: mass is 1
    Impulse,         // an instant change of momentum
    VelocityChange,  // the same: mass is 1
};

// Makes the first box collider of its object a moving body. Kinematic bodies follow their
// transforms; dynamic ones fall and are pushed, and write their pose to the transform after each
// step. Code may still move a dynamic body through its transform (a jumping donut keeps
// following the chain in x and z): the move reaches the body before the next step, velocity kept.
// Further box colliders on the object follow the transform like kinematic ones.
class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    Rigidbody& operator=(const Rigidbody&) = delete;
    ~Rigidbody() override;

    bool isKinematic = false;
    bool useGravity = true;
    float mass() const { return 1.0f; }

    // Reads what the last step left (or what SetVelocity queued). Kinematic bodies report the
    // velocity of their last move.
    Vec3 velocity() const;
    // Takes effect at the next step; ignored while kinematic.
    void SetVelocity(const Vec3& v);
    // Queued for the next step; ignored while kinematic (as a switch to dynamic in the same step
    // happens first, "become dynamic, then jump" works).
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddImpulse(const Vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }

protected:
    void EngineEnable() override;
    void EngineDisable() override;
    void EngineDestroy() override;

private:
    friend class Physics;
    Physics* physics_ = nullptr;
    uint32_t bodyIndex_ = 0;         // its slot in that world's list
    BoxCollider* driver_ = nullptr;  // the collider whose body moves the object
    Vec3 pendingDeltaV_{0, 0, 0};
    Vec3 pendingVelocity_{0, 0, 0};
    bool hasPendingVelocity_ = false;
};

// The physics of one World (World::physics()): made on first use, it lives exactly as long as
// that world, which runs its step after every FixedUpdate.
class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Picked up at the start of each step.
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // One physics step of `dt` seconds (the world's frame calls this).
    void Step(float dt);

    // Colliders currently in this world (shown objects, enabled or not).
    size_t colliderCount() const { return entries_.size(); }

    // The world tells us when an object is marked for destruction at the end of the frame: from
    // then on its colliders get no events.
    void DestroyRequested(const GameObject& go);
    // ... and whenever a component is added anywhere, since it may take trigger events.
    void ComponentAdded() { ++componentsAdded_; }

private:
    friend class BoxCollider;
    friend class Collider;
    friend class Rigidbody;

    struct Entry {
        BoxCollider* collider = nullptr;
        Rigidbody* body = nullptr;  // the Rigidbody on the collider's object, if any
        BodyId id;
        // What the backend was last given.
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        Vec3 center{0, 0, 0};
        Vec3 size{1, 1, 1};
        bool isTrigger = false;
        bool hasBody = false;
        bool kinematic = false;
        bool useGravity = true;
    };

    // What the trigger dispatch reads about one collider, kept by its backend slot so an event
    // goes from its body ids straight to the receivers, without walking the object table, the
    // object and its component list, or casting each component, per event. Made when the
    // collider registers; the enabled bit and epoch follow SetEnabled, the destroy-pending bit
    // follows World::Destroy, and the receivers are listed again whenever the object's
    // components may have changed (a component was added anywhere, or the object table's epoch
    // moved, which it does whenever a component is marked destroyed or anything is freed). While
    // the collider is registered its object is alive, so the raw pointers hold for exactly as
    // long as `id` matches the event's body.
    struct Receiver {
        Behaviour* behaviour;
        uint32_t component;  // its index in the object's component list
    };
    struct DispatchRecord {
        BodyId id;           // null while the slot holds no collider of ours
        uint32_t epoch = 0;  // the collider's epoch_
        // The receivers as of (table epoch, components added); stale once either moves.
        uint32_t componentsAdded = UINT32_MAX;
        uint64_t tableEpoch = 0;
        Collider* collider = nullptr;
        GameObject* object = nullptr;
        // Most objects have one receiver, so the first is kept in the record itself and an event
        // to it reads no list at all.
        Receiver first{nullptr, 0};
        uint32_t receiverCount = 0;
        std::vector<Receiver> more;  // the receivers after the first
        const Receiver& ReceiverAt(size_t k) const { return k == 0 ? first : more[k - 1]; }
        bool enabled = true;
        bool destroyPending = false;  // the object's
    };

    // One event as the backend reported it, in delivery order. Handlers may destroy, disable or
    // create colliders, so each side is checked against its record before every call.
    struct Pending {
        BodyId a, b;
        uint32_t epochA, epochB;
        bool enter;
    };

    void Register(BoxCollider* c);
    void Unregister(Collider* c);
    void AttachBody(Rigidbody* rb);
    void DetachBody(Rigidbody* rb);
    void ColliderEnabledChanged(Collider* c);
    Vec3 VelocityOf(const Rigidbody* rb) const;
    void PickDriver(Rigidbody* rb, const Collider* leaving);
    std::optional<RigidBodyDesc> DescFor(const Entry& e) const;

    void Sync();
    void WriteBack();
    void CollectEvents();
    void Dispatch();
    bool Live(const Pending& p) const;
    void Deliver(const Pending& p, bool toA);
    void ListReceivers(DispatchRecord& r);

    PhysicsBackend backend_;
    std::vector<Entry> entries_;
    std::vector<Rigidbody*> bodies_;  // attached rigid bodies, so a dying service can let go of them
    std::vector<DispatchRecord> records_;  // by backend slot index
    uint32_t componentsAdded_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace fl
