/*
 * Sells and selects the items of two tabs, and keeps the lists, the price step and the screen in
 * line with the saved settings. OnEnable and both tab switches run ShowSteps, which loads the
 * lists first because the selection check and the buttons depend on them. A coin or ad unlock puts
 * an item in indexCount, gathers its changes in one Writes group and shows the item once Commit
 * has stored it; a failed Commit reloads what is saved. UseDonut or SkipUse then leaves the panel,
 * which lets the next unlock start.
 */
#include "shop/store.h"

#include <algorithm>
#include <cassert>

#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "services/analytics_events.h"
#include "startup/saved_keys.h"

namespace fl {

// What one store action saves, in order, as one group: an unlock paid with coins takes the coins
// and grants the item together, so a crash between the two can neither lose the coins nor give
// the item for free.
struct Store::Writes {
    // The Set overloads only queue values here; nothing reaches the saved settings until Commit
    // hands the group to Write.
    SettingsGroup group;
    void Set(IntKey k, int32_t v) { group.SetInt(k.name, v); }
    void Set(RealKey k, float v) { group.SetFloat(k.name, v); }
    void Set(TextKey k, const std::string& v) { group.SetString(k.name, v); }
};

namespace {

void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

// Gives null for an empty reference as well as for a child that GetChild does not find, so one
// null test covers both in the callers.
GameObject* ChildOf(const Ref<GameObject>& g, int index) {
    if (!g) return nullptr;
    Transform* c = g->transform().GetChild(index);
    return c ? &c->gameObject() : nullptr;
}

void ShowChild(const Ref<GameObject>& g, int index, bool on) {
    if (GameObject* c = ChildOf(g, index)) c->SetActive(on);
}

int ChildCount(const Ref<GameObject>& g) { return g ? g->transform().childCount() : 0; }

void SetInteractable(const Ref<GameObject>& g, bool on) {
    if (!g) return;
    if (Button* b = g->GetComponent<Button>()) b->interactable = on;
}

void SetInteractable(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->interactable = on;
}

// The label on child 0 of the Cash button.
Text* CashLabel(const Ref<GameObject>& cash) {
    GameObject* c = ChildOf(cash, 0);
    return c ? c->GetComponent<Text>() : nullptr;
}

const char* TabName(bool hands) { return hands ? "hands" : "shapes"; }

}  // namespace

void Store::Awake() {
    Ref<Store> self = this;
    // Holds the store through a Ref and looks it up again when the reward arrives, since the store
    // may be gone by then. An ad unlock raises the price just as a coin unlock does, and shows
    // nothing when the save fails.
    videoReward_ = [self] {
        if (Store* s = self.get()) {
            Writes w;
            s->RecordUnlock(w);
            s->StepPrice(w);
            if (!s->Commit(w)) return;
            s->ShowUnlocked();
        }
    };
}

void Store::OnEnable() { ShowSteps(); }

// ---- loading ----

void Store::LoadSavedLists() {
    bool shapesClean = true, handsClean = true;
    unlockedShapes = ReadOwnedItems(StoreTrack::Shapes, &shapesClean);
    unlockedHands = ReadOwnedItems(StoreTrack::Hands, &handsClean);
    damagedShapes_.reset();
    damagedHands_.reset();
    // The copy is what CollectSavedLists later compares with: while the list still equals it, the
    // damaged text stays untouched in the settings.
    if (!shapesClean) damagedShapes_ = unlockedShapes;
    if (!handsClean) damagedHands_ = unlockedHands;
    tempShapeStr = OwnedItemsText(unlockedShapes);
    tempHandStr = OwnedItemsText(unlockedHands);
    listsLoaded_ = true;
    // Called for the side effect: a target that no longer names a locked item is replaced and
    // saved. The lists must already be filled in.
    NextUnlockTarget(StoreTrack::Shapes, unlockedShapes);
    NextUnlockTarget(StoreTrack::Hands, unlockedHands);
}

int Store::ReadPriceIndex() {
    const int saved = ReadSaved(keys::ShapePrice, kFirstPriceIndex);
    // Keeps priceAsked inside shapePrice: a saved 40 becomes 12 and a saved 0 becomes 1. The saved
    // value itself is not rewritten here.
    const int clamped = std::clamp(saved, kFirstPriceIndex, kLastPriceIndex);
    if (clamped != saved)
        Log::Errorf("saved \"ShapePrice\" is {}, not a price step from {} to {}; the store asks step {}", saved,
                    kFirstPriceIndex, kLastPriceIndex, clamped);
    return clamped;
}

// Needs the lists loaded, because a selection is checked against ownership. An unusable value
// falls back to item 0, which needs no check as everyone owns it.
int Store::ReadSelection(StoreTrack track) {
    const IntKey key = track == StoreTrack::Hands ? keys::SelectedHand : keys::SelectedShape;
    const OwnedItems& list = track == StoreTrack::Hands ? unlockedHands : unlockedShapes;
    const int saved = ReadSaved(key, 0);
    if (saved < 0 || saved >= kStoreItems) {
        Log::Errorf("saved \"{}\" is {}, not an item from 0 to {}; item 0 is selected", key.name, saved, kStoreItems - 1);
        return 0;
    }
    if (saved != 0 && list[static_cast<size_t>(saved)] != saved) {
        Log::Errorf("saved \"{}\" is {}, an item that is not owned; item 0 is selected", key.name, saved);
        return 0;
    }
    return saved;
}

void Store::ShowSteps() {
    LoadSavedLists();
    priceIndex = ReadPriceIndex();

    Show(ui_tutorialPanel, false);
    adWatched = false;
    AdsManager = gameObject().world().Find("AdsManager");
    for (auto& item : Item) item.reset();

    GameManager* gm = GameManager::inst.get();
    const bool tutorial = gm && gm->showTutorial;
    // The tutorial runs on the hands tab, so even ShowShapePanel ends up there while it is on.
    // This must come before the lines below that choose the tab's objects.
    if (tutorial) showingHands = true;

    // Both buttons come back first; UpdateStoreUI further down hides them again when the tab has
    // nothing locked.
    Show(CashButton, true);
    Show(FreeButton, true);

    Show(ui_HandButton, showingHands);
    Show(ui_DonutButton, !showingHands);
    ui_Image3D = showingHands ? ui_useHand3D : ui_useImage3D;
    ui_Show3D = showingHands ? ui_ShowHand3D : ui_ShowImage3D;
    Show(shapeItems, !showingHands);
    Show(handItems, showingHands);
    const Ref<GameObject>& items = showingHands ? handItems : shapeItems;
    indexCount = ReadSaved(showingHands ? keys::UnlockHandIndex : keys::UnlockIndex, 0);
    const int count = ChildCount(items);
    // Item grows but does not shrink. Entries past this tab's children stay empty from the reset
    // above, and the helpers skip empty references.
    if (static_cast<int>(Item.size()) < count) Item.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) Item[static_cast<size_t>(k)] = ChildOf(items, k);

