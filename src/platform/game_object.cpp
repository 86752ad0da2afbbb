/*
 * Works out world poses from local ones, keeps children in order, and supplies the memory for game
 * objects. A transform stores its local pose, and world values come from walking up the parents,
 * with the matrix cached behind build numbers. Changes to activity, parent links and routines are
 * handed to World, which the object reaches through its own pointer; the static searches ask the
 * current world instead. Object memory comes from a pool of equal cells guarded by a mutex, while
 * the transforms have no lock.
 */
#include "platform/game_object.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// The casts to void use up the arguments, so a build without the sanitizer has no unused values.
#define FL_POISON(p, n) ((void)(p), (void)(n))
#define FL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "platform/log.h"
#include "platform/world.h"

namespace fl {

TagName& TagName::operator=(std::string_view text) {
    // Writing the same text again is not a change, so tag searches kept by others stay valid.
    if (text_ != text) {
        text_.assign(text);
        World::NoteStructureChange();
    }
    return *this;
}

// ---- GameObject cells ----

namespace {
// Chunks of GameObject-sized cells. A fresh chunk hands its cells out in address order; freed
// cells are reused first. Chunks are kept for the life of the process. Under AddressSanitizer a
// free cell is poisoned, so a use after free is still caught.
class ObjectCells {
public:
    void* Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!free_) Grow();
        Cell* c = free_;
        // Must come before the read of c->next, as Put poisoned the whole cell, link included.
        FL_UNPOISON(c, kCell);
        free_ = c->next;
        return c;
    }
    void Give(void* p) {
        std::lock_guard<std::mutex> lock(mutex_);
        Put(static_cast<Cell*>(p));
    }

private:
    // A free cell holds the list link in its own first bytes, so the list needs no memory of its
    // own. The link overwrites what was left of the dead object.
    struct Cell {
        Cell* next;
    };
    static constexpr std::size_t kCell = sizeof(GameObject);
    static constexpr std::size_t kChunkCells = 64;

    // Expects the mutex to be held by the caller. Poisoning comes last, since a write to the link
    // after it would be reported.
    void Put(Cell* c) {
        c->next = free_;
        free_ = c;
        FL_POISON(c, kCell);
    }
    void Grow() {
        // GameObject asks for 64-byte alignment, more than plain new promises. Its size is a
        // multiple of that, so aligning the chunk aligns each cell in it.
        auto* chunk = static_cast<char*>(::operator new(kCell * kChunkCells, std::align_val_t{alignof(GameObject)}));
        chunks_.push_back(chunk);
        // The list gives back the last cell put in, so filling it from the far end leaves cell 0
        // on top and the following cells after it.
        for (std::size_t i = kChunkCells; i-- > 0;) Put(reinterpret_cast<Cell*>(chunk + i * kCell));
    }

    std::mutex mutex_;
    Cell* free_ = nullptr;
    std::vector<char*> chunks_;  // held, so leak checkers see them as still in use
};

// Never destroyed: objects may be freed during static destruction.
ObjectCells& Cells() {
    static ObjectCells* cells = new ObjectCells;
    return *cells;
}
}  // namespace

void* GameObject::operator new(std::size_t size) {
    // A cell fits exactly one GameObject, so a larger derived type would write into its neighbour.
    assert(size == sizeof(GameObject) && "nothing derives from GameObject");
    (void)size;
    return Cells().Take();
}
// New-expressions choose this form because the type is over-aligned. The alignment argument can be
// dropped, as the cells already have it.
void* GameObject::operator new(std::size_t size, std::align_val_t) { return operator new(size); }
void GameObject::operator delete(void* p) noexcept {
    if (p) Cells().Give(p);
}
void GameObject::operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }

// ---- Transform ----

