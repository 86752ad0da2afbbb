#pragma once
// What the player owns of the two store tracks (donut shapes and hands) and which item is the
// next to be won. The store and the unlock panel both work from these, so a target is never
// judged two ways:
//
//   OwnedItems hands = ReadOwnedItems(StoreTrack::Hands);
//   std::optional<int> picture = NextUnlockTarget(StoreTrack::Hands, hands);  // 0..4, or none
//
// Each track has six items; item 0 is always owned. An owned list holds i at entry i when item i
// is owned and 0 when not, and is saved as its six digits ("Shapes" "012345", "Hands" "000300").
// A target is saved as a picture index, item - 1 (0 to 4), or 5 when nothing is left to win.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "startup/saved_keys.h"

namespace fl {

enum class StoreTrack { Shapes, Hands };

inline constexpr int kStoreItems = 6;
// The saved target that means "nothing left to unlock on this track".
inline constexpr int kNoUnlockTarget = 5;

using OwnedItems = std::array<int, kStoreItems>;

// What a first start owns: every shape, and hand 0 only.
OwnedItems DefaultOwnedItems(StoreTrack track);
// "Shapes" / "Hands", and "UnlockIndex" / "UnlockHandIndex".
TextKey OwnedItemsKey(StoreTrack track);
IntKey UnlockTargetKey(StoreTrack track);

// The owned list in its saved form: digit i is entry i.
std::string OwnedItemsText(const OwnedItems& owned);
// Reads a saved list. Position i (1 to 5) is owned only when it holds the digit i; a 0, any
// other character or a missing position means locked (an edited string never hands out an
// item), item 0 is always owned, and extra characters are ignored. Such a string gives one error line
// naming the key; the saved text itself is left as it is (the next save of the list rewrites it).
// An absent key reads as the first-start list without an error.
// `wellFormed`, when given, tells whether the text was a clean list.
OwnedItems ParseOwnedItems(StoreTrack track, const std::string& text, bool* wellFormed = nullptr);
OwnedItems ReadOwnedItems(StoreTrack track, bool* wellFormed = nullptr);

// The items (1 to 5) of a list that are not owned, in order.
std::vector<int> LockedItems(const OwnedItems& owned);

// One of `locked` (item indices) with equal chances, as its picture index (item - 1), or
// kNoUnlockTarget when `locked` is empty. Saves nothing.
int PickUnlockTarget(std::span<const int> locked);

// The next-target rule: picks one of `locked` (item indices) with equal chances and saves its
// picture index (item - 1) as the track's target, or kNoUnlockTarget when `locked` is empty.
// Returns what it saved.
int DrawUnlockTarget(StoreTrack track, std::span<const int> locked);

// The next item to win on a track, as a picture index (0 to 4), or nothing when every item is
// owned. The saved target stands when it names a locked item (an absent one reads as picture 0);
// one that names an owned item, "nothing left" while an item is still locked, or a value outside
// 0 to 5 is drawn again by the rule above (the last with one error line naming the key).
std::optional<int> NextUnlockTarget(StoreTrack track, const OwnedItems& owned);

}  // namespace fl
