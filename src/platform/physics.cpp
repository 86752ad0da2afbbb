#include "platform/physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "platform/time.h"
#include "platform/world.h"

namespace fl {

namespace {

// Creation order of colliders across the process; copies get a fresh one.
uint32_t g_nextColliderOrder = 0;

// Whether a behaviour's type overrides OnTriggerEnter or OnTriggerExit, so the dispatch can pass
// over the ones that would only run Behaviour's empty handlers (on a head with a dozen
// behaviours, that is most of them). GCC can read the function a virtual call would reach; with
// another compiler every behaviour counts as taking the events, which is only slower.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
using TriggerHandler = void (*)(Behaviour*, Collider&);
TriggerHandler Resolve(Behaviour& b, void (Behaviour::*handler)(Collider&)) {
    return reinterpret_cast<TriggerHandler>(b.*handler);
}
bool TakesTriggerEvents(Behaviour& b) {
    static const auto base = [] {
        Behaviour plain;
        return std::pair{Resolve(plain, &Behaviour::OnTriggerEnter), Resolve(plain, &Behaviour::OnTriggerExit)};
    }();
    return Resolve(b, &Behaviour::OnTriggerEnter) != base.first || Resolve(b, &Behaviour::OnTriggerExit) != base.second;
}
#pragma GCC diagnostic pop
#else
bool TakesTriggerEvents(Behaviour&) { return true; }
#endif

}  // namespace

// ---------------------------------------------------------------- Bounds

bool Bounds::Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    const Vec3 d = glm::abs(o.center - center);
    const Vec3 r = extents + o.extents;
    return d.x <= r.x && d.y <= r.y && d.z <= r.z;
}

// ---------------------------------------------------------------- Collider

Collider::Collider() : order_(++g_nextColliderOrder) {}

// A copy is a new collider: it joins a physics world when its own object is shown.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), order_(++g_nextColliderOrder), enabled_(other.enabled_) {}

Collider::~Collider() {
    if (physics_) physics_->Unregister(this);
}

void Collider::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!on) ++epoch_;
    if (physics_) physics_->ColliderEnabledChanged(this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponent<Rigidbody>(); }

Bounds BoxCollider::bounds() const {
    const Mat4 m = transform().localToWorldMatrix();
    const Vec3 half = glm::abs(size) * 0.5f;
    Bounds b;
    b.center = Vec3(m * Vec4(center, 1.0f));
    b.extents = glm::abs(Vec3(m[0])) * half.x + glm::abs(Vec3(m[1])) * half.y + glm::abs(Vec3(m[2])) * half.z;
    return b;
}

// The engine calls these as the object is shown, hidden and destroyed; the collider's own
// enabled flag is ours (SetEnabled), since a disabled collider keeps its body in the world.
void BoxCollider::EngineEnable() {
    if (!physics_) gameObject().world().physics().Register(this);
}
void BoxCollider::EngineDisable() {
    if (physics_) physics_->Unregister(this);
}
void BoxCollider::EngineDestroy() {
    if (physics_) physics_->Unregister(this);
}

// ---------------------------------------------------------------- Rigidbody

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), isKinematic(other.isKinematic), useGravity(other.useGravity) {}

Rigidbody::~Rigidbody() {
    if (physics_) physics_->DetachBody(this);
}

Vec3 Rigidbody::velocity() const {
    if (hasPendingVelocity_) return pendingVelocity_;
    return physics_ ? physics_->VelocityOf(this) : Vec3(0.0f);
}

void Rigidbody::SetVelocity(const Vec3& v) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: pendingDeltaV_ += force * Time::fixedDeltaTime(); break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: pendingDeltaV_ += force; break;
    }
}

void Rigidbody::EngineEnable() {
    if (!physics_) gameObject().world().physics().AttachBody(this);
}
void Rigidbody::EngineDisable() {
    if (physics_) physics_->DetachBody(this);
}
void Rigidbody::EngineDestroy() {
    if (physics_) physics_->DetachBody(this);
}