Mat4 Transform::localMatrix() const {
    return glm::translate(Mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
           glm::scale(Mat4(1.0f), localScale);
}

namespace {
// One counter serves all transforms, so a number names one build of one matrix, and a child
// notices a new parent as surely as a moved one. It is raised before use, which keeps 0 free for
// "not built" and "no parent".
uint64_t g_lastWorldBuild = 0;

// Bit for bit, so a -0 written over a 0 (which changes the matrix's signs) counts as a change.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

uint32_t NextComponentTypeId() {
    static std::atomic<uint32_t> next{0};
    return ++next;
}

// Brings the ancestors up to date first, then compares. If a grandparent moves and gets build 8,
// the parent finds its recorded number out of date and rebuilds as 9, which in turn makes this one
// rebuild. With nothing changed, a call costs one comparison of poses per level.
const Mat4& Transform::WorldMatrix() const {
    const Transform* parent = parent_ ? &parent_->transform_ : nullptr;
    const Mat4* parentWorld = parent ? &parent->WorldMatrix() : nullptr;
    // Read only after the parent's WorldMatrix() call above, which may have given it a new number.
    const uint64_t parentBuild = parent ? parent->world_.build : 0;
    WorldCache& c = world_;
    // A build of 0 fails even if the pose equals the cache's defaults, so a parent has a real
    // number before a child records it.
    if (c.build != 0 && c.parentBuild == parentBuild && SameBits(c.position, localPosition) &&
        SameBits(c.rotation, localRotation) && SameBits(c.scale, localScale))
        return c.matrix;
    const Mat4 local = localMatrix();
    c.matrix = parentWorld ? *parentWorld * local : local;
    c.position = localPosition;
    c.rotation = localRotation;
    c.scale = localScale;
    c.parentBuild = parentBuild;
    c.build = ++g_lastWorldBuild;
    return c.matrix;
}

// Uses the parent's matrix alone, so asking for a position does not rebuild this transform's own
// matrix.
Vec3 Transform::position() const {
    if (!parent_) return localPosition;
    return Vec3(parent_->transform_.WorldMatrix() * Vec4(localPosition, 1.0f));
}

void Transform::SetPosition(const Vec3& p) {
    if (!parent_) {
        localPosition = p;
        return;
    }
    localPosition = parent_->transform_.InverseTransformPoint(p);
}

// Multiplies the rotations up the chain rather than taking them out of the matrix, where scale
// would be mixed in.
Quat Transform::rotation() const {
    if (!parent_) return localRotation;
    return parent_->transform_.rotation() * localRotation;
}

void Transform::SetRotation(const Quat& q) {
    if (!parent_) {
        localRotation = glm::normalize(q);
        return;
    }
    // Solves parent * local = q for the local rotation, so rotation() gives q back. Normalizing
    // keeps rounding errors from growing over repeated calls.
    localRotation = glm::normalize(glm::inverse(parent_->transform_.rotation()) * q);
}

// Multiplies axis by axis: a local x scale of 3 under a parent of 2 gives 6.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale;
    return parent_->transform_.lossyScale() * localScale;
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(WorldMatrix() * Vec4(p, 1.0f)); }

// Needs an invertible matrix, so no scale in the chain may be 0. SetPosition depends on this for
// objects with a parent.
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(WorldMatrix()) * Vec4(p, 1.0f));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // A target at the object's own position gives no direction, and normalizing it would divide by
    // almost zero, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // quatLookAtLH builds a rotation whose +z looks along dir: our forward axis.
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == parent_) return;
    // Walks up from the new parent. Meeting this object there would close a loop, and the walks up
    // the parents would then never end.
    for (GameObject* g = np; g; g = g->transform_.parent_)
        if (g == owner_) {
            Log::Error("SetParent: an object cannot become a child of its own descendant");
            return;
        }
    // The world pose has to be read before Reparent, because it is derived from the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    owner_->world().Reparent(owner_, np);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides the parent's scale out again: a world scale of 6 under a parent of 2 needs a
        // local 3. On an axis where the parent is 0, the world value is kept, as there is nothing
        // to divide by.
        Vec3 ps = np ? np->transform_.lossyScale() : Vec3(1.0f);
        localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                          ps.z != 0 ? ws.z / ps.z : ws.z);
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Errorf("GetChild: index {} out of range on '{}' ({} children)", index, owner_->name, childCount());
        return nullptr;
    }
    return &children_[index]->transform_;
}

