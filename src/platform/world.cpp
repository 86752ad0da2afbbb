/*
 * Owns the game objects and decides when their behaviours' callbacks, timed routines, destroys and
 * scene switches happen. RunFrame drives it all in a fixed order of phases, and most requests made
 * by game code are only queued until their phase comes. New behaviours wait in addedBehaviours_
 * until MergeBehaviours sorts them into behaviours_, while running_ keeps just those whose
 * callbacks are on, which is what the update walks visit. objects_ holds the ownership; the other
 * object and behaviour lists hold raw pointers and must be purged before anything is freed. While
 * buildDepth_ is above zero, activation is held back until the tree being built is whole.
 */
#include "platform/world.h"

#include <algorithm>
#include <cassert>

#include "platform/animator.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/physics.h"
#include "platform/pointer_input.h"
#include "platform/tween.h"
#include "platform/world_internal.h"

namespace fl {

namespace {
// The most recently made world that still stands. Each world remembers the one before it in
// previous_ and puts it back when it goes.
World* g_current = nullptr;
double GameClock() { return Time::timeAsDouble(); }
// Float sums of frame times drift a hair below exact values (60 x 1/60 < 1); waits tolerate it.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// The result is a reference, so an empty prefab needs a string that outlives the call.
const std::string& Prefab::name() const {
    static const std::string empty;
    return impl_ ? impl_->name : empty;
}

World::World() {
    previous_ = g_current;
    g_current = this;
    Log::SetClock(&GameClock);
    MainThread::BindToThisThread();
}

// Routine frames are destroyed first, while the objects their locals may refer to still exist.
// Every component then gets EngineDestroy before the first object is freed.
World::~World() {
    // Tear down without callbacks into game code that may already be half gone.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    for (auto& o : objects_)
        for (auto& c : o->components_) c->EngineDestroy();
    objects_.clear();
    // The systems go after the objects, which let go of them on the way out.
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    assert(g_current && "no world exists");
    return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

// With no world, readers get a clock at its default values instead of a failure.
const FrameClock& Time::Now() {
    static const FrameClock resting;
    return g_current ? g_current->frameClock() : resting;
}

void Time::SetTimeScale(float s) {
    if (g_current) g_current->clock_.timeScale = s;
}

// ---------------------------------------------------------------- systems and slots

Physics& World::physics() {
    // Systems are made on first use. Code in this class that merely notifies or steps one tests
    // the pointer instead of calling the accessor, so a world that never asks for physics never
    // creates it.
    if (!physics_) physics_ = std::make_unique<Physics>();
    return *physics_;
}

AnimatorRunner& World::animators() {
    if (!animators_) animators_ = std::make_unique<AnimatorRunner>();
    return *animators_;
}

TweenRunner& World::tweens() {
    if (!tweens_) tweens_ = std::make_shared<TweenRunner>();
    return *tweens_;
}

PointerInput& World::pointer() {
    if (!pointer_) pointer_ = std::make_unique<PointerInput>(*this);
    return *pointer_;
}

// A slot is called in place: replacing it while it runs would free the very code that runs.
void World::SetServicesClock(std::function<void()> publish) {
    assert(!inSlot_ && "app slots are set while setting the world up");
    servicesClock_ = std::move(publish);
}

void World::SetScriptSteps(std::function<void()> fire) {
    assert(!inSlot_ && "app slots are set while setting the world up");
    scriptSteps_ = std::move(fire);
}

void World::SetRenderer(std::function<void()> draw) {
    assert(!inSlot_ && "app slots are set while setting the world up");
    renderer_ = std::move(draw);
}

void World::Render() {
    if (!renderer_) return;
    inSlot_ = true;
    renderer_();
    inSlot_ = false;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this));
    GameObject* raw = go.get();
    raw->name = std::move(name);
    // The sequence number records creation order. FindGameObjectsWithTags sorts by it, and
    // behaviours use numbers from the same counter to break ties in execution order.
    raw->seq_ = NextSeq();
    raw->scene_ = activeScene_;
    objects_.push_back(std::move(go));
    NoteStructureChange();
    if (parent) {
        GameObject* p = &parent->gameObject();
        raw->transform_.parent_ = p;
        p->transform_.children_.push_back(raw);
        // A child made under a hidden parent starts hidden, so components added to it get no
        // callbacks until the parent is shown.
        raw->activeInHierarchy_ = p->activeInHierarchy_;
    } else {
        roots_.push_back(raw);
    }
    return raw;
}

std::vector<GameObject*> World::RootObjects() const { return roots_; }

void World::OnComponentAdded(Component* c) {
    NoteStructureChange();  // GetComponent may now answer otherwise
    // The trigger dispatch keeps each collider's list of receivers; a new component may be one.
    if (physics_) physics_->ComponentAdded();
    if (auto* b = Component::As<Behaviour>(c)) {
        // The order is read once and stored, because behaviours_ and running_ are sorted by it and
        // their binary searches would miss an entry whose key changed.
        b->order_ = b->ExecutionOrder();
        b->seq_ = NextSeq();
        addedBehaviours_.push_back(b);
    }
    if (buildDepth_ > 0) return;  // the finished copy is activated as a whole
    GameObject* go = &c->gameObject();
    if (!go->activeInHierarchy_) return;
    ActivateComponent(c, go);
}

// Engine enable, then Awake once, then OnEnable with its pending Start, for a component whose
// object is active in the hierarchy.
void World::ActivateComponent(Component* c, GameObject* go) {
    if (c->SelfEnabled() && !c->engineEnabled_) {
        c->engineEnabled_ = true;
        c->EngineEnable();
    }
    auto* b = Component::As<Behaviour>(c);
    if (!b) return;
    // Awake runs on an active object even if the behaviour itself is disabled. OnEnable below does
    // need the enabled flag.
    if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
    }
    // Everything is tested again because Awake may have disabled or destroyed this behaviour or
    // hidden its object. pendingStart_ keeps a behaviour switched off and on before its Start from
    // being queued twice.
    if (b->enabled_ && !b->callbacksOn_ && !b->destroyed_ && go->activeInHierarchy_) {
        SetCallbacksOn(b, true);
        b->OnEnable();
        if (!b->started_ && !b->pendingStart_) {
            b->pendingStart_ = true;
            pendingStarts_.push_back(b);
        }
    }
}

