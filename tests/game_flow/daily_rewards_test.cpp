// The daily reward on the gameplay scene's start screen: what the calendar makes due from the
// saved claim and the device clock, what a claim pays and records, and what a hostile clock or
// save does. Rewarded-ad paths (double, get now) run in the sim command's suite.
#include "game_flow/daily_rewards.h"

#include <gtest/gtest.h>

#include <regex>

#include "content/gameplay_scene.h"
#include "game_flow/daily_rewards_interface.h"
#include "game_flow/game_manager.h"
#include "platform/device.h"
#include "platform/device_clock.h"
#include "platform/log.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

using fl::testing::ErrorLines;

const std::string kPanel = "Canvas/DailyReward/ui_dailyRewardPanel/";
// Scenes start with the device clock at this moment, so a saved claim time written as an offset
// from it gives an exact age.
const DateTime kStart = *ParseIso8601(DeviceClock::kDefaultStart);

std::string Ago(TimeSpan t) { return FormatIso8601(kStart - t); }
// Hours may pass 24, so Hms(48, 0, 0) is two whole days.
TimeSpan Hms(int h, int m, int s) {
    return TimeSpan{h * TimeSpan::kTicksPerHour + m * TimeSpan::kTicksPerMinute + s * TimeSpan::kTicksPerSecond};
}

// Tests call StartScene themselves instead of relying on SetUp, because each needs its own saved
// values and some build several scenes in turn.
class DailyRewardsTest : public fl::testing::GameTest {
protected:
    // A new gameplay scene on the saved values `seed` writes, its first half second run.
    void StartScene(const std::function<void(SavedSettings&)>& seed = {}) {
        // The world, settings and clock are all replaced, so a row in a loop inherits nothing from
        // the one before. They must be in place before LoadScene, as the scene comes up on the
        // saved values and the time it finds then.
        NewWorld();
        SavedSettings::Install(MakeMemorySettings());
        DeviceClock::RunWithWorld(kStart);
        SavedSettings::Current().SetInt("Coins", 100);
        // The seed runs after the default of 100 coins, so it can override that too.
        if (seed) seed(SavedSettings::Current());
        // Cleared after seeding and before loading, so the error counts in the tests cover only
        // what the scene itself logs.
        Log::Clear();
        Screen::SetSize(540, 960);
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Run(0.5);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        calendar = world.FindObjectOfType<DailyRewards>();
        ASSERT_NE(calendar, nullptr);
        ui = calendar->gameObject().GetComponent<DailyRewardsInterface>();
        ASSERT_NE(ui, nullptr);
    }
    // DAILY, then long enough for the box to open and offer its claim buttons.
    void OpenBox() {
        ASSERT_EQ(UiDriver::Click(world, "Canvas/GameplayUI/button_dailyReward"), UiClickResult::Clicked);
        // The claim test finds the button still hidden after 1.0 s and shown after 1.15 s, so 1.2
        // s is just past the opening.
        Run(1.2);
    }
    // A missing object reads as not shown, and so does an active one under a hidden parent.
    bool Shown(const std::string& name) {
        GameObject* g = UiDriver::Find(world, kPanel + name);
        return g && g->activeInHierarchy();
    }
    std::string Label(const std::string& name) {
        GameObject* g = UiDriver::Find(world, kPanel + name);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "";
    }
    // The -1 default tells an absent key from a stored zero, which matters for DebugTime, where a
    // claim writes 0.
    int Saved(const char* key) { return SavedSettings::Current().GetInt(key, -1); }

    // These point into the current world, and StartScene looks them up again each time, so a
    // pointer copied before a second call must not be used after it.
    GameManager* gm = nullptr;
    DailyRewards* calendar = nullptr;
    DailyRewardsInterface* ui = nullptr;
};