// ---------------------------------------------------------------- Physics: service

Physics::Physics() {
    backend_.SetGravity(gravity);
}

Physics::~Physics() {
    // Normally the world has taken every object down first; whatever is left lets go of us.
    for (Entry& e : entries_) e.collider->physics_ = nullptr;
    for (Rigidbody* rb : bodies_) {
        rb->physics_ = nullptr;
        rb->driver_ = nullptr;
    }
}

// ---------------------------------------------------------------- Physics: registry

std::optional<RigidBodyDesc> Physics::DescFor(const Entry& e) const {
    if (!e.body) return std::nullopt;
    RigidBodyDesc d;
    d.kinematic = e.body->isKinematic || e.body->driver_ != e.collider;
    d.useGravity = e.body->useGravity;
    return d;
}

void Physics::Register(BoxCollider* c) {
    Entry e;
    e.collider = c;
    if (Rigidbody* rb = c->GetComponent<Rigidbody>(); rb && rb->physics_ == this) {
        e.body = rb;
        if (!rb->driver_) rb->driver_ = c;
    }
    const Transform& t = c->transform();
    e.position = t.position();
    e.rotation = t.rotation();
    e.scale = t.lossyScale();
    e.center = c->center;
    e.size = c->size;
    e.isTrigger = c->isTrigger;
    const std::optional<RigidBodyDesc> body = DescFor(e);
    e.hasBody = body.has_value();
    e.kinematic = e.hasBody && body->kinematic;
    e.useGravity = e.hasBody && body->useGravity;

    ColliderDesc d;
    d.position = e.position;
    d.rotation = e.rotation;
    d.scale = e.scale;
    d.center = e.center;
    d.size = e.size;
    d.isTrigger = e.isTrigger;
    d.enabled = c->enabled_;
    d.rigidBody = body;
    // The backend sorts its events by this, so they arrive in the order they are delivered in.
    d.order = c->order_;
    e.id = backend_.AddCollider(d);

    c->physics_ = this;
    c->entry_ = static_cast<uint32_t>(entries_.size());
    entries_.push_back(e);

    if (records_.size() <= e.id.index) records_.resize(e.id.index + 1);
    DispatchRecord& r = records_[e.id.index];
    r.id = e.id;
    r.collider = c;
    r.object = &c->gameObject();
    r.epoch = c->epoch_;
    r.enabled = c->enabled_;
    r.destroyPending = r.object->destroyPending();
    ListReceivers(r);
}

void Physics::DestroyRequested(const GameObject& go) {
    for (const auto& comp : go.components()) {
        auto* bc = Component::As<BoxCollider>(comp.get());
        if (bc && bc->physics_ == this) records_[entries_[bc->entry_].id.index].destroyPending = true;
    }
}

void Physics::Unregister(Collider* c) {
    assert(c->physics_ == this);
    const uint32_t index = c->entry_;
    Entry& e = entries_[index];
    backend_.Remove(e.id);
    {
        // The slot goes back to empty; its list keeps its room for the next collider there.
        DispatchRecord& r = records_[e.id.index];
        std::vector<Receiver> room = std::move(r.more);
        room.clear();
        r = DispatchRecord{};
        r.more = std::move(room);
    }
    ++c->epoch_;
    c->physics_ = nullptr;
    Rigidbody* rb = e.body;
    if (index + 1 != entries_.size()) {
        entries_[index] = entries_.back();
        entries_[index].collider->entry_ = index;
    }
    entries_.pop_back();
    if (rb && rb->driver_ == c) PickDriver(rb, c);
}

// The first other collider of the object that is in this world takes over moving it.
void Physics::PickDriver(Rigidbody* rb, const Collider* leaving) {
    rb->driver_ = nullptr;
    for (const auto& comp : rb->gameObject().components()) {
        auto* bc = Component::As<BoxCollider>(comp.get());
        if (bc && bc != leaving && bc->physics_ == this) {
            rb->driver_ = bc;
            return;
        }
    }
}