void World::EnableCallbacks(GameObject* go) {
    // Index loop: callbacks may add components to this very object.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (c->destroyed_ || !go->activeInHierarchy_) continue;
        ActivateComponent(c, go);
    }
}

void World::DisableCallbacks(GameObject* go) {
    for (size_t i = 0; i < go->components_.size(); ++i) DeactivateComponent(go->components_[i].get());
}

// Routines end, OnDisable, then the engine's disable hook: the reverse of ActivateComponent.
void World::DeactivateComponent(Component* c) {
    if (auto* b = Component::As<Behaviour>(c)) {
        StopRoutinesOf(b);
        if (b->callbacksOn_) {
            SetCallbacksOn(b, false);
            b->OnDisable();
        }
    }
    if (c->engineEnabled_) {
        c->engineEnabled_ = false;
        c->EngineDisable();
    }
}

// Recomputes activeInHierarchy_ down the subtree and lists, parents first, only the objects whose
// state flipped. A child with activeSelf_ false under a parent being shown stays hidden, so it is
// not listed and gets no callbacks. No callback runs in here, so the tree cannot change under the
// recursion.
void World::RefreshTree(GameObject* go, bool parentActive, std::vector<GameObject*>& changed) {
    bool now = parentActive && go->activeSelf_;
    if (now != go->activeInHierarchy_) {
        go->activeInHierarchy_ = now;
        NoteStructureChange();
        changed.push_back(go);
    }
    for (GameObject* c : go->transform_.children_) RefreshTree(c, now, changed);
}

// All flags in the subtree are settled before the first callback, so an OnEnable or OnDisable sees
// the final state of its relatives. Each object's flag is read again in the loop, since an earlier
// callback may have flipped it back.
void World::SetActive(GameObject* go, bool active) {
    if (go->activeSelf_ == active) return;
    go->activeSelf_ = active;
    bool parentActive = go->transform_.parent_ ? go->transform_.parent_->activeInHierarchy_ : true;
    std::vector<GameObject*> changed;
    RefreshTree(go, parentActive, changed);
    if (buildDepth_ > 0 && active) return;  // the copy's activation follows its build
    for (GameObject* g : changed) {
        if (g->activeInHierarchy_) {
            EnableCallbacks(g);
        } else {
            DisableCallbacks(g);
        }
    }
}

// On a hidden object only the flag is stored, and ActivateComponent acts on it when the object is
// shown. Disabling a behaviour this way leaves its routines running; hiding its object or
// destroying the component stops them through DeactivateComponent.
void World::SetBehaviourEnabled(Behaviour* b, bool on) {
    if (b->enabled_ == on) return;
    b->enabled_ = on;
    GameObject* go = &b->gameObject();
    if (!go->activeInHierarchy_ || buildDepth_ > 0) return;
    if (on && !b->callbacksOn_) {
        if (!b->awoken_) {
            b->awoken_ = true;
            b->Awake();
        }
        if (!b->engineEnabled_) {
            b->engineEnabled_ = true;
            b->EngineEnable();
        }
        SetCallbacksOn(b, true);
        b->OnEnable();
        if (!b->started_ && !b->pendingStart_) {
            b->pendingStart_ = true;
            pendingStarts_.push_back(b);
        }
    } else if (!on && b->callbacksOn_) {
        SetCallbacksOn(b, false);
        b->OnDisable();
        if (b->engineEnabled_) {
            b->engineEnabled_ = false;
            b->EngineDisable();
        }
    }
}

