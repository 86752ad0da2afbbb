#pragma once
// Every scene object and component has an id with a generation. Handles (Ref<T>) keep the id
// and read as empty once the thing is destroyed, so nothing holds a dangling pointer.
#include <cassert>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace fl {

class Object;

struct ObjectId {
    uint32_t index = 0;  // 0 is never used, so a default id is empty
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

// The process-wide table from ids to live objects.
class ObjectTable {
public:
    static ObjectId Register(Object* o);
    static void Unregister(ObjectId id);
    static Object* Lookup(ObjectId id) {
        auto& s = Slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    // Moves on whenever an object is freed or a component is marked destroyed. Until it moves,
    // every Lookup gives what it gave before and every GetComponent that found a component
    // finds the same one, so raw pointers found through handles may be kept and used as they are.
    static uint64_t epoch() { return Epoch(); }
    static void AdvanceEpoch() { ++Epoch(); }
    // Read-only figures for long runs: handles that name a live object or component now, and the
    // slots the table has grown to (freed slots are reused, so this plateaus unless objects leak).
    static size_t LiveCount() { return Slots().size() - 1 - FreeList().size(); }
    static size_t SlotCount() { return Slots().size() - 1; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
    static uint64_t& Epoch();
};

class Object {
public:
    Object() : id_(ObjectTable::Register(this)) {}
    Object(const Object&) : id_(ObjectTable::Register(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { ObjectTable::Unregister(id_); }
    ObjectId instanceId() const { return id_; }

private:
    ObjectId id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->instanceId() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return static_cast<T*>(ObjectTable::Lookup(id_)); }
    T* operator->() const {
        T* p = get();
        assert(p && "use of a destroyed or empty reference");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_;
};

}  // namespace fl
