// PhysicsBackend on Bullet.
//
// Bullet does the simulation and the contacts of dynamic bodies. The broadphase is ours
// (SweepBroadphase: one sorted array swept each step, which stays linear in the number of bodies
// where Bullet's tree falls out of the cache). Trigger pairs are ours too: after each step we ask
// the broadphase for the candidates that can make trigger events, decide touching with an exact
// box-box separating-axis test, and diff the sorted result against the last step's. Bullet's pair
// cache and narrowphase never see a trigger pair, which is both cheaper than its box-box
// manifolds and free of their contact-threshold fuzz.
//
// Every object gets an explicit group (one bit per kind of collider) and a mask listing exactly
// the kinds it can make events or contacts with, so the broadphase finds every pair that matters
// and nothing else (two chained donuts that are both solid kinematic boxes never even become a
// pair). Kinematic bodies never deactivate.
#include "platform/physics_backend.h"
#include "platform/bullet/sweep_broadphase.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace fl {

namespace {

constexpr glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

// Broadphase group bits, one per kind of collider.
enum : int {
    kStaticSolid = 1 << 0,
    kStaticTrigger = 1 << 1,
    kKinematicSolid = 1 << 2,
    kKinematicTrigger = 1 << 3,
    kDynamicSolid = 1 << 4,
    kDynamicTrigger = 1 << 5,
    kKindCount = 6,
};
constexpr int kTriggerBits = kStaticTrigger | kKinematicTrigger | kDynamicTrigger;
constexpr int kBodyBits = kKinematicSolid | kKinematicTrigger | kDynamicSolid | kDynamicTrigger;
constexpr int kDynamicBits = kDynamicSolid | kDynamicTrigger;

constexpr bool MakesTriggerEvents(int a, int b) {
    return ((a | b) & kTriggerBits) != 0 && ((a | b) & kBodyBits) != 0;
}
constexpr bool MakesContacts(int a, int b) {
    return (a & kTriggerBits) == 0 && (b & kTriggerBits) == 0 && ((a | b) & kDynamicBits) != 0;
}
constexpr int MaskFor(int group) {
    int mask = 0;
    for (int k = 0; k < kKindCount; ++k) {
        if (MakesTriggerEvents(group, 1 << k) || MakesContacts(group, 1 << k)) mask |= 1 << k;
    }
    return mask;
}
static_assert(MaskFor(kStaticSolid) == (kKinematicTrigger | kDynamicSolid | kDynamicTrigger));
static_assert(MaskFor(kStaticTrigger) == kBodyBits);
static_assert((MaskFor(kKinematicSolid) & kKinematicSolid) == 0, "chained solid donuts never pair");

// A box in world space. `axes` are the box's local axes (columns), `half` its half extents along
// them, `reach` the half extents of its world AABB.
struct Obb {
    glm::vec3 center{0.0f};
    glm::vec3 reach{0.0f};
    glm::vec3 half{0.0f};
    glm::mat3 axes{1.0f};
    bool axisAligned = true;  // then the AABB is the box and the AABB test is exact
};

Obb MakeObb(glm::vec3 center, const glm::mat3& axes, glm::vec3 half) {
    Obb o;
    o.center = center;
    o.axes = axes;
    o.half = half;
    int nonZero = 0;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) nonZero += axes[j][k] != 0.0f;
    }
    o.axisAligned = nonZero == 3;
    const glm::mat3 a{glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2])};
    o.reach = a * half;
    return o;
}

// Separating-axis test of two boxes; faces in contact count as overlap. The epsilon on the
// rotation terms keeps near-parallel edge pairs from making a bogus separating axis.
bool Overlaps(const Obb& a, const Obb& b) {
    const glm::vec3 d = b.center - a.center;
    if (std::abs(d.x) > a.reach.x + b.reach.x || std::abs(d.y) > a.reach.y + b.reach.y ||
        std::abs(d.z) > a.reach.z + b.reach.z) {
        return false;
    }
    if (a.axisAligned && b.axisAligned) return true;

    constexpr float kEps = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::abs(r[i][j]) + kEps;
        }
    }
    const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const glm::vec3& ha = a.half;
    const glm::vec3& hb = b.half;

    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::abs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        const float dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::abs(dist) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            const float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            const float dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::abs(dist) > ra + rb) return false;
        }
    }
    return true;
}