// Moves the links and the active flags but writes no position, rotation or scale. Callbacks fire
// only for objects whose visibility differs under the new parent: moving a shown object below a
// hidden one disables its whole shown subtree.
void World::Reparent(GameObject* go, GameObject* np) {
    GameObject* old = go->transform_.parent_;
    if (old) {
        auto& s = old->transform_.children_;
        s.erase(std::remove(s.begin(), s.end(), go), s.end());
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    }
    // Read while the old parent is still linked. An object that becomes a root needs the value in
    // its own scene_, because DoSwitch decides by the roots alone what survives.
    int scene = go->scene();
    NoteStructureChange();
    go->transform_.parent_ = np;
    if (np) {
        np->transform_.children_.push_back(go);
    } else {
        go->scene_ = scene;
        roots_.push_back(go);
    }
    std::vector<GameObject*> changed;
    RefreshTree(go, np ? np->activeInHierarchy_ : true, changed);
    if (buildDepth_ > 0) return;
    for (GameObject* g : changed) {
        if (g->activeInHierarchy_) EnableCallbacks(g);
        else DisableCallbacks(g);
    }
}

// Parents are enabled before their children. A hidden object ends the descent, as nothing below it
// can be active, and the test is made afresh for each child, so a parent's Awake may still hide
// one.
void World::Activate(GameObject* root) {
    if (!root->activeInHierarchy_ || root->destroyPending_) return;
    EnableCallbacks(root);
    // Children may be added by the callbacks; index loop keeps that safe.
    for (size_t i = 0; i < root->transform_.children_.size(); ++i) Activate(root->transform_.children_[i]);
}

GameObject* World::Instantiate(const Prefab& prefab, Transform* parent) {
    return InstantiatePrefab(prefab, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent) {
    return InstantiatePrefab(prefab, parent, &position, &rotation);
}

GameObject* World::InstantiatePrefab(const Prefab& prefab, Transform* parent, const Vec3* position,
                                     const Quat* rotation) {
    if (!prefab.valid()) {
        Log::Error("Instantiate: the template is empty");
        return nullptr;
    }
    // Matched by the decrement in FinishCopy. The check for an empty template comes first, so the
    // early return leaves the depth balanced.
    ++buildDepth_;
    GameObject* root = CreateGameObject(prefab.name(), parent);
    prefab.Build(*root);
    return FinishCopy(root, position, rotation);
}

// The copy is whole: name it, place it, and only now let its Awakes and OnEnables run (unless it
// is itself part of a larger copy still being built).
GameObject* World::FinishCopy(GameObject* root, const Vec3* position, const Quat* rotation) {
    root->name += "(Clone)";
    if (position) root->transform_.SetPosition(*position);
    if (rotation) root->transform_.SetRotation(*rotation);
    --buildDepth_;
    if (buildDepth_ == 0) Activate(root);
    return root;
}

// Copies the tree without running callbacks, so it must be called with buildDepth_ raised.
// Destroyed components and children waiting for destruction are left out, and a component without
// a cloner is logged and skipped rather than failing the whole copy.
GameObject* World::CloneTree(const GameObject& src, Transform* parent) {
    GameObject* go = CreateGameObject(src.name, parent);
    go->tag = src.tag;
    go->layer = src.layer;
    go->transform_.localPosition = src.transform_.localPosition;
    go->transform_.localRotation = src.transform_.localRotation;
    go->transform_.localScale = src.transform_.localScale;
    for (auto& c : src.components_) {
        if (c->destroyed_) continue;
        if (!c->cloner_) {
            Log::Errorf("Instantiate: a component of '{}' cannot be copied", src.name);
            continue;
        }
        go->AttachComponent(c->cloner_(*c));
    }
    for (GameObject* child : src.transform_.children_)
        if (!child->destroyPending_) CloneTree(*child, &go->transform_);
    // The flags are written directly instead of through SetActive. By now the children have
    // computed theirs from this object's earlier state, which is why InstantiateCopy refreshes
    // everything below the root afterwards.
    go->activeSelf_ = src.activeSelf_;
    go->activeInHierarchy_ = go->activeSelf_ && (parent ? parent->gameObject().activeInHierarchy_ : true);
    NoteStructureChange();
    return go;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    return InstantiateCopy(original, parent, nullptr, nullptr);
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    return InstantiateCopy(original, parent, &position, &rotation);
}

GameObject* World::InstantiateCopy(const GameObject& original, Transform* parent, const Vec3* position,
                                   const Quat* rotation) {
    ++buildDepth_;
    GameObject* root = CloneTree(original, parent);
    // Children's hierarchy flags follow the root's final state.
    std::vector<GameObject*> ignored;
    for (GameObject* c : root->transform_.children_) RefreshTree(c, root->activeInHierarchy_, ignored);
    return FinishCopy(root, position, rotation);
}

// Only marks and queues; the object stays allocated and keeps its callbacks until FlushDestroys at
// the end of the frame. The Find functions pass over it from now on, and a repeated call does
// nothing.
void World::Destroy(GameObject* go) {
    if (!go || go->destroyPending_) return;
    go->destroyPending_ = true;
    NoteStructureChange();
    pendingDestroy_.push_back(go);
    // Its colliders stay in the physics until the end of the frame, but hear nothing more.
    if (physics_) physics_->DestroyRequested(*go);
}

void World::Destroy(GameObject* go, float delaySeconds) {
    if (!go) return;
    if (delaySeconds <= 0) return Destroy(go);
    // The id is kept rather than the pointer, so an object that dies earlier by another route is
    // simply not found when the time comes. The delay counts game time, which follows the time
    // scale.
    delayedDestroy_.push_back({time_ + delaySeconds, go->instanceId()});
}

void World::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    pendingComponentDestroy_.push_back(c->instanceId());
    // Set before DeactivateComponent, so an OnDisable that destroys the same component again
    // returns at once. OnDisable runs now, while OnDestroy and the freeing wait for FlushDestroys.
    c->destroyed_ = true;
    NoteStructureChange();
    ObjectTable::AdvanceEpoch();  // GetComponent skips it from now on
    DeactivateComponent(c);
}