void Physics::AttachBody(Rigidbody* rb) {
    rb->physics_ = this;
    rb->bodyIndex_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(rb);
    for (const auto& comp : rb->gameObject().components()) {
        auto* bc = Component::As<BoxCollider>(comp.get());
        if (!bc || bc->physics_ != this) continue;
        entries_[bc->entry_].body = rb;
        if (!rb->driver_) rb->driver_ = bc;
    }
}

void Physics::DetachBody(Rigidbody* rb) {
    assert(rb->physics_ == this);
    for (const auto& comp : rb->gameObject().components()) {
        auto* bc = Component::As<BoxCollider>(comp.get());
        if (bc && bc->physics_ == this && entries_[bc->entry_].body == rb) entries_[bc->entry_].body = nullptr;
    }
    const uint32_t index = rb->bodyIndex_;
    if (index + 1 != bodies_.size()) {
        bodies_[index] = bodies_.back();
        bodies_[index]->bodyIndex_ = index;
    }
    bodies_.pop_back();
    rb->physics_ = nullptr;
    rb->driver_ = nullptr;
}

void Physics::ColliderEnabledChanged(Collider* c) {
    const BodyId id = entries_[c->entry_].id;
    backend_.SetEnabled(id, c->enabled_);
    records_[id.index].epoch = c->epoch_;
    records_[id.index].enabled = c->enabled_;
}

Vec3 Physics::VelocityOf(const Rigidbody* rb) const {
    if (!rb->driver_ || rb->driver_->physics_ != this) return Vec3(0.0f);
    return backend_.GetVelocity(entries_[rb->driver_->entry_].id);
}

// ---------------------------------------------------------------- Physics: the step

void Physics::Step(float dt) {
    if (gravity != backend_.Gravity()) backend_.SetGravity(gravity);
    Sync();
    backend_.Step(dt);
    WriteBack();
    CollectEvents();
    Dispatch();
}

// Transforms and fields are plain data that code changes at will, so every step compares them
// with what the backend was last given and passes on only the differences.
void Physics::Sync() {
    // Colliders, bodies and objects sit apart on the heap, and with thousands of them a step
    // would wait on memory for each in turn; asking for the ones a few entries ahead keeps the
    // loop fed (the object's address is known once its collider has arrived).
    constexpr size_t kAhead = 8;
    const size_t count = entries_.size();
    // Nothing moves during the sync, so a parent's pose read once holds for the whole pass.
    const Transform* parentSeen = nullptr;
    Mat4 parentMatrix(1.0f);
    Quat parentRotation(1, 0, 0, 0);
    Vec3 parentScale(1.0f);
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count) {
            const Entry& far = entries_[i + 2 * kAhead];
            __builtin_prefetch(far.collider);
            if (far.body) __builtin_prefetch(far.body);
        }
        if (i + kAhead < count) {
            const Entry& near = entries_[i + kAhead];
            __builtin_prefetch(&near.collider->gameObject().transform());
        }
        Entry& e = entries_[i];
        BoxCollider& c = *e.collider;

        // Kind first: a body that turns dynamic and is then moved keeps the move.
        const bool hasBody = e.body != nullptr;
        if (hasBody != e.hasBody) {
            const std::optional<RigidBodyDesc> body = DescFor(e);
            backend_.SetRigidBody(e.id, body);
            e.hasBody = hasBody;
            e.kinematic = hasBody && body->kinematic;
            e.useGravity = hasBody && body->useGravity;
        } else if (hasBody) {
            const bool kinematic = e.body->isKinematic || e.body->driver_ != &c;
            if (kinematic != e.kinematic) {
                backend_.SetKinematic(e.id, kinematic);
                e.kinematic = kinematic;
            }
            if (e.body->useGravity != e.useGravity) {
                backend_.SetUseGravity(e.id, e.body->useGravity);
                e.useGravity = e.body->useGravity;
            }
        }
        if (c.isTrigger != e.isTrigger) {
            backend_.SetIsTrigger(e.id, c.isTrigger);
            e.isTrigger = c.isTrigger;
        }
        if (c.size != e.size) {
            backend_.SetSize(e.id, c.size);
            e.size = c.size;
        }
        if (c.center != e.center) {
            backend_.SetCenter(e.id, c.center);
            e.center = c.center;
        }

        const Transform& t = c.transform();
        Vec3 position = t.localPosition;
        Quat rotation = t.localRotation;
        Vec3 scale = t.localScale;
        if (const Transform* parent = t.parent()) {
            // The same sums as Transform::position(), rotation() and lossyScale(), with the
            // parent's part worked out once for a run of siblings (a level's pieces, the chain's
            // donuts) instead of a walk up the tree for each of the three, per collider.
            if (parent != parentSeen) {
                parentSeen = parent;
                parentMatrix = parent->localToWorldMatrix();
                parentRotation = parent->rotation();
                parentScale = parent->lossyScale();
            }
            position = Vec3(parentMatrix * Vec4(t.localPosition, 1.0f));
            rotation = parentRotation * t.localRotation;
            scale = parentScale * t.localScale;
        }
        if (position != e.position || rotation != e.rotation || scale != e.scale) {
            backend_.SetPose(e.id, position, rotation, scale);
            e.position = position;
            e.rotation = rotation;
            e.scale = scale;
        }

        if (hasBody && e.body->driver_ == &c) {
            Rigidbody& rb = *e.body;
            if (rb.hasPendingVelocity_) {
                if (!e.kinematic) backend_.SetVelocity(e.id, rb.pendingVelocity_);
                rb.hasPendingVelocity_ = false;
            }
            if (rb.pendingDeltaV_ != Vec3(0.0f)) {
                if (!e.kinematic) backend_.AddImpulse(e.id, rb.pendingDeltaV_);
                rb.pendingDeltaV_ = Vec3(0.0f);
            }
        }
    }
}

