#pragma once
// Raw pointers found through handles, kept from one step to the next.
//
// A per-step loop over thousands of objects cannot afford a table look-up per handle: each one
// misses the caches. Instead it keeps what the look-ups found in a compact list, walked in
// order, and uses it only while it still holds: the object table's epoch has not moved (no object
// freed, no component marked destroyed, so every handle still names what it named) and the
// handles are the ones the list was built from. This is the one sanctioned way to keep a raw
// pointer past the current call.
//
//   if (!links_.Holds(BodyParts)) {
//       links_.Clear();
//       for (const Ref<GameObject>& r : BodyParts) links_.Add(r.id(), r.get());
//   }
//
// An entry is whatever the loop needs of one handle (a pointer, or a small record of pointers
// and counts). Rebuilding a list no longer than before allocates nothing.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/object.h"

namespace fl {

template <class Entry>
class PointerList {
public:
    // Starts a new build, as of the object table's current epoch.
    void Clear() {
        ids_.clear();
        entries_.clear();
        epoch_ = ObjectTable::epoch();
        built_ = true;
    }
    // The entry for the handle with this id.
    void Add(ObjectId id, const Entry& entry) {
        ids_.push_back(id);
        entries_.push_back(entry);
    }
    // The next Holds fails, so the list is built afresh.
    void Invalidate() { built_ = false; }

    // Built, and nothing freed since: every entry still shows what its handle names.
    bool Fresh() const { return built_ && epoch_ == ObjectTable::epoch(); }
    // Fresh, and built from exactly these handles in this order.
    template <class Handles>
    bool Holds(const Handles& handles) const {
        return Fresh() && Matches(0, ids_.size(), handles);
    }
    // Whether entries [first, first + count) were built from exactly these handles in this order
    // (the epoch is not checked: a loop checks it once with Fresh or Holds).
    template <class Handles>
    bool Matches(std::size_t first, std::size_t count, const Handles& handles) const {
        if (std::size(handles) != count || first + count > ids_.size()) return false;
        const ObjectId* ids = ids_.data() + first;
        for (const auto& h : handles)
            if (!(h.id() == *ids++)) return false;
        return true;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    std::span<const Entry> Slice(std::size_t first, std::size_t count) const {
        return std::span<const Entry>(entries_).subspan(first, count);
    }

private:
    std::vector<ObjectId> ids_;
    std::vector<Entry> entries_;
    uint64_t epoch_ = 0;
    bool built_ = false;
};

}  // namespace fl