// Runs the destroy callbacks and frees the subtree before returning, so pointers into it dangle
// afterwards.
void World::DestroyImmediate(GameObject* go) {
    if (!go) return;
    DestroyNow(go);
    CompactObjects();
}

// The mark goes on the topmost ancestor, because DoSwitch looks only at the scene of root objects.
// The whole tree around the object therefore survives with it.
void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    GameObject* r = go;
    while (r->transform_.parent_) r = r->transform_.parent_;
    r->scene_ = kDontDestroyScene;
}

// Runs the callbacks and unlinks the subtree, but frees nothing; memory goes in CompactObjects.
// Hence the object pointers callers hold, such as the batch in FlushDestroys, stay readable, and
// dead_ turns a second visit into a no-op.
void World::DestroyNow(GameObject* go) {
    if (go->dead_) return;
    if (go->activeInHierarchy_) {
        // Hide first, so OnDisable runs for the whole subtree before any OnDestroy.
        std::vector<GameObject*> changed;
        go->activeSelf_ = false;
        RefreshTree(go, false, changed);
        for (GameObject* g : changed) DisableCallbacks(g);
    }
    go->dead_ = true;
    go->destroyPending_ = true;
    NoteStructureChange();
    // Children first would leave parents pointing at freed children during OnDestroy; walk
    // the subtree parent-first and free everything at compaction.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (auto* b = Component::As<Behaviour>(c)) {
            StopRoutinesOf(b);
            // A behaviour that never woke gets no OnDestroy, and neither does one already marked
            // destroyed.
            if (b->awoken_ && !c->destroyed_) b->OnDestroy();
        }
        c->destroyed_ = true;
        c->EngineDestroy();
    }
    ObjectTable::AdvanceEpoch();  // its components are no longer found
    std::vector<GameObject*> kids = go->transform_.children_;
    for (GameObject* k : kids) DestroyNow(k);
    if (GameObject* p = go->transform_.parent_) {
        // When the parent is dying too, its child list is left alone, since both are freed
        // together. Only the top of the destroyed subtree has to be cut out of a living parent.
        if (!p->dead_) {
            auto& s = p->transform_.children_;
            s.erase(std::remove(s.begin(), s.end(), go), s.end());
        }
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    }
    anyDead_ = true;
}

template <class Pred>
void World::EraseRunningIf(Pred dead) {
    // Packs the survivors to the front and pulls runCursor_ back for each entry removed at or
    // before it. With the cursor at 3 and entries 1 and 3 dead, it ends at 1; the walk then steps
    // to 2, where old entry 4 now sits. The comparison uses the saved cursor because i counts old
    // positions.
    ptrdiff_t kept = 0;
    const ptrdiff_t cursor = runCursor_;
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(running_.size()); ++i) {
        if (dead(running_[i])) {
            if (walking_ && i <= cursor) --runCursor_;
            continue;
        }
        running_[kept++] = running_[i];
    }
    running_.resize(static_cast<size_t>(kept));
}

void World::CompactObjects() {
    if (!anyDead_) return;
    anyDead_ = false;
    // Behaviours are freed together with their objects on the last line, so every list holding raw
    // behaviour pointers has to drop them first. Routines of dead owners were already cancelled by
    // DestroyNow.
    auto deadBehaviour = [](Behaviour* b) { return b->destroyed_; };
    std::erase_if(behaviours_, deadBehaviour);
    EraseRunningIf(deadBehaviour);
    std::erase_if(addedBehaviours_, deadBehaviour);
    std::erase_if(pendingStarts_, deadBehaviour);
    CompactRoutines();
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->dead_; });
}