    if (indexCount >= static_cast<int>(Item.size())) indexCount = static_cast<int>(Item.size()) - 1;
    // Has to run before the selection below: it clears the marker on each item, and Select then
    // puts it on the chosen one.
    UpdateStoreUI();

    selectedShape = ReadSelection(StoreTrack::Shapes);
    selectedHand = ReadSelection(StoreTrack::Hands);
    // Select also writes the index back, so a saved selection that was rejected is replaced by 0
    // for the shown tab. The other tab's saved value stays as it is.
    if (showingHands)
        SelectHand(selectedHand);
    else
        SelectDounut(selectedShape);

    m_Pressed = false;
    if (tutorial) {
        SetInteractable(TutorialCloseButton, false);
        SetInteractable(TutorialCashButton, true);
        if (Animator* a = HandAnimator.get()) a->SetBool("HandOut", false);
        Show(ui_tutorialPanel, true);
    }
    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    for (int k = 0; k < ChildCount(ui_Image3D); ++k) ShowChild(ui_Image3D, k, false);
}

void Store::UpdateStoreUI() {
    const OwnedItems& list = shownList();
    tempList.clear();
    // First draws each button as locked and unmarked; the loop below then frees the owned ones.
    for (auto& item : Item) {
        SetInteractable(item, false);
        ShowChild(item, 0, false);
        ShowChild(item, 2, true);
    }
    // Starts at 1 because item 0 is never for sale; Select frees its button. With hands {0, 0, 0,
    // 3, 0, 0}, button 3 is freed and tempList becomes {1, 2, 4, 5}.
    for (int i = 1; i < kStoreItems; ++i) {
        if (list[static_cast<size_t>(i)] != 0) {
            if (i < static_cast<int>(Item.size())) {
                const Ref<GameObject>& item = Item[static_cast<size_t>(i)];
                SetInteractable(item, true);
                ShowChild(item, 0, false);
                ShowChild(item, 2, false);
            }
        } else {
            // A locked item is listed even when the scene has no button for it, as this list
            // follows ownership and not the layout.
            tempList.push_back(i);
        }
    }
    ShowPriceLabel();
    const int coins = ReadSaved(keys::Coins, 0);
    SetInteractable(CashButton, true);
    // Having exactly the price is enough. UnlockWithCash repeats the test, so this one affects the
    // button alone.
    if (coins < priceAsked()) SetInteractable(CashButton, false);
    if (tempList.empty()) {
        Show(CashButton, false);
        Show(FreeButton, false);
    }
}