// Sorts by `key`, eight bits at a time from the lowest, skipping every byte that is the same in
// all keys: keys made of two creation numbers below 65,536 take four passes. The touching set is
// sorted every step and grows with the number of bodies, so a comparison sort's extra log factor
// showed in how the step scaled. Keys are unique, so the result is the same as any sort's.
template <class T>
void RadixSortByKey(std::vector<T>& items, std::vector<T>& buffer) {
    const size_t n = items.size();
    if (n < 128) {
        std::sort(items.begin(), items.end(), [](const T& x, const T& y) { return x.key < y.key; });
        return;
    }
    uint32_t counts[8][256] = {};
    for (const T& item : items) {
        for (int d = 0; d < 8; ++d) ++counts[d][(item.key >> (8 * d)) & 0xffu];
    }
    buffer.resize(n);
    for (int d = 0; d < 8; ++d) {
        uint32_t* count = counts[d];
        if (count[(items[0].key >> (8 * d)) & 0xffu] == n) continue;
        uint32_t offset = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t c = count[v];
            count[v] = offset;
            offset += c;
        }
        for (const T& item : items) buffer[count[(item.key >> (8 * d)) & 0xffu]++] = item;
        items.swap(buffer);
    }
}

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

glm::quat Normalized(glm::quat q) {
    const float len = glm::length(q);
    return len > 0.0f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

struct PhysicsBackend::Impl {
    struct Slot {
        uint32_t generation = 0;
        bool alive = false;
        bool isTrigger = false;
        bool enabled = true;
        bool hasBody = false;
        bool kinematic = false;
        bool useGravity = true;
        bool inWorld = false;
        bool awakeKinematic = false;  // a kinematic body listed in `awakeKinematics`
        bool placed = false;          // moved (or made) since the last step
        uint32_t dynamicIndex = UINT32_MAX;  // position in `dynamics`
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 center{0.0f};
        glm::vec3 size{1.0f};
        uint64_t userData = 0;
        std::unique_ptr<btBoxShape> shape;
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody when hasBody

        bool IsDynamic() const { return hasBody && !kinematic; }
        btRigidBody* Body() const { return hasBody ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    };

    // A touching pair; `key` is (seq of the body of lower order, seq of the other).
    struct Touch {
        uint64_t key;
        uint32_t slotA, slotB;
        uint32_t epochA, epochB;
    };

    // Bullet's default pools hold 4,096 contact manifolds and collision algorithms, made and
    // cleared when the world is: a tenth of the sim's start-up for pools that hold a handful,
    // since only pairs with a dynamic solid body reach the narrowphase. Past the pool Bullet
    // takes from the heap, so a busier scene still works, the same way.
    static btDefaultCollisionConstructionInfo SmallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    SweepBroadphase broadphase{kTriggerBits, kDynamicSolid};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // What the pair walk reads, by slot, apart from Slot so the walk stays in cache.
    struct Hot {
        Obb obb;
        uint32_t seq = 0;    // the event order: the description's, else creation order
        uint32_t epoch = 0;  // moves on whenever the body's pairs are dropped silently
    };

    std::vector<Slot> slots;
    std::vector<Hot> hot;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> dynamics;  // slots of dynamic bodies, refreshed after each step
    // Slots of kinematic bodies Bullet keeps awake. Bullet works out every awake kinematic body's
    // velocity and AABB on every step, moved or not, and most of them (gates, hazards, a level's
    // pieces) stand still; a body left unmoved for a whole step is put to sleep until it is moved
    // again, as a static collider sleeps.
    std::vector<uint32_t> awakeKinematics;
    uint32_t nextSeq = 1;
    glm::vec3 gravity = kDefaultGravity;

    std::vector<SweepBroadphase::Pair> candidates;
    std::vector<Touch> touching;  // sorted by key
    std::vector<Touch> scratch;
    std::vector<Touch> sortBuffer;
    std::vector<TriggerEvent> events;

    Impl() {
        world.setGravity(ToBt(gravity));
        // Static colliders are asleep and their AABBs are refreshed when code moves them, so the
        // per-step AABB pass only visits bodies that can move by themselves.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (Slot& s : slots) {
            if (s.inWorld) world.removeCollisionObject(s.object.get());
        }
    }

    Slot* Find(BodyId id) {
        if (id.generation == 0 || id.index >= slots.size()) return nullptr;
        Slot& s = slots[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    const Slot* Find(BodyId id) const { return const_cast<Impl*>(this)->Find(id); }

    uint32_t IndexOf(const Slot& s) const { return static_cast<uint32_t>(&s - slots.data()); }

    static glm::vec3 HalfExtents(const Slot& s) { return glm::abs(s.size * s.scale) * 0.5f; }
    static glm::vec3 BoxCenter(const Slot& s) { return s.position + s.rotation * (s.center * s.scale); }

    btTransform BoxTransform(const Slot& s) const { return btTransform(ToBt(s.rotation), ToBt(BoxCenter(s))); }

    void RefreshObb(const Slot& s) { hot[IndexOf(s)].obb = MakeObb(BoxCenter(s), glm::mat3_cast(s.rotation), HalfExtents(s)); }

    int Group(const Slot& s) const {
        if (!s.enabled) return 0;
        if (!s.hasBody) return s.isTrigger ? kStaticTrigger : kStaticSolid;
        if (s.kinematic) return s.isTrigger ? kKinematicTrigger : kKinematicSolid;
        return s.isTrigger ? kDynamicTrigger : kDynamicSolid;
    }

    // Box sizes change in place (scale punches happen every frame); only the margin needs care,
    // since Bullet keeps it inside the box and a thin box must not turn inside out.
    void ApplyShape(Slot& s) {
        const glm::vec3 half = HalfExtents(s);
        const float margin = std::min(CONVEX_DISTANCE_MARGIN, 0.1f * std::min({half.x, half.y, half.z}));
        s.shape->setMargin(margin);
        s.shape->setImplicitShapeDimensions(ToBt(half) - btVector3(margin, margin, margin));
        if (s.IsDynamic() && s.object) ApplyMass(s);
    }

    void ApplyMass(Slot& s) {
        btRigidBody* body = s.Body();
        if (s.kinematic) {
            body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        } else {
            btVector3 inertia(0.0f, 0.0f, 0.0f);
            s.shape->calculateLocalInertia(1.0f, inertia);
            body->setMassProps(1.0f, inertia);
        }
        body->updateInertiaTensor();
    }

    // Flags that follow the slot's kind. Kinematic bodies keep Bullet's usual recipe (mass 0 and
    // the kinematic flag, never deactivating).
    void ApplyKind(Slot& s) {
        btCollisionObject* o = s.object.get();
        int flags = o->getCollisionFlags() &
                    ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_STATIC_OBJECT);
        if (s.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (!s.hasBody) {
            o->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            o->forceActivationState(ISLAND_SLEEPING);
            return;
        }
        btRigidBody* body = s.Body();
        o->setCollisionFlags(flags | (s.kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
        ApplyMass(s);  // mass 0 adds the static flag for kinematic bodies
        if (s.kinematic) {
            WakeKinematic(s);
        } else {
            body->forceActivationState(ACTIVE_TAG);
            body->setDeactivationTime(0.0f);
        }
        ApplyGravity(s);
    }

    void WakeKinematic(Slot& s) {
        s.placed = true;
        if (s.object->getActivationState() != DISABLE_DEACTIVATION) s.object->forceActivationState(DISABLE_DEACTIVATION);
        if (!s.awakeKinematic) {
            s.awakeKinematic = true;
            awakeKinematics.push_back(IndexOf(s));
        }
    }

    // After a step: a kinematic body that was not moved before it has had its velocity worked
    // out as zero and its interpolation pose set to where it stands, so while it stays put the
    // next steps would only repeat that; asleep, Bullet passes it over (it still collides).
    void RestUnmovedKinematics() {
        size_t keep = 0;
        for (uint32_t index : awakeKinematics) {
            Slot& s = slots[index];
            if (!s.alive || !s.hasBody || !s.kinematic) {
                s.awakeKinematic = false;
            } else if (s.placed) {
                s.placed = false;
                awakeKinematics[keep++] = index;
            } else {
                s.object->forceActivationState(ISLAND_SLEEPING);
                s.awakeKinematic = false;
            }
        }
        awakeKinematics.resize(keep);
    }

    void ApplyGravity(Slot& s) {
        btRigidBody* body = s.Body();
        if (s.useGravity) {
            body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(ToBt(gravity));
        } else {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
    }

    // (Re)inserts the object with the filter of its current kind. Removing it first drops its
    // broadphase pairs; inserting finds the ones that still overlap at once, so our touching set
    // carries over and only real changes make events.
    void Reinsert(Slot& s) {
        if (s.inWorld) world.removeCollisionObject(s.object.get());
        s.inWorld = false;
        // A disabled collider without a body has nothing left to do in the world; a disabled
        // rigid body still moves, it just collides with nothing.
        if (!s.enabled && !s.hasBody) return;
        const int group = Group(s);
        const int mask = group == 0 ? 0 : MaskFor(group);
        if (s.hasBody) {
            world.addRigidBody(s.Body(), group, mask);
            // What it collides with has changed, so a body asleep on the floor must wake to notice
            // (a donut whose collider goes off falls through).
            if (s.IsDynamic()) s.object->activate(true);
        } else {
            world.addCollisionObject(s.object.get(), group, mask);
        }
        s.inWorld = true;
    }

    void UpdateDynamicList(Slot& s) {
        const bool listed = s.dynamicIndex != UINT32_MAX;
        const bool wanted = s.alive && s.IsDynamic();
        if (wanted && !listed) {
            s.dynamicIndex = static_cast<uint32_t>(dynamics.size());
            dynamics.push_back(IndexOf(s));
        } else if (!wanted && listed) {
            const uint32_t last = dynamics.back();
            dynamics[s.dynamicIndex] = last;
            slots[last].dynamicIndex = s.dynamicIndex;
            dynamics.pop_back();
            s.dynamicIndex = UINT32_MAX;
        }
    }

    // Builds the Bullet object for the slot's current kind (a plain collision object for static
    // colliders, a rigid body otherwise).
    void BuildObject(Slot& s) {
        if (s.inWorld) world.removeCollisionObject(s.object.get());
        s.inWorld = false;
        if (s.hasBody) {
            btRigidBody::btRigidBodyConstructionInfo info(s.kinematic ? 0.0f : 1.0f, nullptr, s.shape.get());
            info.m_startWorldTransform = BoxTransform(s);
            s.object = std::make_unique<btRigidBody>(info);
        } else {
            s.object = std::make_unique<btCollisionObject>();
            s.object->setCollisionShape(s.shape.get());
            s.object->setWorldTransform(BoxTransform(s));
        }
        s.object->setUserIndex(static_cast<int>(IndexOf(s)));
        ApplyKind(s);
        Reinsert(s);
        UpdateDynamicList(s);
    }

    // Moves a body's collision object to the slot's pose.
    void PlaceObject(Slot& s) {
        const btTransform t = BoxTransform(s);
        btCollisionObject* o = s.object.get();
        if (s.IsDynamic()) {
            // Velocity stays as it is; the move only relocates the body.
            o->setWorldTransform(t);
            o->setInterpolationWorldTransform(t);
            s.Body()->updateInertiaTensor();
            o->activate(true);
        } else if (s.hasBody) {
            // The step derives the kinematic velocity from the previous pose.
            o->setWorldTransform(t);
            WakeKinematic(s);
        } else {
            o->setWorldTransform(t);
            o->setInterpolationWorldTransform(t);
            if (s.inWorld) world.updateSingleAabb(o);
        }
    }

    void DropPairs(const Slot& s) { ++hot[IndexOf(s)].epoch; }

    void EmitEvent(TriggerEvent::Kind kind, const Touch& t) {
        events.push_back({kind, {t.slotA, slots[t.slotA].generation}, {t.slotB, slots[t.slotB].generation}});
    }

    bool StillValid(const Touch& t) const {
        return hot[t.slotA].epoch == t.epochA && hot[t.slotB].epoch == t.epochB;
    }

    void Step(float dt) {
        world.stepSimulation(dt, 0);
        RestUnmovedKinematics();

        // Dynamic bodies: read back where the step left them, and refresh their broadphase
        // entries so the pair walk below sees their final poses rather than predicted ones.
        for (uint32_t index : dynamics) {
            Slot& s = slots[index];
            const btTransform& t = s.object->getWorldTransform();
            s.rotation = Normalized(ToGlm(t.getRotation()));
            const glm::vec3 boxCenter = ToGlm(t.getOrigin());
            s.position = boxCenter - s.rotation * (s.center * s.scale);
            hot[index].obb = MakeObb(boxCenter, glm::mat3_cast(s.rotation), HalfExtents(s));
            if (s.inWorld && s.object->isActive()) world.updateSingleAabb(s.object.get());
        }

        scratch.clear();
        broadphase.OwnPairs(candidates);
        for (const SweepBroadphase::Pair& pair : candidates) {
            const uint32_t a = pair.a;
            const uint32_t b = pair.b;
            const Hot& ha = hot[a];
            const Hot& hb = hot[b];
            if (!Overlaps(ha.obb, hb.obb)) continue;
            if (hb.seq < ha.seq) {
                scratch.push_back({(uint64_t{hb.seq} << 32) | ha.seq, b, a, hb.epoch, ha.epoch});
            } else {
                scratch.push_back({(uint64_t{ha.seq} << 32) | hb.seq, a, b, ha.epoch, hb.epoch});
            }
        }
        RadixSortByKey(scratch, sortBuffer);

        // Merge the two sorted sets: in the old one only = exit, in the new one only = enter.
        // Old pairs whose body was disabled or removed since are dropped without a word.
        events.clear();
        size_t i = 0;
        size_t j = 0;
        while (i < touching.size() || j < scratch.size()) {
            if (i < touching.size() && !StillValid(touching[i])) {
                ++i;
                continue;
            }
            if (j == scratch.size() || (i < touching.size() && touching[i].key < scratch[j].key)) {
                EmitEvent(TriggerEvent::Kind::Exit, touching[i++]);
            } else if (i == touching.size() || scratch[j].key < touching[i].key) {
                EmitEvent(TriggerEvent::Kind::Enter, scratch[j++]);
            } else {
                ++i;
                ++j;
            }
        }
        touching.swap(scratch);
    }
};

PhysicsBackend::PhysicsBackend() : impl_(std::make_unique<Impl>()) {}
PhysicsBackend::~PhysicsBackend() = default;

BodyId PhysicsBackend::AddCollider(const ColliderDesc& desc) {
    Impl& m = *impl_;
    uint32_t index;
    if (!m.freeSlots.empty()) {
        index = m.freeSlots.back();
        m.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m.slots.size());
        m.slots.emplace_back();
        m.hot.emplace_back();
    }
    Impl::Slot& s = m.slots[index];
    if (s.generation == 0) s.generation = 1;
    s.alive = true;
    m.hot[index].seq = desc.order != 0 ? desc.order : m.nextSeq++;
    s.position = desc.position;
    s.rotation = Normalized(desc.rotation);
    s.scale = desc.scale;
    s.center = desc.center;
    s.size = desc.size;
    s.isTrigger = desc.isTrigger;
    s.enabled = desc.enabled;
    s.hasBody = desc.rigidBody.has_value();
    s.kinematic = s.hasBody && desc.rigidBody->kinematic;
    s.useGravity = !s.hasBody || desc.rigidBody->useGravity;
    s.userData = desc.userData;
    s.dynamicIndex = UINT32_MAX;
    s.inWorld = false;
    s.shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    m.ApplyShape(s);
    m.RefreshObb(s);
    m.BuildObject(s);
    return {index, s.generation};
}

void PhysicsBackend::Remove(BodyId id) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s && "Remove of an invalid body");
    if (!s) return;
    if (s->inWorld) m.world.removeCollisionObject(s->object.get());
    s->inWorld = false;
    s->alive = false;
    m.UpdateDynamicList(*s);
    m.DropPairs(*s);
    s->object.reset();
    s->shape.reset();
    if (++s->generation == 0) s->generation = 1;
    m.freeSlots.push_back(id.index);
}

bool PhysicsBackend::IsValid(BodyId id) const { return impl_->Find(id) != nullptr; }

uint64_t PhysicsBackend::UserData(BodyId id) const {
    const Impl::Slot* s = impl_->Find(id);
    assert(s);
    return s ? s->userData : 0;
}

void PhysicsBackend::SetPose(BodyId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s && "SetPose of an invalid body");
    if (!s) return;
    s->position = position;
    s->rotation = Normalized(rotation);
    if (scale != s->scale) {
        s->scale = scale;
        m.ApplyShape(*s);
    }
    m.RefreshObb(*s);
    m.PlaceObject(*s);
}

BodyPose PhysicsBackend::GetPose(BodyId id) const {
    const Impl::Slot* s = impl_->Find(id);
    assert(s);
    return s ? BodyPose{s->position, s->rotation} : BodyPose{};
}

void PhysicsBackend::SetEnabled(BodyId id, bool enabled) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s);
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (!enabled) m.DropPairs(*s);
    m.PlaceObject(*s);  // a static collider moved while off left its AABB behind
    m.Reinsert(*s);
}

