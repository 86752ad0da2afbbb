/*
 * Turns saved ownership text into lists and back, and keeps a saved target that names a locked
 * item. ReadOwnedItems supplies the list, LockedItems reduces it to what can still be won, and
 * NextUnlockTarget keeps the saved target or has DrawUnlockTarget save a new one. PickUnlockTarget
 * makes the same draw without saving, for callers that write the target together with other
 * values.
 */
#include "shop/unlock_targets.h"

#include <fmt/format.h>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/text_escape.h"

namespace fl {

OwnedItems DefaultOwnedItems(StoreTrack track) {
    if (track == StoreTrack::Shapes) return {0, 1, 2, 3, 4, 5};
    return {0, 0, 0, 0, 0, 0};
}

TextKey OwnedItemsKey(StoreTrack track) { return track == StoreTrack::Shapes ? keys::Shapes : keys::Hands; }
IntKey UnlockTargetKey(StoreTrack track) {
    return track == StoreTrack::Shapes ? keys::UnlockIndex : keys::UnlockHandIndex;
}

std::string OwnedItemsText(const OwnedItems& owned) {
    std::string out;
    // Relies on each entry being a single digit, so that position and item number match when the
    // text is read back.
    for (int v : owned) out += std::to_string(v);
    return out;
}

// Each position is judged alone, so one bad character costs one item: "01x3" gives {0, 1, 0, 3, 0,
// 0} and notes position 2 as wrong and 4 and 5 as missing.
OwnedItems ParseOwnedItems(StoreTrack track, const std::string& text, bool* wellFormed) {
    OwnedItems owned{};
    std::string problems;
    auto note = [&](const std::string& what) { problems += (problems.empty() ? "" : "; ") + what; };
    if (!text.empty() && text[0] != '0') note("position 0 is not 0");
    for (int i = 1; i < kStoreItems; ++i) {
        const auto at = static_cast<size_t>(i);
        if (at >= text.size()) {
            note(fmt::format("position {} is missing", i));
            owned[at] = 0;
        } else if (text[at] == '0' + i) {
            owned[at] = i;
        } else if (text[at] == '0') {
            owned[at] = 0;
        } else {
            note(fmt::format("position {} is '{}', not 0 or {}", i, EscapeText(text.substr(at, 1)), i));
            owned[at] = 0;
        }
    }
    if (text.size() > static_cast<size_t>(kStoreItems)) note(fmt::format("{} characters, not 6", text.size()));
    if (wellFormed) *wellFormed = problems.empty();
    if (!problems.empty())
        // Quoted with escapes and cut: a hand-edited list may hold anything, newlines included.
        Log::Errorf("saved \"{}\" is {}: {}; those positions read as locked", OwnedItemsKey(track).name,
                    QuoteText(text), problems);
    return owned;
}

OwnedItems ReadOwnedItems(StoreTrack track, bool* wellFormed) {
    const TextKey key = OwnedItemsKey(track);
    // An absent key must not reach the parser, which would report five missing positions and lock
    // all the shapes a first start owns.
    if (!HasSaved(key)) {
        if (wellFormed) *wellFormed = true;
        return DefaultOwnedItems(track);
    }
    return ParseOwnedItems(track, ReadSaved(key, OwnedItemsText(DefaultOwnedItems(track))), wellFormed);
}

std::vector<int> LockedItems(const OwnedItems& owned) {
    std::vector<int> locked;
    for (int i = 1; i < kStoreItems; ++i)
        if (owned[static_cast<size_t>(i)] == 0) locked.push_back(i);
    return locked;
}

int PickUnlockTarget(std::span<const int> locked) {
    if (locked.empty()) return kNoUnlockTarget;
    return locked[static_cast<size_t>(Random::Range(0, static_cast<int>(locked.size())))] - 1;
}

int DrawUnlockTarget(StoreTrack track, std::span<const int> locked) {
    const int target = PickUnlockTarget(locked);
    WriteSaved(UnlockTargetKey(track), target);
    return target;
}

std::optional<int> NextUnlockTarget(StoreTrack track, const OwnedItems& owned) {
    const IntKey key = UnlockTargetKey(track);
    const int saved = ReadSaved(key, 0);
    const std::vector<int> locked = LockedItems(owned);
    // Targets count from 0 and items from 1, so a saved 2 checks item 3. The upper bound keeps
    // saved + 1 within the list.
    if (saved >= 0 && saved < kNoUnlockTarget && owned[static_cast<size_t>(saved + 1)] == 0) return saved;
    // A saved 5 is accepted only while nothing is locked; otherwise it falls through to a new
    // draw, without an error line.
    if (saved == kNoUnlockTarget && locked.empty()) return std::nullopt;
    if (saved < 0 || saved > kNoUnlockTarget)
        Log::Errorf("saved \"{}\" is {}, not a picture index from 0 to {}; a new target is drawn", key.name, saved,
                    kNoUnlockTarget);
    const int drawn = DrawUnlockTarget(track, locked);
    if (drawn == kNoUnlockTarget) return std::nullopt;
    return drawn;
}

}  // namespace fl
