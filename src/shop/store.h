#pragma once
// The store of donut shapes and hands, on the game manager's ui_Store panel: two tabs of six
// items, item 0 owned by everyone. The player selects an owned item (the chain is dressed in it
// at once) or unlocks a random locked one with coins, at a price that rises with every unlock,
// or for a rewarded ad; a new item is shown on the use-now panel, where it is taken or skipped.
// The unlock panel records items won there through UpdateUnlockedShapes / UpdateUnlockedHands.
//
//   store->UpdateUnlockedHands(3);   // hand item 3 is owned; "Hands" saved; a new target drawn
//   store->UpdateUnlockedShapes(0);  // item 0 is always owned: only a new shape target is drawn
//
// Every showing reloads ownership, price step and selection from the saved settings, so what
// the store shows is always what is saved.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "shop/unlock_targets.h"

namespace fl {

class Animator;
class Button;
class Image;

class Store : public Behaviour {
public:
    // ---- ownership (entry i is i when item i is owned, else 0; item 0 always owned) ----
    OwnedItems unlockedShapes = DefaultOwnedItems(StoreTrack::Shapes);
    OwnedItems unlockedHands = DefaultOwnedItems(StoreTrack::Hands);
    // The saved strings while they are read or built.
    std::string tempShapeStr, tempHandStr;
    // The locked items (1 to 5) of the shown tab, rebuilt by UpdateStoreUI.
    std::vector<int> tempList;
    // Scratch: the locked items of the list whose next target is being drawn.
    std::vector<int> lockedShapes;

    // ---- price: one price for both tabs, stepping up with every unlock to entry 12 ----
    std::array<int, 14> shapePrice{0, 1500, 2500, 3000, 5000, 7000, 8500, 10000, 12000, 15000, 18000, 20000, 25000, 30000};
    int priceIndex = 1;
    static constexpr int kFirstPriceIndex = 1;
    static constexpr int kLastPriceIndex = 12;

    // ---- selection, as read when the store was shown ----
    int selectedShape = 0, selectedHand = 0;

    // ---- working state ----
    bool showingHands = true;
    int indexCount = 0;     // the item being unlocked
    bool adWatched = false;  // the current unlock was paid with an ad (for analytics)
    bool m_Pressed = false;  // an unlock is on the use-now panel; no other starts until it is left

    // ---- scene references ----
    std::vector<Ref<GameObject>> Item;  // the shown tab's item buttons (child 0 marker, 1 picture, 2 lock)
    Ref<GameObject> shapeItems, handItems;
    Ref<GameObject> ui_DonutButton, ui_HandButton;
    Ref<Image> ui_showImage;
    Ref<GameObject> ui_ShowImage3D, ui_ShowHand3D, ui_Show3D;
    Ref<GameObject> ui_useNowPanel;
    Ref<Image> ui_useNowImage;
    Ref<GameObject> ui_useImage3D, ui_useHand3D, ui_Image3D;
    Ref<GameObject> CashButton, FreeButton;
    Ref<GameObject> ui_tutorialPanel;
    Ref<Button> TutorialCashButton, TutorialCloseButton;
    Ref<Animator> HandAnimator;
    Ref<GameObject> AdsManager;
    std::string lockedSprite, selectedSprite;  // kept on the scene object; the code draws neither

    // ---- bound to the store's controls ----
    void SelectDounut(int index);
    void SelectHand(int index);
    void ShowShapePanel();
    void ShowHandPanel();
    void ShowBoxesPanel();
    void UnlockWithCash(int index);
    void WatchVideo(int index);
    void UseDonut();
    void SkipUse();

    // ---- called by the unlock panel ----
    // Record item `tempIndex` (0 to 5) of a track as owned, save both lists and draw that track's
    // next unlock target. The lists are first read from the saved strings when this store has not
    // loaded them yet, so nothing owned from an earlier run is lost.
    void UpdateUnlockedShapes(int tempIndex);
    void UpdateUnlockedHands(int tempIndex);

    // ---- internal steps, public for the panel's builder and tests ----
    // Whenever the store is shown: reload from the saved settings and lay out the shown tab.
    void ShowSteps();
    void UpdateStoreUI();
    // Writes both lists as their digits to "Shapes" and "Hands", except a list read from a
    // damaged string and not changed since: winning a hand must not replace the saved shapes
    // with what could be read of them.
    void UpdateSavedData();
    void UnlockDounut();
    void ShowCloseTutorial();
    // Reads "Shapes" and "Hands" into the lists, then checks each track's saved target against
    // them (NextUnlockTarget), so a target that names an owned item is drawn again.
    void LoadSavedLists();
    bool listsLoaded() const { return listsLoaded_; }
    // The price the Cash button asks now.
    int priceAsked() const { return shapePrice[static_cast<size_t>(priceIndex)]; }

    void Awake() override;
    void OnEnable() override;

private:
    struct Writes;
    StoreTrack shownTrack() const { return showingHands ? StoreTrack::Hands : StoreTrack::Shapes; }
    OwnedItems& shownList() { return showingHands ? unlockedHands : unlockedShapes; }
    void RecordUnlocked(StoreTrack track, OwnedItems& list, int tempIndex);
    // The list strings as UpdateSavedData would write them, into `out`.
    void CollectSavedLists(Writes& out);
    // The recording half of UnlockDounut: the item owned, its lists, the next target and
    // "Render", into `out`.
    void RecordUnlock(Writes& out);
    // The showing half: the use-now panel with the new item.
    void ShowUnlocked();
    void StepPrice(Writes& out);
    void ShowPriceLabel();
    int ReadPriceIndex();
    int ReadSelection(StoreTrack track);
    bool Commit(const Writes& writes);
    void Select(StoreTrack track, int index);

    bool listsLoaded_ = false;
    // A list as it was read, when its saved string was damaged.
    std::optional<OwnedItems> damagedShapes_, damagedHands_;
    // Made once: the rewarded ad's callback acts on this store while it lives.
    std::function<void()> videoReward_;
};

}  // namespace fl