void Physics::WriteBack() {
    for (Entry& e : entries_) {
        if (!e.hasBody || e.kinematic) continue;
        const BodyPose pose = backend_.GetPose(e.id);
        Transform& t = e.collider->transform();
        t.SetPosition(pose.position);
        t.SetRotation(pose.rotation);
        // Remember what the transform reads now (a parent's matrix may round it), so only a move
        // by code counts as a move at the next sync.
        e.position = t.position();
        e.rotation = t.rotation();
    }
}

void Physics::CollectEvents() {
    // The backend orders its events by the colliders' creation order (it was given it as each
    // collider registered), which is the delivery order: nothing to sort here.
    pending_.clear();
    const std::vector<TriggerEvent>& events = backend_.Events();
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i + kAhead < events.size()) {
            // The records sit in slot order and the events do not: ask for them ahead.
            __builtin_prefetch(&records_[events[i + kAhead].a.index]);
            __builtin_prefetch(&records_[events[i + kAhead].b.index]);
        }
        const TriggerEvent& ev = events[i];
        const DispatchRecord& a = records_[ev.a.index];
        const DispatchRecord& b = records_[ev.b.index];
        assert(a.id == ev.a && b.id == ev.b && a.collider->order_ < b.collider->order_);
        // An object's own colliders never meet.
        if (a.object == b.object) continue;
        pending_.push_back({ev.a, ev.b, a.epoch, b.epoch, ev.kind == TriggerEvent::Kind::Enter});
    }
}

// A pair stays deliverable while both colliders are still the ones registered in those slots,
// have not been switched off in between (epoch), and neither object is on its way out.
bool Physics::Live(const Pending& p) const {
    const DispatchRecord& a = records_[p.a.index];
    const DispatchRecord& b = records_[p.b.index];
    return a.id == p.a && b.id == p.b && a.epoch == p.epochA && b.epoch == p.epochB && a.enabled && b.enabled &&
           !a.destroyPending && !b.destroyPending;
}

