/*
 * Hands out and takes back the ids that handles look up, reusing the most recently freed slot
 * first. The tables are function-local statics, so they exist from their first use.
 */
#include "platform/object.h"

namespace fl {

std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static std::vector<Slot> slots(1);
    return slots;
}

std::vector<uint32_t>& ObjectTable::FreeList() {
    static std::vector<uint32_t> free;
    return free;
}

uint64_t& ObjectTable::Epoch() {
    static uint64_t epoch = 0;
    return epoch;
}

ObjectId ObjectTable::Register(Object* o) {
    auto& slots = Slots();
    auto& free = FreeList();
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].object = o;
    return {index, slots[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return;
    Slot& s = slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    // Ids given out with generation 1 stop matching once the slot reads 2, even after another
    // object moves in.
    ++s.generation;
    AdvanceEpoch();
    FreeList().push_back(id.index);
}

}  // namespace fl