// An object missing from its list gives 0, the same answer as for the first one.
int Transform::GetSiblingIndex() const {
    const auto& sibs = parent_ ? parent_->transform_.children_ : owner_->world().RootObjects();
    auto it = std::find(sibs.begin(), sibs.end(), owner_);
    return it == sibs.end() ? 0 : static_cast<int>(it - sibs.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;  // root order is creation order
    auto& sibs = parent_->transform_.children_;
    auto it = std::find(sibs.begin(), sibs.end(), owner_);
    if (it == sibs.end()) return;
    sibs.erase(it);
    // Clamped after the erase, so the index counts places among the other siblings. With three
    // children, the huge value from SetAsLastSibling becomes 2, the end of the list.
    index = std::clamp(index, 0, static_cast<int>(sibs.size()));
    sibs.insert(sibs.begin() + index, owner_);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// An empty path gives this transform itself. Each level settles on the first live child with a
// matching name and does not go back: with two children called "a", "a/b" looks only under the
// first.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name == part && !c->destroyPending()) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// A transform counts as a child of itself, and a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent()) if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent()) t = t->parent();
    return t;
}

// ---- Component / Behaviour ----

Transform& Component::transform() const { return go_->transform(); }
// These read through the owner, which is null until AttachComponent sets it, so a component's
// constructor must not call them.
const std::string& Component::name() const { return go_->name; }
const std::string& Component::tag() const { return go_->tag; }
bool Component::CompareTag(std::string_view t) const { return go_->tag == t; }

void Behaviour::SetEnabled(bool on) { gameObject().world().SetBehaviourEnabled(this, on); }
bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    return gameObject().world().StartRoutine(this, std::move(routine));
}
void Behaviour::StopCoroutine(RoutineHandle h) { gameObject().world().StopRoutine(h); }
void Behaviour::StopAllCoroutines() { gameObject().world().StopRoutinesOf(this); }

namespace {
// Both parameters are taken by value, so they live in the coroutine's frame after Invoke has
// returned. If the routine is stopped during the wait, fn does not run.
Routine DelayedCall(std::function<void()> fn, float seconds) {
    co_await WaitForSeconds(seconds);
    fn();
}
}  // namespace

RoutineHandle Behaviour::Invoke(std::function<void()> fn, float seconds) {
    return StartCoroutine(DelayedCall(std::move(fn), seconds));
}

// ---- GameObject ----

void GameObject::SetActive(bool active) { world_->SetActive(this, active); }

// The topmost ancestor decides, so a child's own scene_ is not consulted while it has a parent.
int GameObject::scene() const {
    const GameObject* g = this;
    while (g->transform_.parent_) g = g->transform_.parent_;
    return g->scene_;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->go_ = this;
    // A component made by copying another carries the source's flags along. Clearing them, here
    // and in the block below, keeps a copy from passing as already awoken or started; enabled_ is
    // left alone, so a copy of a disabled behaviour stays disabled.
    raw->engineEnabled_ = false;
    raw->destroyed_ = false;
    if (auto* b = Component::As<Behaviour>(raw)) {
        b->awoken_ = false;
        b->started_ = false;
        b->callbacksOn_ = false;
        b->merged_ = false;
        b->pendingStart_ = false;
    }
    // The list takes ownership before the world is told, so GetComponent already finds the
    // component during that call. From here on only raw can be used, as c is empty after the move.
    components_.push_back(std::move(c));
    world_->OnComponentAdded(raw);
}

GameObject* GameObject::Find(std::string_view name) { return World::Current().Find(name); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return World::Current().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    return World::Current().FindGameObjectsWithTag(tag);
}

}  // namespace fl