void Store::ShowPriceLabel() {
    if (Text* label = CashLabel(CashButton)) label->text = GameManager::ScoreShow(priceAsked());
}

// ---- selecting ----

void Store::SelectDounut(int index) { Select(StoreTrack::Shapes, index); }

void Store::SelectHand(int index) {
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_stackAdd);
    Select(StoreTrack::Hands, index);
}

// Saves the choice, moves the marker, updates the previews and has the game manager apply it.
// Ownership is not checked here, so callers must pass an owned item; an index outside 0 to 5
// changes nothing.
void Store::Select(StoreTrack track, int index) {
    if (index < 0 || index >= kStoreItems) {
        // Only a miswired control passes another index.
        Log::Errorf("Store: item {} is not one of the {} items; nothing is selected", index, kStoreItems);
        return;
    }
    const bool hands = track == StoreTrack::Hands;
    WriteSaved(hands ? keys::SelectedHand : keys::SelectedShape, index);
    const OwnedItems& list = hands ? unlockedHands : unlockedShapes;
    auto item = [&](int i) -> Ref<GameObject> {
        return i < static_cast<int>(Item.size()) ? Item[static_cast<size_t>(i)] : Ref<GameObject>();
    };
    // Frees all owned items, including the one selected before. Locked entries hold 0 and so land
    // on item 0, which is owned anyway; their own buttons are left alone.
    for (int v : list) {
        SetInteractable(item(v), true);
        ShowChild(item(v), 2, false);
        ShowChild(item(v), 0, false);
    }
    const Ref<GameObject> chosen = item(index);
    // The chosen item cannot be clicked again until another selection frees it. This must follow
    // the loop above, which has just enabled it.
    SetInteractable(chosen, false);
    ShowChild(chosen, 2, false);
    ShowChild(chosen, 0, true);
    if (Image* shown = ui_showImage.get()) {
        if (GameObject* picture = ChildOf(chosen, 1))
            if (Image* source = picture->GetComponent<Image>()) {
                shown->sprite = source->sprite;
                shown->color = source->color;
            }
        shown->preserveAspect = true;
    }
    for (int k = 0; k < ChildCount(ui_Show3D); ++k) {
        // Clears the previews of both tabs, so nothing from the other tab stays visible beside the
        // new one.
        ShowChild(ui_ShowImage3D, k, false);
        ShowChild(ui_ShowHand3D, k, false);
    }
    ShowChild(ui_Show3D, index, true);
    // This key counts one behind the item index and wraps round: item 1 is saved as 0, item 5 as 4
    // and item 0 as 5. It is written before the game manager is told of the change.
    WriteSaved(hands ? keys::Hand : keys::Shape, (index + 5) % 6);
    if (GameManager* gm = GameManager::inst.get()) {
        if (hands)
            gm->ChangeHand();
        else
            gm->ChangeDonutShape();
    }
}

// ---- tabs ----

void Store::ShowShapePanel() {
    Show(ui_DonutButton, true);
    Show(ui_HandButton, false);
    // Set before ShowSteps, which reads it to choose the lists, buttons and previews.
    showingHands = false;
    ShowSteps();
}

void Store::ShowHandPanel() {
    Show(ui_HandButton, true);
    Show(ui_DonutButton, false);
    showingHands = true;
    ShowSteps();
}

void Store::ShowBoxesPanel() {
    Show(ui_DonutButton, false);
    Show(ui_HandButton, false);
    // With everything owned there is nothing to buy: the two unlock buttons stay away.
    if (tempList.empty()) return;
    Show(CashButton, true);
    Show(FreeButton, true);
}

// ---- unlocking ----