bool PhysicsBackend::IsEnabled(BodyId id) const {
    const Impl::Slot* s = impl_->Find(id);
    assert(s);
    return s && s->enabled;
}

void PhysicsBackend::SetSize(BodyId id, glm::vec3 size) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s);
    if (!s) return;
    s->size = size;
    m.ApplyShape(*s);
    m.RefreshObb(*s);
    m.PlaceObject(*s);
}

void PhysicsBackend::SetCenter(BodyId id, glm::vec3 center) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s);
    if (!s) return;
    s->center = center;
    m.RefreshObb(*s);
    m.PlaceObject(*s);
}

void PhysicsBackend::SetIsTrigger(BodyId id, bool isTrigger) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s);
    if (!s || s->isTrigger == isTrigger) return;
    s->isTrigger = isTrigger;
    m.ApplyKind(*s);
    m.Reinsert(*s);
}

void PhysicsBackend::SetRigidBody(BodyId id, std::optional<RigidBodyDesc> body) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s);
    if (!s) return;
    s->hasBody = body.has_value();
    s->kinematic = s->hasBody && body->kinematic;
    s->useGravity = !s->hasBody || body->useGravity;
    m.BuildObject(*s);
}

bool PhysicsBackend::HasRigidBody(BodyId id) const {
    const Impl::Slot* s = impl_->Find(id);
    assert(s);
    return s && s->hasBody;
}