void World::FlushDestroys() {
    for (size_t i = 0; i < delayedDestroy_.size();) {
        if (delayedDestroy_[i].first <= time_ + kTimeEpsilon) {
            if (auto* go = static_cast<GameObject*>(ObjectTable::Lookup(delayedDestroy_[i].second))) Destroy(go);
            delayedDestroy_.erase(delayedDestroy_.begin() + i);
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // The queue is moved out before it is walked, because OnDestroy may queue more, which
        // would invalidate the iteration. The outer loop then picks up what was added.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (GameObject* go : batch) DestroyNow(go);
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (ObjectId id : comps) {
            // Looked up by id, since the component may have been freed in the meantime. One whose
            // object is dead was already dealt with by DestroyNow.
            auto* c = static_cast<Component*>(ObjectTable::Lookup(id));
            if (!c) continue;
            GameObject* go = &c->gameObject();
            if (go->dead_) continue;
            if (auto* b = Component::As<Behaviour>(c); b && b->awoken_) b->OnDestroy();
            c->EngineDestroy();
            anyDead_ = true;
            // Remove from the frame lists before freeing.
            if (auto* b = Component::As<Behaviour>(c)) {
                std::erase(behaviours_, b);
                EraseRunningIf([b](const Behaviour* x) { return x == b; });
                std::erase(addedBehaviours_, b);
                std::erase(pendingStarts_, b);
            }
            std::erase_if(go->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
    }
    CompactObjects();
}

GameObject* World::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyPending_ && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    FindGameObjectsWithTags({&tag, 1}, {&out, 1});
    return out;
}

void World::FindGameObjectsWithTags(std::span<const std::string_view> tags,
                                    std::span<std::vector<GameObject*>> out) const {
    assert(tags.size() == out.size());
    for (std::vector<GameObject*>& list : out) list.clear();
    // A tag's length and first letter folded into one bit of 64. Nearly every object is
    // "Untagged", whose bit none of the tags the game searches for has, so it is passed with one
    // test instead of a compare per tag; comparing each tag was a fifth of a bot run.
    auto signature = [](std::string_view t) {
        const unsigned first = t.empty() ? 0u : static_cast<unsigned char>(t[0]);
        // "Player" has length 6 and starts with 'P' (80), so 6 * 7 + 80 = 122, and 122 & 63 picks
        // bit 58. Two tags may share a bit; that costs only the full compares below and cannot
        // give a wrong match.
        return uint64_t{1} << ((t.size() * 7 + first) & 63);
    };
    uint64_t wanted = 0;
    for (std::string_view t : tags) wanted |= signature(t);
    // A hidden object's whole subtree is hidden, so it is passed over in one step: the levels a
    // scene has shown stay in it, hidden.
    auto visit = [&](auto& self, GameObject* go) -> void {
        if (!go->destroyPending_ && (wanted & signature(go->tag)))
            for (size_t i = 0; i < tags.size(); ++i)
                if (go->tag == tags[i]) {
                    out[i].push_back(go);
                    // An object goes into one list at most, so if a tag is given twice, only its
                    // first list is filled.
                    break;
                }
        for (GameObject* child : go->transform_.children_)
            if (child->activeInHierarchy_) self(self, child);
    };
    for (GameObject* root : roots_)
        if (root->activeInHierarchy_) visit(visit, root);
    // The walk meets objects in tree order, so sorting by sequence number is what makes the
    // results come out in creation order.
    auto created = [](const GameObject* a, const GameObject* b) { return a->seq_ < b->seq_; };
    for (std::vector<GameObject*>& list : out) std::sort(list.begin(), list.end(), created);
}

// ---------------------------------------------------------------- frame

// The order behaviours run in within a phase.
bool World::RunsBefore(const Behaviour* a, const Behaviour* b) {
    // Lower order first, then the older behaviour. The sequence number breaks ties, giving the
    // sorted lists one definite place for each behaviour.
    return a->order_ != b->order_ ? a->order_ < b->order_ : a->seq_ < b->seq_;
}

void World::MergeBehaviours() {
    if (addedBehaviours_.empty()) return;
    for (Behaviour* b : addedBehaviours_) {
        // Late additions with the usual order belong at the end, so most of the time a plain
        // append will do when orders are equal. Otherwise a binary search finds the place.
        if (behaviours_.empty() || RunsBefore(behaviours_.back(), b)) {
            behaviours_.push_back(b);
        } else {
            behaviours_.insert(std::upper_bound(behaviours_.begin(), behaviours_.end(), b, RunsBefore), b);
        }
        b->merged_ = true;
        // A behaviour enabled before the merge has its flag set but is not in running_ yet;
        // calling again with merged_ set inserts it.
        if (b->callbacksOn_) SetCallbacksOn(b, true);
    }
    addedBehaviours_.clear();
}

void World::SetCallbacksOn(Behaviour* b, bool on) {
    b->callbacksOn_ = on;
    // Before the merge only the flag is kept, and MergeBehaviours does the insertion later.
    if (!b->merged_) return;
    // A walk is at runCursor_; an entry coming or going at or before it moves it along, so the
    // walk goes on with the behaviour after the one it last called, as over the full list.
    if (on) {
        auto at = std::upper_bound(running_.begin(), running_.end(), b, RunsBefore);
        if (at != running_.begin() && *(at - 1) == b) return;
        const ptrdiff_t pos = at - running_.begin();
        running_.insert(at, b);
        // With the walk at 2, an entry inserted at 1 moves the cursor to 3, still on the behaviour
        // being called, so it is not called twice. The newcomer misses this walk; one inserted
        // after the cursor is still reached in it.
        if (walking_ && pos <= runCursor_) ++runCursor_;
    } else {
        auto at = std::lower_bound(running_.begin(), running_.end(), b, RunsBefore);
        if (at == running_.end() || *at != b) return;
        const ptrdiff_t pos = at - running_.begin();
        running_.erase(at);
        // If the behaviour at cursor 2 removes itself, the cursor drops to 1 and the loop's step
        // brings it to 2, where its successor now sits. Without this the successor would be
        // skipped.
        if (walking_ && pos <= runCursor_) --runCursor_;
    }
}

template <class Call>
void World::WalkRunning(Call call) {
    walking_ = true;
    // Both the cursor and the size are read on every round, because a callback can insert or
    // remove entries through SetCallbacksOn.
    for (runCursor_ = 0; runCursor_ < static_cast<ptrdiff_t>(running_.size()); ++runCursor_) call(running_[runCursor_]);
    walking_ = false;
}

void World::RunPendingStarts() {
    for (size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* b = pendingStarts_[i];
        b->pendingStart_ = false;
        // A behaviour switched off before its Start leaves the queue with pendingStart_ cleared,
        // so its next enabling queues it again. Starts queued from inside a Start are appended and
        // run in this same pass.
        if (b->destroyed_ || b->started_ || !b->callbacksOn_) continue;
        b->started_ = true;
        b->Start();
    }
    pendingStarts_.clear();
}

void World::RunFrame(float dt) {
    // A long hitch is cut to maxDeltaTime, which limits how many physics steps one frame has to
    // catch up with. The unscaled clock advances by the cut value too.
    if (dt > maxDeltaTime) dt = maxDeltaTime;
    if (dt < 0) dt = 0;
    ++clock_.frameCount;
    clock_.unscaledTime += dt;
    clock_.unscaledDeltaTime = dt;
    const double scaled = static_cast<double>(dt) * clock_.timeScale;
    const double target = time_ + scaled;

    // 1. physics steps catching up with game time
    const double step = clock_.fixedDeltaTime;
    // With a step of 0.02 and a target of 0.05, this runs at 0.02 and 0.04 and leaves 0.01 for a
    // later frame. During the steps the clock shows fixed time and the fixed delta, and both are
    // set back to frame values after the loop. The Starts and the merge come first in each step so
    // that new behaviours can take part in it.
    while (fixedTime_ + step <= target + kTimeEpsilon) {
        fixedTime_ += step;
        clock_.time = fixedTime_;
        clock_.deltaTime = static_cast<float>(step);
        RunPendingStarts();
        MergeBehaviours();
        WalkRunning([](Behaviour* b) {
            if (b->callbacksOn_ && b->started_ && !b->frameIdle_ && !(b->noCallback_ & Behaviour::kNoFixedUpdate))
                b->FixedUpdate();
        });
        if (physics_) physics_->Step(static_cast<float>(step));
    }
    time_ = target;
    clock_.time = time_;
    clock_.deltaTime = static_cast<float>(scaled);

    // 2. input
    inSlot_ = true;
    if (servicesClock_) servicesClock_();
    if (scriptSteps_) scriptSteps_();
    inSlot_ = false;
    if (pointer_) pointer_->ApplyQueued();
    if (inputDevices_) InputDevices::BeginFrame();
    // 3. work handed over from other threads
    MainThread::Drain(clock_.unscaledTime);
    // 4. pending Starts
    RunPendingStarts();
    // 5. Update
    MergeBehaviours();
    WalkRunning([](Behaviour* b) {
        if (b->callbacksOn_ && b->started_ && !b->frameIdle_ && !(b->noCallback_ & Behaviour::kNoUpdate)) b->Update();
    });
    // 6. timed routines
    ResumeRoutines(false);
    // 7. animators first, so a tween started by an animation event runs from this very frame
    if (animators_) animators_->Advance(static_cast<float>(scaled));
    if (tweens_) tweens_->Advance(static_cast<float>(scaled));
    // 8. LateUpdate
    MergeBehaviours();
    WalkRunning([](Behaviour* b) {
        if (b->callbacksOn_ && b->started_ && !b->frameIdle_ && !(b->noCallback_ & Behaviour::kNoLateUpdate))
            b->LateUpdate();
    });
    // 9. render
    Render();
    // 10. end of frame
    ResumeRoutines(true);
    // 11. destroys, then scene switches
    FlushDestroys();
    SwitchScenes();
}

int World::BehavioursWithFrameWork() const {
    int n = 0;
    // A behaviour not merged yet sits only in the added list, so both are counted and none is
    // counted twice.
    auto count = [&n](const std::vector<Behaviour*>& list) {
        for (const Behaviour* b : list)
            if (b->callbacksOn_ && !b->destroyed_ && b->HasFrameWork()) ++n;
    };
    count(behaviours_);
    count(addedBehaviours_);
    return n;
}

// Only a change is passed on. Behaviours are merged first so that freshly added ones hear it too,
// whether or not their Start has run.
void World::SetApplicationPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    MergeBehaviours();
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (b->callbacksOn_) b->OnApplicationPause(paused);
    }
}