void Store::UnlockWithCash(int /*index*/) {
    // Refused clicks come first: a click while the use-now panel is up must not draw another
    // item, or UseDonut would select one that was never unlocked.
    if (m_Pressed) {
        Log::Info("Store: Cash refused: the unlocked item is still on the use-now panel");
        return;
    }
    if (tempList.empty()) {
        Log::Infof("Store: Cash refused: every item of the {} tab is owned", TabName(showingHands));
        return;
    }
    // Drawn from the locked items alone, so an owned item is never bought twice. The empty test
    // above keeps the range from being empty.
    indexCount = tempList[static_cast<size_t>(Random::Range(0, static_cast<int>(tempList.size())))];
    // An ad request that brought no reward leaves this true, and the coin unlock would then be
    // reported as an ad unlock.
    adWatched = false;
    GameManager* gm = GameManager::inst.get();
    if (gm) gm->HideStoreTutorial();
    Show(ui_tutorialPanel, false);

    // Taken before StepPrice, which moves priceIndex on; read later, the player would pay the next
    // price.
    const int price = priceAsked();
    const int coins = std::max(0, ReadSaved(keys::Coins, 0));
    if (coins < price) {
        Log::Infof("Store: Cash refused: {} coins, the price is {}", coins, price);
        return;
    }
    Writes w;
    // Only worked out here. The coins, the item and the new step travel in one group, and the
    // balance on screen changes after Commit succeeds.
    const int balance = gm ? gm->BalanceAfter(-price) : coins - price;
    w.Set(keys::Coins, balance);
    RecordUnlock(w);
    StepPrice(w);
    if (!Commit(w)) return;
    if (gm) gm->ShowBalance(balance);
    ShowUnlocked();
}

void Store::WatchVideo(int index) {
    if (m_Pressed) {
        Log::Info("Store: Free refused: the unlocked item is still on the use-now panel");
        return;
    }
    if (tempList.empty()) {
        Log::Infof("Store: Free refused: every item of the {} tab is owned", TabName(showingHands));
        return;
    }
    // Controls that pass 3 or 5 unlock that very item, while it is still locked.
    const bool named = (index == 3 || index == 5) && std::find(tempList.begin(), tempList.end(), index) != tempList.end();
    if (!named) index = tempList[static_cast<size_t>(Random::Range(0, static_cast<int>(tempList.size())))];
    // Item and payment are set before the ad is requested, because the reward callback takes no
    // arguments and reads both from the store.
    indexCount = index;
    adWatched = true;
    GameManager* gm = GameManager::inst.get();
    if (!gm || !gm->ShowRewardedAds(videoReward_)) Log::Info("Store: Free: no rewarded ad could be shown; nothing is unlocked");
    if (gm) gm->HideStoreTutorial();
    Show(ui_tutorialPanel, false);
}

void Store::StepPrice(Writes& out) {
    // From step 1 the price goes from 1500 to 2500. At step 12 it stays at 25000, so the last
    // array entry is never asked.
    priceIndex = std::min(priceIndex + 1, kLastPriceIndex);
    out.Set(keys::ShapePrice, priceIndex);
}

void Store::RecordUnlock(Writes& out) {
    if (indexCount < 0 || indexCount >= static_cast<int>(Item.size())) return;
    OwnedItems& list = shownList();
    // Changes the list in memory before anything is saved; if the write fails, Commit reloads it.
    // The steps below rely on this new entry: the saved text must contain it and the next target
    // must not pick it.
    list[static_cast<size_t>(indexCount)] = indexCount;
    CollectSavedLists(out);
    lockedShapes = LockedItems(list);
    out.Set(UnlockTargetKey(shownTrack()), PickUnlockTarget(lockedShapes));
    // The unlock panel's progress starts again from 0 %.
    out.Set(keys::Render, 1.0f);
}

void Store::UnlockDounut() {
    Writes w;
    RecordUnlock(w);
    if (Commit(w)) ShowUnlocked();
}

void Store::ShowUnlocked() {
    // Reported before the flag is cleared, so the event still knows how the item was paid for.
    AnalyticsEvents::ShapeUnlockInStore(adWatched);
    adWatched = false;
    for (int k = 0; k < ChildCount(ui_Image3D); ++k) {
        ShowChild(ui_Image3D, k, false);
        ShowChild(ui_useImage3D, k, false);
        ShowChild(ui_useHand3D, k, false);
    }
    if (indexCount >= 0 && indexCount < static_cast<int>(Item.size())) {
        // Blocks further unlocks while the panel is up, since UseDonut and the panel's picture
        // both depend on indexCount keeping this item.
        m_Pressed = true;
        if (Image* useImage = ui_useNowImage.get()) {
            if (GameObject* picture = ChildOf(Item[static_cast<size_t>(indexCount)], 1))
                if (Image* source = picture->GetComponent<Image>()) {
                    useImage->sprite = source->sprite;
                    useImage->color = source->color;
                }
            useImage->preserveAspect = true;
        }
        ShowChild(ui_Image3D, indexCount, true);
        if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_reward);
        Show(ui_useNowPanel, true);
        Show(ui_Show3D, false);
    }
    // Takes the new item out of tempList and shows the raised price. It also clears the selection
    // marker, which UseDonut or SkipUse puts back through Select.
    UpdateStoreUI();
    if (GameManager* gm = GameManager::inst.get()) gm->UpdateBoostButtonUI();
}

