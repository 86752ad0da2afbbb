// The store as the player uses it on the start screen: unlocking with coins or an ad, the price
// steps, the use-now panel, the tutorial, and what a damaged saved store reads as. The flows with
// ads run through the sim command; the rest on the gameplay scene in this process.
#include <gtest/gtest.h>

#include <string>

#include "content/gameplay_scene.h"
#include "game_flow/game_manager.h"
#include "platform/animator.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "shop/store.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"
#include "support/sim_run.h"

namespace fl {
namespace {

using fl::testing::SimResult;
using nlohmann::json;

// Each simulated run takes one JSON script: saved values to start from, then timed clicks, each
// naming a full scene path. Most store controls share this prefix, while the button that opens the
// store lies outside it. The scripts here open the store at 2.5 s, so later clicks on it need a
// later time. Results are read back from the run's dump, its saved values and its log. The scene
// tests further down skip the script and call the store's methods directly.
const std::string kStore = "Canvas/ui_Store/";
const std::string kOpen = R"({"at": 2.5, "click": "Canvas/GameplayUI/button_Store"})";

// Builds one step in the same form as kOpen. The path goes into the JSON unescaped, so it must not
// hold quotes or backslashes.
std::string Click(double at, const std::string& path) {
    return R"({"at": )" + std::to_string(at) + R"(, "click": ")" + path + R"("})";
}

// The items a saved list owns besides item 0.
std::vector<int> OwnedBesidesZero(const std::string& list) {
    // An owned item has its own digit at its own position, and a locked one has '0'. "000305"
    // therefore gives {3, 5}.
    std::vector<int> owned;
    // Counting starts at 1 because position 0 holds '0' either way, so it can't tell owned from
    // locked.
    for (int i = 1; i < static_cast<int>(list.size()); ++i)
        if (list[static_cast<size_t>(i)] == '0' + i) owned.push_back(i);
    return owned;
}

class StorePlayTest : public ::testing::Test {
protected:
    fl::testing::SimRunner sim;
};

// The snapshot at 3.1 s falls between the purchase at 3.0 and the Use click at 3.5, because Use
// hides the panel and clears m_Pressed again. Checks on the purchase read the snapshot, and checks
// on the selection read the end of the run.
TEST_F(StorePlayTest, ACashUnlockOnTheHandsTabPaysGrantsAndOffersTheNewHand) {
    const SimResult run = sim.Run(
        4, R"({"saved": {"Level": 3, "Coins": 1600}, "steps": [)" + kOpen + "," + Click(3.0, kStore + "CashButton") +
               R"(, {"at": 3.1, "snapshot": "bought"}, )" + Click(3.5, kStore + "ui_useNowPanel/Card/Use") + "]}");
    const json& bought = run.dump["snapshots"]["bought"];
    // The first price step asks 1500, so 1600 coins leave 100.
    EXPECT_EQ(bought["saved"]["Coins"], 100);
    const std::vector<int> owned = OwnedBesidesZero(bought["saved"]["Hands"]);
    ASSERT_EQ(owned.size(), 1u) << bought["saved"]["Hands"];
    // The granted hand is taken from the saved list instead of being fixed here, and the later
    // checks are all relative to it.
    const int item = owned[0];
    EXPECT_EQ(bought["Store"]["indexCount"], item);
    EXPECT_TRUE(bought["Store"]["m_Pressed"]);
    // ShapePrice goes up for a hand as well: the hands and shapes tabs share one price step. Step
    // 2 is what the "2.5k" label below shows.
    EXPECT_EQ(bought["saved"]["ShapePrice"], 2);
    EXPECT_EQ(bought["saved"]["Render"], 1.0);
    // A saved target is a picture index, one less than the item number: target 0 means item 1.
    // Hence the + 1 before comparing it with the item just granted.
    const int target = bought["saved"]["UnlockHandIndex"];
    EXPECT_NE(target + 1, item) << "the next target is still locked";
    bool panelShown = false;
    for (const json& n : bought["ui"]) {
        if (n["path"] == kStore + "ui_useNowPanel") panelShown = true;
        if (n["path"] == kStore + "CashButton/Label") EXPECT_EQ(n["texts"][0], "2.5k");
    }
    EXPECT_TRUE(panelShown);

    // Use: the new hand is selected and dressed.
    EXPECT_FALSE(run.Shown(kStore + "ui_useNowPanel"));
    EXPECT_EQ(run.Saved("SelectedHand"), item);
    // Hand holds the item number shifted down by one and wrapped over six: item 3 is saved as 2,
    // item 1 as 0, item 0 as 5.
    EXPECT_EQ(run.Saved("Hand"), (item + 5) % 6);
    EXPECT_EQ(run.Saved("CanShowTutorial"), 0);
    EXPECT_FALSE(run.dump["Store"]["m_Pressed"]);
}

TEST_F(StorePlayTest, OneShapeForCoinsAnotherForAnAdAndAnEarlyCloseGivesNothing) {
    struct Case {
        const char* show;
        size_t owned;
        int priceIndex;
    } cases[] = {{"reward", 2, 3}, {"closed_early", 1, 2}};
    // Both cases buy one shape for coins, which moves the price step from 1 to 2. Only a finished
    // ad adds a second shape, and it moves the step on to 3 although it takes no coins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        // The expected counts start from the saved values in the script, so nothing the previous
        // case unlocked may carry over.
        sim.FreshData();
        // Shapes is set to "000000" because a missing shapes list reads as all owned, which would
        // leave nothing to unlock. Skip at 3.3 s takes away the use-now panel, which would
        // otherwise cover the Free button. Free is clicked at 5.0 s, after the ad SDK has started,
        // and the 9 s run leaves room for the one-second card.
        const SimResult run = sim.Run(
            9, std::string(R"({"saved": {"Level": 3, "Coins": 5000, "Shapes": "000000"},)") +
                   R"( "ads": {"rewarded": {"show": ")" + c.show + R"(", "card_seconds": 1}}, "steps": [)" + kOpen +
                   "," + Click(2.7, kStore + "ShapesTab") + "," + Click(3.0, kStore + "CashButton") + "," +
                   Click(3.3, kStore + "ui_useNowPanel/Card/Skip") + "," + Click(5.0, kStore + "FreeButton") + "]}");
        // The fallback "012345" would count as five owned shapes, which matches neither case, so a
        // list that was never saved fails the check.
        EXPECT_EQ(OwnedBesidesZero(run.SavedText("Shapes", "012345")).size(), c.owned) << run.SavedText("Shapes", "");
        EXPECT_EQ(run.Saved("ShapePrice"), c.priceIndex);
        EXPECT_EQ(run.Saved("Coins"), 5000 - 1500) << "the ad costs no coins";
        std::vector<std::string> claims;
        // Keeps the events whose name begins with Shape_Unlock and turns each into one line:
        // service, name, then the first field's value if there is one.
        for (const json& a : run.dump["analytics"])
            if (a.value("name", "").rfind("Shape_Unlock", 0) == 0)
                claims.push_back(a["service"].get<std::string>() + " " + a.value("name", "") +
                                 (a["fields"].empty() ? "" : " " + a["fields"][0]["value"].get<std::string>()));
        // The whole list is compared, so order and number count too: each claim reaches both
        // services once, cash before ad. An ad closed early must add no line.
        std::vector<std::string> expected{"first Shape_Unlock WithCash", "second Shape_Unlock: Claimed: WithCash"};
        if (c.owned == 2) {
            expected.push_back("first Shape_Unlock WithAd");
            expected.push_back("second Shape_Unlock: Claimed: WithAd");
        }
        EXPECT_EQ(claims, expected);
    }
}

// Tests both sides of the first price: 1500 coins are spent down to 0, while 1499 keep the button
// disabled and stay untouched.
TEST_F(StorePlayTest, ExactlyThePriceUnlocksAndOneCoinLessLeavesCashDisabled) {
    struct Case {
        int coins;
        bool unlocked;
    } cases[] = {{1500, true}, {1499, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        sim.FreshData();
        const SimResult run = sim.Run(3.5, R"({"saved": {"Level": 3, "Coins": )" + std::to_string(c.coins) +
                                               R"(}, "steps": [)" + kOpen + "," + Click(3.0, kStore + "CashButton") +
                                               "]}");
        EXPECT_EQ(run.Saved("Coins"), c.unlocked ? 0 : c.coins);
        // Here the fallback is "000000", so a hands list that was never saved counts as nothing
        // owned.
        EXPECT_EQ(OwnedBesidesZero(run.SavedText("Hands", "000000")).size(), c.unlocked ? 1u : 0u);
        if (!c.unlocked) {
            EXPECT_EQ(run.Ui(kStore + "CashButton")->value("interactable", true), false);
            EXPECT_TRUE(run.LogContains("CashButton': not interactable"));
        }
    }
}

TEST_F(StorePlayTest, RefusedClicksChangeNothingAndSayWhy) {
    // A locked item, and Free while no rewarded ad is ready (the SDK starts after 3 s).
    const SimResult run = sim.Run(3, R"({"saved": {"Level": 3, "Coins": 100}, "steps": [)" + kOpen + "," +
                                         Click(2.7, kStore + "handItems/Item3") + "," +
                                         Click(2.8, kStore + "FreeButton") + "]}");
    EXPECT_TRUE(run.LogContains("handItems/Item3': not interactable"));
    EXPECT_TRUE(run.LogContains("FreeButton': not interactable"));
    EXPECT_EQ(run.Saved("Coins"), 100);
    EXPECT_TRUE(OwnedBesidesZero(run.SavedText("Hands", "000000")).empty());
    EXPECT_EQ(run.Saved("SelectedHand"), 0);
}

// After the first unlock 3500 coins remain, enough for the next price of 2500. The second click is
// therefore refused because of the panel over the button, not for lack of coins.
TEST_F(StorePlayTest, ACashClickUnderTheUseNowPanelDoesNothing) {
    const SimResult run = sim.Run(3.5, R"({"saved": {"Level": 3, "Coins": 5000}, "steps": [)" + kOpen + "," +
                                           Click(3.0, kStore + "CashButton") + "," + Click(3.2, kStore + "CashButton") +
                                           "]}");
    EXPECT_TRUE(run.LogContains("CashButton': covered"));
    EXPECT_EQ(run.Saved("Coins"), 3500) << "one unlock only";
    EXPECT_EQ(OwnedBesidesZero(run.SavedText("Hands", "000000")).size(), 1u);
    EXPECT_TRUE(run.Shown(kStore + "ui_useNowPanel"));
}

// The gameplay scene in this process, on the start screen of a level, with the store to hand.
class StoreSceneTest : public fl::testing::GameTest {
protected:
    // Saved values that the scene should start with must be written before this call. The short
    // run lets the scene start up, so that GameManager::inst is set before it is read.
    void Load(int level) {
        WriteSaved(keys::Level, level);
        Screen::SetSize(540, 960);
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Run(0.2);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        store = gm->ui_Store->GetComponent<Store>();
        ASSERT_NE(store, nullptr);
    }
    // The extra frame lets the newly shown store update before a test looks at it.
    void Open() {
        gm->ShowStore();
        Frames(1);
    }
    // Asks for the state in the hierarchy, so an object under a hidden parent counts as hidden,
    // and so does an empty reference.
    bool Shown(const Ref<GameObject>& g) const { return g && g->activeInHierarchy(); }
    std::string CashLabel() const {
        // Relies on the label being the button's first child.
        return store->CashButton->transform().GetChild(0)->gameObject().GetComponent<Text>()->text;
    }
    // Both pointers are borrowed from the loaded scene and stay null until Load has run.
    GameManager* gm = nullptr;
    Store* store = nullptr;
};

TEST_F(StoreSceneTest, ThePriceStepsUpToTwelveAndStaysThere) {
    // The prices asked at each saved step, and what a step outside 1 to 12 reads as.
    struct Case {
        int saved;
        const char* label;
        int asked;
        bool error;
    } cases[] = {{1, "1.5k", 1500, false},   {2, "2.5k", 2500, false},   {6, "8.5k", 8500, false},
                 {11, "20k", 20000, false},  {12, "25k", 25000, false},  {0, "1.5k", 1500, true},
                 {13, "25k", 25000, true},   {-4, "1.5k", 1500, true}};
    Load(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // Cleared for each case, so the error count below belongs to this saved step alone.
        Log::Clear();
        WriteSaved(keys::ShapePrice, c.saved);
        // Hiding and opening again makes the store take up the step just written. Steps below 1
        // are read as 1 and steps above 12 as 12, with one error each: -4 asks 1500 and 13 asks
        // 25000.
        gm->HideStore();
        Open();
        EXPECT_EQ(store->priceAsked(), c.asked);
        EXPECT_EQ(CashLabel(), c.label);
        EXPECT_EQ(fl::testing::ErrorLines(), c.error ? 1 : 0);
    }
    // An unlock at the last step keeps asking the last price.
    WriteSaved(keys::ShapePrice, 12);
    WriteSaved(keys::Coins, 100000);
    gm->HideStore();
    Open();
    store->UnlockWithCash(0);
    EXPECT_EQ(ReadSaved(keys::ShapePrice, -1), 12);
    // 100000 less the last price of 25000.
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 75000);
    EXPECT_EQ(CashLabel(), "25k");
}

TEST_F(StoreSceneTest, TheLastUnlockLeavesNothingToDrawAndNoWayToBuy) {
    // Only item 4 is still locked, so whatever is drawn, this unlock completes the list.
    WriteSaved(keys::Hands, "012305");
    WriteSaved(keys::Coins, 100000);
    Load(3);
    Open();
    store->UnlockWithCash(0);
    EXPECT_EQ(ReadSaved(keys::Hands, ""), "012345");
    // Picture indices 0 to 4 stand for items 1 to 5, so 5 names no item and means nothing is left.
    EXPECT_EQ(ReadSaved(keys::UnlockHandIndex, -1), 5);
    // Closes the use-now panel first, so that the missing buttons are due to the full list and not
    // to an unlock still on show.
    store->UseDonut();
    EXPECT_FALSE(Shown(store->CashButton));
    EXPECT_FALSE(Shown(store->FreeButton));
    store->ShowBoxesPanel();
    EXPECT_FALSE(Shown(store->CashButton)) << "nothing to buy: the unlock buttons stay away";
    EXPECT_FALSE(Shown(store->FreeButton));
    // About 98500 coins are left, so the refusals that follow can't come from the price.
    const int coins = ReadSaved(keys::Coins, -1);
    store->UnlockWithCash(0);
    store->WatchVideo(0);
    EXPECT_EQ(ReadSaved(keys::Coins, -1), coins);
    EXPECT_FALSE(store->m_Pressed);
    EXPECT_TRUE(Log::Contains("every item of the hands tab is owned"));
}

TEST_F(StoreSceneTest, AnUnlockOnShowRefusesTheNextWithoutDrawingAgain) {
    WriteSaved(keys::Coins, 10000);
    Load(3);
    Open();
    store->UnlockWithCash(0);
    ASSERT_TRUE(store->m_Pressed);
    const int unlocked = store->indexCount;
    const int coins = ReadSaved(keys::Coins, -1);
    // Repeated because a target is drawn at random: a single wrong redraw could land on the same
    // item and go unnoticed.
    for (int i = 0; i < 20; ++i) {
        store->UnlockWithCash(0);
        store->WatchVideo(0);
    }
    EXPECT_EQ(store->indexCount, unlocked) << "a refused click must not change what Use selects";
    EXPECT_EQ(ReadSaved(keys::Coins, -1), coins);
    store->UseDonut();
    EXPECT_EQ(ReadSaved(keys::SelectedHand, -1), unlocked);
}

TEST_F(StoreSceneTest, TheTutorialLeadsThroughACashUnlockToTheCloseControl) {
    // The tutorial conditions are saved before Load, since the manager must already have decided
    // on showTutorial when the scene is up.
    WriteSaved(keys::StoreTutorial, 1);
    WriteSaved(keys::Coins, 1600);
    WriteSaved(keys::ShapePrice, 1);
    Load(3);
    ASSERT_TRUE(gm->showTutorial) << "1600 coins, step 1";
    gm->ShowStore();  // even after the shapes tab was chosen, the tutorial opens on hands
    store->ShowShapePanel();
    gm->HideStore();
    // Set again by hand, so the second opening is a tutorial opening whatever the first visit did
    // to the flag.
    gm->showTutorial = true;
    Open();
    EXPECT_TRUE(store->showingHands);
    EXPECT_TRUE(Shown(store->ui_tutorialPanel));
    // Until the unlock is made the player can't leave by the close control. After Use the two
    // tutorial buttons swap roles.
    EXPECT_FALSE(store->TutorialCloseButton->interactable);

    ASSERT_TRUE(store->TutorialCashButton->Press());
    EXPECT_FALSE(Shown(store->ui_tutorialPanel));
    // The tutorial is saved as done at the unlock itself, not when the store closes.
    EXPECT_EQ(ReadSaved(keys::StoreTutorial, -1), 0);
    EXPECT_TRUE(Shown(store->ui_useNowPanel));

    store->UseDonut();
    EXPECT_TRUE(Shown(store->ui_tutorialPanel));
    EXPECT_FALSE(store->TutorialCashButton->interactable);
    EXPECT_TRUE(store->TutorialCloseButton->interactable);
    EXPECT_TRUE(store->HandAnimator->GetBool("HandOut"));
    // The animator needs frames to move from one clip to the next, so the clip is read only after
    // this wait.
    Run(0.7);
    EXPECT_EQ(store->HandAnimator->currentClip(), "HandAtClose") << "the hand has moved to the close control";

    ASSERT_TRUE(store->TutorialCloseButton->Press());
    EXPECT_FALSE(Shown(gm->ui_Store));
    EXPECT_FALSE(gm->showTutorial);
}

TEST_F(StoreSceneTest, SelectingAnItemSavesItAndDressesTheChain) {
    WriteSaved(keys::Hands, "012345");
    Load(3);
    Open();
    // Drops pulses from loading and opening, so the single pulse below comes from SelectHand.
    Haptics::ClearPulses();
    store->SelectHand(2);
    EXPECT_EQ(ReadSaved(keys::SelectedHand, -1), 2);
    EXPECT_EQ(ReadSaved(keys::Hand, -1), 1);
    ASSERT_EQ(Haptics::Pulses().size(), 1u);
    EXPECT_EQ(Haptics::Pulses()[0].kind, "MediumImpact");
    EXPECT_TRUE(store->Item[2]->GetComponent<Button>() && !store->Item[2]->GetComponent<Button>()->interactable)
        << "the selected item is marked, not pressable";
    EXPECT_TRUE(store->Item[2]->transform().GetChild(0)->gameObject().activeSelf()) << "its marker shows";

    struct Case {
        int item, shape;
    } cases[] = {{0, 5}, {1, 0}, {5, 4}};
    // No shapes list was saved, so all shapes are owned and each item in the table can be
    // selected.
    store->ShowShapePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        store->SelectDounut(c.item);
        EXPECT_EQ(ReadSaved(keys::Shape, -1), c.shape);
        EXPECT_EQ(ReadSaved(keys::SelectedShape, -1), c.item);
    }
    EXPECT_EQ(Haptics::Pulses().size(), 1u) << "shapes give no pulse";
}