// Game time stands still here, while waits measured on the unscaled clock can come due at the
// first frame after the pause.
void World::AdvanceClockWhilePaused(float dt) { clock_.unscaledTime += dt; }

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int buildIndex, SceneBuilder builder) { scenes_[buildIndex] = std::move(builder); }

void World::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Errorf("LoadScene: no scene with build index {}", buildIndex);
        return;
    }
    // Only noted here and carried out by SwitchScenes at the end of the frame, so the calling
    // object lives through the rest of it. A later call in the same frame replaces the earlier
    // one.
    pendingScene_ = buildIndex;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = buildIndex;
    op->started_ = clock_.unscaledTime;
    if (!HasScene(buildIndex)) {
        Log::Errorf("LoadSceneAsync: no scene with build index {}", buildIndex);
        // An unknown scene yields an operation that is already done, so code waiting on it does
        // not hang.
        op->done_ = true;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

void World::SwitchScenes() {
    int target = pendingScene_;
    pendingScene_ = -1;
    for (size_t i = 0; i < asyncLoads_.size(); ++i) {
        auto& op = asyncLoads_[i];
        // Progress climbs to 0.9 and holds there until activation is allowed. With
        // asyncLoadSeconds at 2, one second after the start gives 0.45. A LoadScene request takes
        // precedence, and just one asynchronous load can win per frame; the others stay queued.
        float p = asyncLoadSeconds <= 0 ? 0.9f
                                        : static_cast<float>(0.9 * (clock_.unscaledTime - op->started_) / asyncLoadSeconds);
        op->progress_ = std::min(0.9f, p);
        if (op->progress_ >= 0.9f && op->allowSceneActivation && target < 0) {
            target = op->scene_;
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
    std::erase_if(asyncLoads_, [](const std::shared_ptr<AsyncOperation>& op) { return op->done_; });
    if (target >= 0) DoSwitch(target);
}

void World::DoSwitch(int index) {
    // Gathered into a list first, because DestroyNow removes entries from roots_.
    std::vector<GameObject*> old;
    for (GameObject* r : roots_)
        if (r->scene_ != kDontDestroyScene) old.push_back(r);
    for (GameObject* r : old) DestroyNow(r);
    FlushDestroys();
    activeScene_ = index;
    // The builder runs with activation held back, so no Awake sees a half-built scene. The roots
    // it added lie behind firstRoot and are activated afterwards from a copy, since their
    // callbacks may change roots_.
    ++buildDepth_;
    size_t firstRoot = roots_.size();
    scenes_[index](*this);
    --buildDepth_;
    std::vector<GameObject*> fresh(roots_.begin() + static_cast<long>(std::min(firstRoot, roots_.size())), roots_.end());
    if (buildDepth_ == 0)
        for (GameObject* r : fresh) Activate(r);
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Behaviour* owner, Routine routine) {
    if (!routine.valid()) return {};
    if (owner && !owner->gameObject().activeInHierarchy_) {
        Log::Errorf("StartCoroutine: '{}' is inactive, the routine was not started", owner->gameObject().name);
        return {};
    }
    auto st = std::make_unique<RoutineState>();
    st->handle = routine.Release();
    st->owner = owner;
    if (owner) st->ownerId = owner->instanceId();
    st->id = nextRoutineId_++;
    st->handle.promise().state = st.get();
    RoutineState* raw = st.get();
    routines_.push_back(std::move(st));
    uint64_t id = raw->id;
    // The body runs up to its first wait before StartRoutine returns, so a routine that never
    // waits is already finished when the caller gets the handle.
    Resume(*raw);
    return RoutineHandle{id};
}

void World::Resume(RoutineState& r) {
    if (r.done || r.cancelled || r.running) return;
    r.wait = WaitKind::None;
    r.predicate = nullptr;
    // Resumes can nest, for instance when a routine starts another one. The outer routine is
    // restored afterwards, and CompactRoutines frees nothing while any is current.
    RoutineState* prev = currentRoutine_;
    currentRoutine_ = &r;
    r.running = true;
    r.handle.resume();
    r.running = false;
    currentRoutine_ = prev;
    if (r.handle.done()) {
        FinishRoutine(r);
    } else if (r.cancelled) {
        r.handle.destroy();
        r.handle = {};
    }
}

void World::FinishRoutine(RoutineState& r) {
    r.done = true;
    if (r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    uint64_t id = r.id;
    // An index loop, because a resumed waiter may start routines and grow the vector. The states
    // are held by pointer, so references to them survive that. A waiter that finishes calls back
    // into this method and wakes its own waiters in turn.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState& w = *routines_[i];
        if (w.wait == WaitKind::Routine && w.waitingFor == id && !w.done && !w.cancelled) Resume(w);
    }
}

void World::StopRoutine(RoutineHandle h) {
    for (auto& r : routines_)
        if (r->id == h.id && !r->done) {
            r->cancelled = true;
            if (!r->running && r->handle) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

void World::StopRoutinesOf(const Behaviour* owner) {
    for (auto& r : routines_)
        if (r->owner == owner && !r->done && !r->cancelled) {
            r->cancelled = true;
            if (!r->running && r->handle) {
                r->handle.destroy();
                r->handle = {};
            }
        }
}

// Finished routines are dropped from the list sooner or later, so an unknown id counts as not
// running. Ids come from a rising counter, so an old handle does not match a newer routine.
bool World::RoutineRunning(uint64_t id) const {
    for (auto& r : routines_)
        if (r->id == id) return !r->done && !r->cancelled;
    return false;
}

size_t World::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_) n += (!r->done && !r->cancelled) ? 1 : 0;
    return n;
}

void World::ResumeRoutines(bool endOfFrame) {
    // The count is fixed up front, so routines started during the pass are not visited until the
    // next one.
    const size_t n = routines_.size();
    const long frame = clock_.frameCount;
    for (size_t i = 0; i < n; ++i) {
        RoutineState& r = *routines_[i];
        if (r.done || r.cancelled || r.running) continue;
        bool due = false;
        switch (r.wait) {
            case WaitKind::EndOfFrame: due = endOfFrame; break;
            // The frame test makes a timed wait last at least until the next frame, even with a
            // zero delay. Until has no such test, so its predicate can be asked in the very frame
            // the wait began. Routine waits are woken by FinishRoutine instead.
            case WaitKind::Seconds: due = !endOfFrame && r.frame < frame && time_ + kTimeEpsilon >= r.until; break;
            case WaitKind::Realtime: due = !endOfFrame && r.frame < frame && clock_.unscaledTime + kTimeEpsilon >= r.until; break;
            case WaitKind::Frame: due = !endOfFrame && r.frame < frame; break;
            case WaitKind::Until: due = !endOfFrame && r.predicate && r.predicate(); break;
            case WaitKind::None:
            case WaitKind::Routine: break;
        }
        if (due) Resume(r);
    }
    CompactRoutines();
}

void World::CompactRoutines() {
    if (currentRoutine_) return;  // never free a state while some routine is on the stack
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) {
        return (r->done || r->cancelled) && !r->running;
    });
}

// ---------------------------------------------------------------- shorthands

GameObject* Instantiate(const Prefab& p, Transform* parent) { return World::Current().Instantiate(p, parent); }
// These free functions act on the current world, so with several worlds alive they reach the
// newest one, not necessarily the one the objects passed in belong to.
GameObject* Instantiate(const Prefab& p, const Vec3& pos, const Quat& rot, Transform* parent) {
    return World::Current().Instantiate(p, pos, rot, parent);
}
GameObject* Instantiate(const GameObject& o, Transform* parent) { return World::Current().Instantiate(o, parent); }
GameObject* Instantiate(const GameObject& o, const Vec3& pos, const Quat& rot, Transform* parent) {
    return World::Current().Instantiate(o, pos, rot, parent);
}
void Destroy(GameObject* go) { World::Current().Destroy(go); }
void Destroy(GameObject* go, float delay) { World::Current().Destroy(go, delay); }
void Destroy(Component* c) { World::Current().Destroy(c); }
void DontDestroyOnLoad(GameObject* go) { World::Current().DontDestroyOnLoad(go); }

}  // namespace fl