TEST_F(DailyRewardsTest, AClaimPaysAtOnceAndTheCounterCatchesUpWhenTheCoinsLand) {
    StartScene();
    EXPECT_TRUE(ui->readyToClaim);
    ASSERT_EQ(UiDriver::Click(world, "Canvas/GameplayUI/button_dailyReward"), UiClickResult::Clicked);
    Run(1.0);
    EXPECT_FALSE(Shown("Claim"));
    Run(0.15);
    ASSERT_TRUE(Shown("Claim"));
    EXPECT_EQ(Label("RewardText/Amount"), "100");
    // Read just before the click with no frame run in between, so the recorded time must match it
    // to the last digit.
    const DateTime claimedAt = calendar->now;
    ASSERT_EQ(UiDriver::Click(world, kPanel + "Claim"), UiClickResult::Clicked);

    // Paid and recorded with the click, before any coin has moved.
    EXPECT_EQ(Saved("Coins"), 200);
    EXPECT_EQ(Saved("LastReward"), 1);
    EXPECT_EQ(Saved("RewardDay"), 1);
    EXPECT_EQ(Saved("DebugTime"), 0);
    EXPECT_EQ(SavedSettings::Current().GetString("LastRewardTime", ""), FormatIso8601(claimedAt));
    Text* counter = gm->ui_coin->transform().Find("CoinText")->gameObject().GetComponent<Text>();
    // The saved total is already 200 here; the label still shows the old amount until the coins
    // land.
    EXPECT_EQ(counter->text, "100");
    Run(3.0);
    EXPECT_EQ(counter->text, "200");
    EXPECT_TRUE(ui->cashParticles.empty());
    Run(0.7);
    EXPECT_FALSE(gm->ui_dailyRewardPanel->activeSelf()) << "the panel closes after the flight";

    ASSERT_EQ(UiDriver::Click(world, "Canvas/GameplayUI/button_dailyReward"), UiClickResult::Clicked);
    Run(0.5);
    // The clock has run 3.0 + 0.7 + 0.5 = 4.2 s since the claim, leaving about 23:59:55.8 of the
    // 24 hours. The pattern leaves the last digit open so that small timing differences don't
    // matter.
    EXPECT_TRUE(std::regex_match(Label("textTimeDue"), std::regex("Come back in 23:59:5\\d for your next reward")))
        << Label("textTimeDue");
    EXPECT_TRUE(Shown("GetNow"));
    EXPECT_TRUE(Shown("Close"));
    EXPECT_FALSE(Shown("Claim"));
    EXPECT_EQ(Saved("Coins"), 200);
}

// Time since the last claim (day 1), and what opening the panel then offers.
TEST_F(DailyRewardsTest, TimeSinceTheLastClaimDecidesWhetherAndWhichPrizeIsDue) {
    struct Row {
        TimeSpan since;
        bool ready;
        int prize;  // shown when the box opens; 0 when waiting
    };
    // StartScene runs half a second before the check, so a row one second short of a limit is
    // still short of it: 23:59:59 becomes about 23:59:59.5, not yet 24 hours.
    const Row rows[] = {
        {Hms(23, 59, 59), false, 0},
        {Hms(24, 0, 0), true, 200},   // day 2 of the streak
        {Hms(47, 59, 59), true, 200},
        {Hms(48, 0, 0), true, 100},   // a day missed: the streak starts again
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.since.TotalHours() << " h since the claim");
        StartScene([&](SavedSettings& s) {
            s.SetInt("LastReward", 1);
            s.SetInt("RewardDay", 1);
            s.SetString("LastRewardTime", Ago(row.since));
        });
        EXPECT_EQ(ui->readyToClaim, row.ready);
        // A waiting row stops here, so its prize of 0 is never compared with anything.
        if (!row.ready) continue;
        OpenBox();
        EXPECT_EQ(ui->rewardValue, row.prize);
        EXPECT_TRUE(Shown("Claim"));
    }
}