void PhysicsBackend::SetKinematic(BodyId id, bool kinematic) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s && s->hasBody && "SetKinematic needs a rigid body");
    if (!s || !s->hasBody || s->kinematic == kinematic) return;
    s->kinematic = kinematic;
    btRigidBody* body = s->Body();
    // Either way the body starts at rest: a kinematic body's velocity only echoes its moves.
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    m.ApplyKind(*s);
    m.Reinsert(*s);
    m.UpdateDynamicList(*s);
}

void PhysicsBackend::SetUseGravity(BodyId id, bool useGravity) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Find(id);
    assert(s && s->hasBody && "SetUseGravity needs a rigid body");
    if (!s || !s->hasBody) return;
    s->useGravity = useGravity;
    m.ApplyGravity(*s);
    if (s->IsDynamic()) s->object->activate(true);
}

glm::vec3 PhysicsBackend::GetVelocity(BodyId id) const {
    const Impl::Slot* s = impl_->Find(id);
    assert(s);
    if (!s || !s->hasBody) return glm::vec3(0.0f);
    return ToGlm(s->Body()->getLinearVelocity());
}

void PhysicsBackend::SetVelocity(BodyId id, glm::vec3 velocity) {
    Impl::Slot* s = impl_->Find(id);
    assert(s);
    if (!s || !s->IsDynamic()) return;
    s->Body()->setLinearVelocity(ToBt(velocity));
    s->object->activate(true);
}

void PhysicsBackend::AddImpulse(BodyId id, glm::vec3 impulse) {
    Impl::Slot* s = impl_->Find(id);
    assert(s);
    if (!s || !s->IsDynamic()) return;
    s->Body()->applyCentralImpulse(ToBt(impulse));
    s->object->activate(true);
}

void PhysicsBackend::SetGravity(glm::vec3 gravity) {
    Impl& m = *impl_;
    m.gravity = gravity;
    m.world.setGravity(ToBt(gravity));
    // Bullet only tells awake bodies; a sleeping one must hear of it too, and wake to act on it.
    for (Impl::Slot& s : m.slots) {
        if (!s.alive || !s.IsDynamic()) continue;
        m.ApplyGravity(s);
        s.object->activate(true);
    }
}

glm::vec3 PhysicsBackend::Gravity() const { return impl_->gravity; }

void PhysicsBackend::Step(float dt) { impl_->Step(dt); }

const std::vector<TriggerEvent>& PhysicsBackend::Events() const { return impl_->events; }

}  // namespace fl