bool Store::Commit(const Writes& writes) {
    // An empty group counts as success. It occurs when UpdateSavedData finds both lists damaged
    // and unchanged, so there is nothing to write.
    if (writes.group.empty() || SavedSettings::Current().Write(writes.group)) return true;
    // Nothing of the group landed (the store logged which key failed): what is on screen and in
    // the lists goes back to what is saved, so nothing is shown as bought.
    LoadSavedLists();
    priceIndex = ReadPriceIndex();
    UpdateStoreUI();
    return false;
}

void Store::UseDonut() {
    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    // indexCount still names the item just unlocked, because m_Pressed has refused other unlocks
    // until now.
    if (showingHands)
        SelectHand(indexCount);
    else
        SelectDounut(indexCount);
    WriteSaved(keys::CanShowTutorial, 0);
    m_Pressed = false;
    if (GameManager* gm = GameManager::inst.get(); gm && gm->showTutorial) ShowCloseTutorial();
}

void Store::SkipUse() {
    if (showingHands)
        SelectHand(selectedHand);
    else
        SelectDounut(selectedShape);
    Show(ui_useNowPanel, false);
    Show(ui_Show3D, true);
    m_Pressed = false;
    if (GameManager* gm = GameManager::inst.get(); gm && gm->showTutorial) ShowCloseTutorial();
}

void Store::ShowCloseTutorial() {
    SetInteractable(TutorialCashButton, false);
    SetInteractable(TutorialCloseButton, true);
    Show(ui_tutorialPanel, true);
    if (Animator* a = HandAnimator.get()) a->SetBool("HandOut", true);
}

// ---- saved lists ----

void Store::CollectSavedLists(Writes& out) {
    tempHandStr = OwnedItemsText(unlockedHands);
    tempShapeStr = OwnedItemsText(unlockedShapes);
    // True when the list was read cleanly, as the optional is then empty, or when it has changed
    // since. If "Hands" was damaged, winning a shape leaves its text alone, while winning a new
    // hand writes the whole list and ends the protection.
    if (damagedHands_ != unlockedHands) {
        out.Set(keys::Hands, tempHandStr);
        damagedHands_.reset();
    }
    if (damagedShapes_ != unlockedShapes) {
        out.Set(keys::Shapes, tempShapeStr);
        damagedShapes_.reset();
    }
}

void Store::UpdateSavedData() {
    Writes w;
    CollectSavedLists(w);
    Commit(w);
}

void Store::UpdateUnlockedShapes(int tempIndex) { RecordUnlocked(StoreTrack::Shapes, unlockedShapes, tempIndex); }
void Store::UpdateUnlockedHands(int tempIndex) { RecordUnlocked(StoreTrack::Hands, unlockedHands, tempIndex); }

void Store::RecordUnlocked(StoreTrack track, OwnedItems& list, int tempIndex) {
    // Callers pass an item of the claim table (0 to 5); anything else is a bug there.
    assert(tempIndex >= 0 && tempIndex < kStoreItems && "store item index out of range");
    // The assert is gone in builds with NDEBUG, so this test is what keeps a bad index from
    // writing outside the array there.
    if (tempIndex < 0 || tempIndex >= kStoreItems) {
        Log::Errorf("Store: item {} is not one of the {} items; nothing is recorded", tempIndex, kStoreItems);
        return;
    }
    // Saving the lists writes both of them, so both must hold what is saved before one changes.
    if (!listsLoaded_) LoadSavedLists();
    list[static_cast<size_t>(tempIndex)] = tempIndex;
    UpdateSavedData();
    // The list refers to the member itself, so after a failed save it holds the reloaded ownership
    // and the target is drawn from that. The target is saved apart from the lists; if it is lost,
    // NextUnlockTarget replaces an outdated one at the next load.
    lockedShapes = LockedItems(list);
    DrawUnlockTarget(track, lockedShapes);
}

}  // namespace fl
