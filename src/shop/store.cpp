#include "shop/store.h"

#include <cassert>

#include "platform/log.h"

namespace fl {

void Store::LoadSavedLists() {
    bool shapesClean = true, handsClean = true;
    unlockedShapes = ReadOwnedItems(StoreTrack::Shapes, &shapesClean);
    unlockedHands = ReadOwnedItems(StoreTrack::Hands, &handsClean);
    damagedShapes_.reset();
    damagedHands_.reset();
    if (!shapesClean) damagedShapes_ = unlockedShapes;
    if (!handsClean) damagedHands_ = unlockedHands;
    tempShapeStr = OwnedItemsText(unlockedShapes);
    tempHandStr = OwnedItemsText(unlockedHands);
    listsLoaded_ = true;
    NextUnlockTarget(StoreTrack::Shapes, unlockedShapes);
    NextUnlockTarget(StoreTrack::Hands, unlockedHands);
}

void Store::UpdateSavedData() {
    tempHandStr = OwnedItemsText(unlockedHands);
    tempShapeStr = OwnedItemsText(unlockedShapes);
    if (damagedHands_ != unlockedHands) {
        WriteSaved(keys::Hands, tempHandStr);
        damagedHands_.reset();
    }
    if (damagedShapes_ != unlockedShapes) {
        WriteSaved(keys::Shapes, tempShapeStr);
        damagedShapes_.reset();
    }
}

void Store::UpdateUnlockedShapes(int tempIndex) { RecordUnlocked(StoreTrack::Shapes, unlockedShapes, tempIndex); }
void Store::UpdateUnlockedHands(int tempIndex) { RecordUnlocked(StoreTrack::Hands, unlockedHands, tempIndex); }

void Store::RecordUnlocked(StoreTrack track, OwnedItems& list, int tempIndex) {
    // Callers pass an item of the claim table (0 to 5); anything else is a bug there.
    assert(tempIndex >= 0 && tempIndex < kStoreItems && "store item index out of range");
    if (tempIndex < 0 || tempIndex >= kStoreItems) {
        Log::Errorf("Store: item {} is not one of the {} items; nothing is recorded", tempIndex, kStoreItems);
        return;
    }
    // Saving the lists writes both of them, so both must hold what is saved before one changes.
    if (!listsLoaded_) LoadSavedLists();
    list[static_cast<size_t>(tempIndex)] = tempIndex;
    UpdateSavedData();
    lockedShapes = LockedItems(list);
    DrawUnlockTarget(track, lockedShapes);
}

}  // namespace fl
