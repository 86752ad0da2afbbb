// The win screen: which multiplier the pointer's zone gives, what each choice pays and when, and
// the interstitial pacing of its showings.
#include <climits>

#include "level_end/level_end_scene.h"
#include "platform/log.h"

namespace fl {
namespace {

// Adds to the booted scene a way to wait for a chosen multiplier. The pointer keeps swinging, so a
// test that needs a known amount has to press in the same frame the wait ends.
class WinScreenTest : public testing::LevelEndScene {
protected:
    // Runs until the swing has reported `multiplier`.
    void RunUntilZone(int multiplier) {
        // The bound turns a pointer that never reaches the zone into a failed assertion instead of
        // an endless loop. A full swing and back fits in 200 frames in the round-trip test below,
        // so 300 pass through every zone.
        for (int i = 0; i < 300 && win->multiplyVal != multiplier; ++i) Frames(1);
        ASSERT_EQ(win->multiplyVal, multiplier);
        Frames(1);  // the amount refreshes in the next frame's update
    }
};

TEST(WinZoneTable, TheAnchoredXOfThePointerPicksTheMultiplier) {
    // The inner edges lie 130 apart, and an edge value belongs to the zone on its lower side:
    // 320.5 still gives 2 but 320 gives 3, and -69.5 still gives 5 but -70 gives 4. The pairs of
    // values on either side of an edge pin that down.
    const struct {
        float x;
        int multiplier;
    } cases[] = {
        {450, 2},    {579.9f, 2}, {580, 3},  {320.5f, 2}, {320, 3}, {190.5f, 3}, {190, 4},   {60.5f, 4},
        {60, 5},     {-69.5f, 5}, {-70, 4},  {-200, 3},   {-330, 2}, {-459.5f, 2}, {-460, 2}, {1400, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(WinMultiplier::MultiplierForAnchoredX(c.x), c.multiplier) << "x " << c.x;
}

TEST_F(WinScreenTest, TheSwingReportsTheZoneThePointerIsInAllTheWayRound) {
    Boot();
    Win(10);
    // Holds the opening value, then one entry per change: six changes on the way across and six on
    // the way back make 13, which ends the loop.
    std::vector<int> reported{win->multiplyVal};
    for (int i = 0; i < 200 && reported.size() < 13; ++i) {  // one swing and back: 2.2 s
        Frames(1);
        ASSERT_EQ(win->multiplyVal, win->CalculateMultiplier()) << "frame " << i << ", x " << win->_imgPos->anchoredPosition().x;
        if (win->multiplyVal != reported.back()) reported.push_back(win->multiplyVal);
    }
    EXPECT_EQ(reported, (std::vector<int>{2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4, 3, 2}));
}

TEST_F(WinScreenTest, ThirtySevenAtTimesFiveShows185InRedAndStopPointerPaysIt) {
    Boot();
    Win(37);
    RunUntilZone(5);
    EXPECT_EQ(TextAt("Canvas/ui_winMultiplier/AmountBox/multiplyCoinsText"), "185");
    EXPECT_EQ(win->multiplyCoinsText->color, Color(1, 0, 0, 1));
    EXPECT_EQ(TextAt("Canvas/ui_winMultiplier/GetCoins/currentCoinsText"), "37");
    ASSERT_EQ(Click("Canvas/ui_winMultiplier/StopPointer"), UiClickResult::Clicked);
    // Here the wallet and its counter move together at the press: 37 x 5 = 185 on top of the 100 a
    // fresh save starts with.
    EXPECT_EQ(Coins(), 100 + 185);
    EXPECT_EQ(CoinCounter(), "285");
    Click("Canvas/ui_winMultiplier/StopPointer");
    Click("Canvas/ui_winMultiplier/GetCoins");
    Run(2.1);
    EXPECT_EQ(Coins(), 285) << "one choice, one payment";
    EXPECT_FALSE(Shown(gm->ui_winMultiplier));
    EXPECT_TRUE(Shown(gm->ui_unlockShape));
}

// The coins are in the wallet from the press on; the flight only shows them arriving.
TEST_F(WinScreenTest, GetCoinsPaysThePlainAmountAtThePressWithThreeIconsLandingLater) {
    Boot();
    Win(37);
    // At times 4 the multiplied amount would be 148, so a wallet of 137 proves that the multiplier
    // was left out.
    RunUntilZone(4);
    Click("Canvas/ui_winMultiplier/GetCoins");
    EXPECT_EQ(Coins(), 137);
    EXPECT_EQ(CoinCounter(), "100") << "the counter waits for the coins";
    Click("Canvas/ui_winMultiplier/GetCoins");
    Click("Canvas/ui_winMultiplier/StopPointer");
    Run(0.8);
    EXPECT_EQ(win->cashParticles.size(), 3u);
    EXPECT_EQ(CoinCounter(), "100");
    Run(1.0);
    EXPECT_TRUE(win->cashParticles.empty());
    EXPECT_EQ(CoinCounter(), "137");
    EXPECT_EQ(Coins(), 137);
}

TEST_F(WinScreenTest, AnAdOfferThatPaidNothingLeavesTheNextPressPaying) {
    Boot({{"load", "fail"}}, false);
    ASSERT_FALSE(GameConstants::isRewardedAdReady);
    Win(20);
    EXPECT_EQ(Click("Canvas/ui_winMultiplier/WatchVideo"), UiClickResult::NotInteractable) << "an ad-only control";
    // Called directly, since the button itself refuses the click while no ad is ready.
    win->WatchVideo(true);  // as a press just before the ad went away would

    Frames(2);
    EXPECT_TRUE(win->m_stop);
    win->StopPointer();  // restarts the pointer
    Frames(2);
    EXPECT_EQ(Coins(), 100);
    EXPECT_FALSE(win->once);
    // Read in the same frame as the press, because the moving pointer may change the offer in the
    // next one.
    const int offered = win->OfferedAmount();
    win->StopPointer();
    EXPECT_EQ(Coins(), 100 + offered);
    win->StopPointer();
    EXPECT_EQ(Coins(), 100 + offered);
}

TEST_F(WinScreenTest, TheRewardedMultiplierPaysTheAmountOfferedAtThePress) {
    Boot();
    Win(30);
    RunUntilZone(3);
    win->WatchVideo(true);
    EXPECT_EQ(Coins(), 100) << "nothing until the reward";
    Run(1.0);  // the card closes with its reward
    // 100 + 30 x 3: the zone at the press counts, although the pointer may have been elsewhere
    // when the card closed.
    EXPECT_EQ(Coins(), 190);
    const auto events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "first:Score"), 1);
    Run(0.9);
    EXPECT_EQ(static_cast<int>(win->cashParticles.size()), win->CalculateMultiplier()) << "one icon per unit";
    Run(1.2);
    EXPECT_TRUE(Shown(gm->ui_unlockShape));

    // The other offer's reward pays nothing.
    Run(1.0);
    ASSERT_TRUE(GameConstants::isRewardedAdReady);
    Win(30);
    win->WatchVideo(false);
    Run(3.0);
    EXPECT_EQ(Coins(), 190);
}

TEST_F(WinScreenTest, TheOfferNeverTakesCoinsAndStopsAtTheLimit) {
    Boot();
    struct Case {
        int cash;
        int offered;  // at times 2
        // In the last row the amount is 1073741830, whose double passes INT_MAX by 13, so the
        // offer stops at the limit, and so does the wallet that already holds 100.
        int wallet;
    } cases[] = {{-50, 0, 100}, {0, 0, 100}, {INT_MAX / 2 + 7, INT_MAX, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        WriteSaved(keys::Coins, 100);
        Win(c.cash);
        EXPECT_EQ(win->currentCoins, std::max(c.cash, 0));
        // Set by hand so that the expected offer does not depend on where the pointer is; no frame
        // may run before the press, or the swing could replace it.
        win->multiplyVal = 2;
        EXPECT_EQ(win->OfferedAmount(), c.offered);
        win->StopPointer();
        EXPECT_EQ(Coins(), c.wallet);
        Run(2.1);
    }
}

TEST_F(WinScreenTest, WithoutTheWalletIconTheCoinsDoNotFlyButArePaid) {
    Boot();
    GameObject* icon = UiDriver::Find(world, "Canvas/GameplayUI/ui_coin/cashimg");
    ASSERT_NE(icon, nullptr);
    // Renamed before the win screen opens, so that the search by name finds nothing and logs its
    // one line.
    icon->name = "somethingElse";
    Win(12);
    const auto& lines = Log::Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.text.find("\"cashimg\"") != std::string::npos; }),
              1);
    win->GetCoins();
    Run(1.9);
    EXPECT_EQ(Coins(), 112);
    EXPECT_TRUE(win->cashParticles.empty());
    EXPECT_EQ(CoinCounter(), "112");
}

TEST_F(WinScreenTest, LevelPerAdPacesTheInterstitialsOverSixWins) {
    Boot();
    const struct {
        int levelPerAd;
        std::size_t shows;
    } cases[] = {{1, 6}, {2, 3}, {3, 2}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelPerAd);
        GameConstants::LevelPerAd = c.levelPerAd;
        // Both values are static and outlive a row, so each row sets them again to start its count
        // from the same point.
        GameConstants::AdsCounter = 1;
        const std::size_t before = Shows("interstitial");
        for (int i = 0; i < 6; ++i) {
            Win(5);
            Run(2.0);  // a card, if any, closes and the next interstitial loads
            gm->ui_winMultiplier->SetActive(false);
        }
        // The simulated network's list of shows keeps growing across rows, hence the difference:
        // one show every `levelPerAd` wins, 6 / 2 = 3 for example, and none at 0.
        EXPECT_EQ(Shows("interstitial") - before, c.shows);
    }
}

}  // namespace
}  // namespace fl