TEST_F(DailyRewardsTest, HostileClaimTimesAreRepairedWithOneErrorNamingTheKey) {
    struct Row {
        const char* what;
        std::string saved;
        bool ready;
        int lastReward;  // the calendar's view of the streak
        bool rewritten;
    };
    // Only the time ahead of the clock keeps its streak of 3, since it is taken as a claim made
    // now. The other two count as never claimed, which drops the streak to 0 and makes a prize due
    // at once.
    const Row rows[] = {
        {"garbage", "garbage", true, 0, false},
        {"three days ahead", FormatIso8601(kStart + TimeSpan{3 * TimeSpan::kTicksPerDay}), false, 3, true},
        {"year 1", "0001-01-01T00:00:00.0000000+00:00", true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartScene([&](SavedSettings& s) {
            s.SetInt("LastReward", 3);
            s.SetString("LastRewardTime", row.saved);
        });
        EXPECT_EQ(ui->readyToClaim, row.ready);
        EXPECT_EQ(calendar->lastReward, row.lastReward);
        const std::string now = SavedSettings::Current().GetString("LastRewardTime", "");
        if (row.rewritten) {
            // Taken as now: the next prize is a day away, not three.
            EXPECT_NE(now, row.saved);
            // Half a second after the repair the wait is just under 24 hours, which fits between
            // the two bounds; an unrepaired value would give about three days.
            EXPECT_LE(calendar->GetTimeDifference().TotalHours(), 24.0);
            EXPECT_GT(calendar->GetTimeDifference().TotalHours(), 23.9);
        } else {
            EXPECT_EQ(now, row.saved) << "a value read as never-claimed waits for the next claim";
        }
        // Year 1 is a well-formed date and is read as never claimed without an error, while the
        // other two rows log one each. The std::string makes this compare text, not pointers.
        EXPECT_EQ(ErrorLines(), row.what == std::string("year 1") ? 0 : 1);
        if (row.what != std::string("year 1")) EXPECT_TRUE(Log::Contains("\"LastRewardTime\""));
        if (!row.ready) continue;
        OpenBox();
        EXPECT_EQ(ui->rewardValue, 100) << "the streak starts from the first prize";
    }
}

TEST_F(DailyRewardsTest, CountersOutsideTheirRangeReadAsZeroAndAreNotRewritten) {
    StartScene([](SavedSettings& s) {
        s.SetInt("RewardDay", 12);
        s.SetInt("LastReward", 99);
        s.SetInt("DebugTime", -5);
        // Thirty hours lies inside the 24 to 48 hour window that continues a streak, so the first
        // prize below comes from the counters reading as zero and not from a missed day.
        s.SetString("LastRewardTime", Ago(Hms(30, 0, 0)));
    });
    EXPECT_EQ(DailyRewardsInterface::rewardDay, 0);
    EXPECT_EQ(calendar->lastReward, 0);
    EXPECT_EQ(calendar->debugTime.ticks, 0);
    EXPECT_EQ(ErrorLines(), 3);
    for (const char* key : {"\"RewardDay\"", "\"LastReward\"", "\"DebugTime\""}) EXPECT_TRUE(Log::Contains(key)) << key;
    EXPECT_EQ(Saved("RewardDay"), 12);
    EXPECT_EQ(Saved("LastReward"), 99);
    OpenBox();
    EXPECT_EQ(ui->rewardValue, 100);
}

// The owner moves the phone's clock on while the game runs; the calendar only sees it at a claim.
TEST_F(DailyRewardsTest, AClockMovedWithoutAResumeLetsThePrizeBeClaimedOnce) {
    StartScene();
    // The scene has already started, so the calendar's own time is now three hours behind the
    // device clock.
    DeviceClock::Move(TimeSpan::FromHours(3));
    OpenBox();
    ASSERT_EQ(UiDriver::Click(world, kPanel + "Claim"), UiClickResult::Clicked);
    EXPECT_EQ(Saved("Coins"), 200);
    EXPECT_EQ(Saved("RewardDay"), 0) << "the lag resets the streak";
    EXPECT_FALSE(SavedSettings::Current().HasKey("LastReward"));
    const DateTime recorded = *ParseIso8601(SavedSettings::Current().GetString("LastRewardTime", ""));
    // A claim stamped with the calendar's lagging time would be about 10,800 s off, far beyond
    // this tolerance.
    EXPECT_LT(std::abs((recorded - DeviceClock::Now()).TotalSeconds()), 0.1) << "recorded at the device clock";
    EXPECT_EQ(calendar->availableReward, 0);
    Run(5.0);
    EXPECT_FALSE(ui->readyToClaim) << "the prize just paid is not due again";
}

TEST_F(DailyRewardsTest, TheDayCounterStaysAtEightAndTheDayAfterTheListStartsItAgain) {
    StartScene([](SavedSettings& s) {
        s.SetInt("LastReward", 7);
        s.SetInt("RewardDay", 7);
        s.SetString("LastRewardTime", Ago(Hms(25, 0, 0)));
    });
    OpenBox();
    EXPECT_EQ(ui->rewardValue, 1500) << "the eighth prize";
    ASSERT_EQ(UiDriver::Click(world, kPanel + "Claim"), UiClickResult::Clicked);
    EXPECT_EQ(Saved("RewardDay"), 8);
    EXPECT_EQ(Saved("LastReward"), 8);

    // The next day: no ninth prize is read; the list starts again and the counter stays 8.
    StartScene([](SavedSettings& s) {
        // StartScene installs empty settings, so the state the first claim left, 8 and 8, is
        // written again by hand, with the claim 25 hours old.
        s.SetInt("LastReward", 8);
        s.SetInt("RewardDay", 8);
        s.SetString("LastRewardTime", Ago(Hms(25, 0, 0)));
    });
    OpenBox();
    EXPECT_EQ(ui->rewardValue, 100);
    ASSERT_EQ(UiDriver::Click(world, kPanel + "Claim"), UiClickResult::Clicked);
    EXPECT_EQ(Saved("RewardDay"), 8);
}

TEST_F(DailyRewardsTest, ClosingAnOpenedBoxTakesItsCoinsAlong) {
    StartScene();
    OpenBox();
    // The coins are made when the box opens, before any claim, so closing without claiming has to
    // remove them.
    EXPECT_EQ(ui->cashParticles.size(), 5u);
    ASSERT_EQ(UiDriver::Click(world, kPanel + "CloseWindow"), UiClickResult::Clicked);
    Frames(1);
    int coins = 0;
    // Counts the coin objects themselves by name, because an empty cashParticles list alone would
    // not prove they had left the scene.
    for (int i = 0; i < gm->ui_coin->transform().childCount(); ++i)
        coins += gm->ui_coin->transform().GetChild(i)->gameObject().name.find("DailyCoin") != std::string::npos;
    EXPECT_EQ(coins, 0);
    EXPECT_TRUE(ui->cashParticles.empty());
    OpenBox();
    EXPECT_EQ(ui->cashParticles.size(), 5u) << "a second opening makes its own five, not ten";
    EXPECT_EQ(Saved("Coins"), 100) << "nothing was claimed";
}

// A claim the store refuses halfway pays nothing and records nothing; the buttons stay.
TEST_F(DailyRewardsTest, AClaimTheStoreRefusesLeavesNoneOfItsKeys) {
    StartScene();
    OpenBox();
    // The fault fires for one key partway through the group, so the checks below show that the
    // keys before it were not kept either.
    SavedSettings::SetGroupFault([](size_t k, std::string_view) { return k == 3; });
    EXPECT_EQ(UiDriver::Click(world, kPanel + "Claim"), UiClickResult::Clicked);
    // Lifted straight after the click: the fault is set through a static call, not on this
    // fixture, so it could otherwise reach later writes.
    SavedSettings::SetGroupFault({});
    EXPECT_EQ(Saved("Coins"), 100);
    EXPECT_FALSE(SavedSettings::Current().HasKey("LastReward"));
    EXPECT_FALSE(SavedSettings::Current().HasKey("RewardDay"));
    EXPECT_FALSE(SavedSettings::Current().HasKey("LastRewardTime"));
    // The counter held in memory must stay in step with the settings, so a refused claim leaves it
    // at 0 as well and the prize can still be claimed.
    EXPECT_EQ(DailyRewardsInterface::rewardDay, 0);
    EXPECT_TRUE(ui->readyToClaim);
    EXPECT_TRUE(Shown("Claim"));
    EXPECT_EQ(ErrorLines(), 1);
}

}  // namespace
}  // namespace fl
