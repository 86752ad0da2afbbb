#pragma once
// The store of donut shapes and hands, on the game manager's ui_Store panel. This is its core:
// the two owned lists in their saved form and the operations that record an item won on the
// unlock panel. The panel itself (tabs, item buttons, prices, unlocks by cash or ad, the
// use-now panel and the tutorial) builds on these fields.
//
//   store->UpdateUnlockedHands(3);   // hand item 3 is owned; "Hands" saved; a new target drawn
//   store->UpdateUnlockedShapes(0);  // item 0 is always owned: only a new shape target is drawn
#include <optional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "shop/unlock_targets.h"

namespace fl {

class Store : public Behaviour {
public:
    // Entry i is i when item i is owned, else 0 (item 0 always owned).
    OwnedItems unlockedShapes = DefaultOwnedItems(StoreTrack::Shapes);
    OwnedItems unlockedHands = DefaultOwnedItems(StoreTrack::Hands);
    // The saved strings while they are read or built.
    std::string tempShapeStr, tempHandStr;
    // Scratch: the locked items of the list whose next target is being drawn.
    std::vector<int> lockedShapes;

    // Record item `tempIndex` (0 to 5) of a track as owned, save both lists and draw that track's
    // next unlock target. The lists are first read from the saved strings when this store has not
    // loaded them yet, so nothing owned from an earlier run is lost.
    void UpdateUnlockedShapes(int tempIndex);
    void UpdateUnlockedHands(int tempIndex);

    // Writes both lists as their digits to "Shapes" and "Hands", except a list read from a
    // damaged string and not changed since: winning a hand must not replace the saved shapes
    // with what could be read of them.
    void UpdateSavedData();
    // Reads "Shapes" and "Hands" into the lists (the store does it each time it is shown), then
    // checks each track's saved target against them (NextUnlockTarget), so a target that names
    // an owned item is drawn again.
    void LoadSavedLists();
    bool listsLoaded() const { return listsLoaded_; }

private:
    void RecordUnlocked(StoreTrack track, OwnedItems& list, int tempIndex);
    bool listsLoaded_ = false;
    // A list as it was read, when its saved string was damaged.
    std::optional<OwnedItems> damagedShapes_, damagedHands_;
};

}  // namespace fl