// The behaviours of the object that take trigger events, in component order; whether one is
// switched on is asked at each call, since that changes without the list changing.
void Physics::ListReceivers(DispatchRecord& r) {
    r.first = {nullptr, 0};
    r.receiverCount = 0;
    r.more.clear();
    const auto& comps = r.object->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i]->destroyed()) continue;
        auto* b = Component::As<Behaviour>(comps[i].get());
        if (!b || !TakesTriggerEvents(*b)) continue;
        const Receiver receiver{b, static_cast<uint32_t>(i)};
        if (r.receiverCount++ == 0) {
            r.first = receiver;
        } else {
            r.more.push_back(receiver);
        }
    }
    r.tableEpoch = ObjectTable::epoch();
    r.componentsAdded = componentsAdded_;
}

void Physics::Dispatch() {
    // With thousands of events a step, each side's record and first receiver are
    // scattered through memory and the dispatch would wait on each in turn; asking for them a
    // few events ahead (the record first, then what it points to) keeps it fed. A record whose
    // slot has changed hands is not followed: its pointers may be stale.
    constexpr size_t kFar = 48;
    constexpr size_t kNear = 24;
    auto fetchRecord = [this](BodyId id) {
        const char* r = reinterpret_cast<const char*>(&records_[id.index]);
        __builtin_prefetch(r);
        __builtin_prefetch(r + 64);
    };
    auto fetchTargets = [this](BodyId id) {
        const DispatchRecord& r = records_[id.index];
        if (r.id != id || r.receiverCount == 0) return;
        // A behaviour is rarely aligned to a line, and its switch and the handler's own fields
        // may fall on either side of one.
        const char* lead = reinterpret_cast<const char*>(r.first.behaviour);
        __builtin_prefetch(lead);
        __builtin_prefetch(lead + 64);
        if (r.receiverCount > 1) __builtin_prefetch(r.more.data());
    };
    // Handlers may add colliders (and so events of later steps) but never touch pending_.
    const size_t count = pending_.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kFar < count) {
            fetchRecord(pending_[i + kFar].a);
            fetchRecord(pending_[i + kFar].b);
        }
        if (i + kNear < count) {
            fetchTargets(pending_[i + kNear].a);
            fetchTargets(pending_[i + kNear].b);
        }
        const Pending p = pending_[i];
        Deliver(p, true);
        Deliver(p, false);
    }
}

// Every enabled behaviour of one side's object, in component order. A handler may change
// anything, so after each call the pair is checked again, the records are found again (a new
// collider may have moved them), and when the object's components may have changed the
// receivers are listed afresh and delivery goes on after the component last called.
void Physics::Deliver(const Pending& p, bool toA) {
    if (!Live(p)) return;
    const BodyId selfId = toA ? p.a : p.b;
    const BodyId otherId = toA ? p.b : p.a;
    auto stale = [this](const DispatchRecord& r) {
        return r.tableEpoch != ObjectTable::epoch() || r.componentsAdded != componentsAdded_;
    };
    if (stale(records_[selfId.index])) ListReceivers(records_[selfId.index]);
    for (size_t next = 0;;) {
        const DispatchRecord& self = records_[selfId.index];
        if (next >= self.receiverCount) return;
        const Receiver r = self.ReceiverAt(next++);
        Behaviour* b = r.behaviour;
        // A registered collider's object is shown (hiding it unregisters the collider), so only
        // the behaviour's own switch is left to ask.
        assert(!b->enabled() || b->isActiveAndEnabled());
        if (!b->enabled()) continue;
        Collider& other = *records_[otherId.index].collider;
        if (p.enter) {
            b->OnTriggerEnter(other);
        } else {
            b->OnTriggerExit(other);
        }
        if (!Live(p)) return;
        DispatchRecord& now = records_[selfId.index];
        if (stale(now)) {
            ListReceivers(now);
            next = 0;
            while (next < now.receiverCount && now.ReceiverAt(next).component <= r.component) ++next;
        }
    }
}

}  // namespace fl