// The fallback covers a locked item (3 with "000000") and numbers outside the list (9 and -1).
// Item 0 is then dressed as Hand 5, just as if the player had chosen it.
TEST_F(StoreSceneTest, ASavedSelectionThatIsNotAnOwnedItemSelectsItemZero) {
    struct Case {
        int selected;
        const char* hands;
        bool error;
        int expected;
    } cases[] = {{3, "000300", false, 3}, {3, "000000", true, 0}, {9, "012345", true, 0}, {-1, "012345", true, 0}};
    Load(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.selected << " " << c.hands);
        WriteSaved(keys::SelectedHand, c.selected);
        WriteSaved(keys::Hands, c.hands);
        gm->HideStore();
        // Cleared after the hide and just before opening, so only errors from reading the
        // selection are counted.
        Log::Clear();
        Open();
        EXPECT_EQ(store->selectedHand, c.expected);
        EXPECT_EQ(ReadSaved(keys::Hand, -1), (c.expected + 5) % 6);
        EXPECT_EQ(fl::testing::ErrorLines(), c.error ? 1 : 0);
        if (c.error) EXPECT_TRUE(Log::Contains("\"SelectedHand\""));
    }
}

TEST_F(StoreSceneTest, ACashUnlockWhoseGroupFailsPaysNothingAndGrantsNothing) {
    WriteSaved(keys::Coins, 2000);
    Load(3);
    Open();
    // Makes one write inside the group fail. Coins, list and price step must change together or
    // not at all, or the player could pay without getting the item.
    SavedSettings::SetGroupFault([](size_t k, std::string_view) { return k == 3; });
    store->UnlockWithCash(0);
    // The fault is a static setting, so it is removed at once to keep it from reaching later
    // writes.
    SavedSettings::SetGroupFault({});
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 2000);
    EXPECT_EQ(ReadSaved(keys::Hands, "000000"), "000000");
    EXPECT_FALSE(HasSaved(keys::ShapePrice));
    EXPECT_FALSE(Shown(store->ui_useNowPanel));
    EXPECT_FALSE(store->m_Pressed);
    // The list in memory has to match the saved one, or the store would show a hand as owned that
    // the save doesn't hold.
    EXPECT_EQ(store->unlockedHands, (OwnedItems{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CashLabel(), "1.5k");
}

}  // namespace
}  // namespace fl
