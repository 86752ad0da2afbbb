// The pre-level boosts as a player meets them on a level-4 start screen: each paid boost sells
// once for coins and then for a rewarded ad, the magnet is free once, and every effect plays,
// pulses and reports itself. Played through the sim command, so the ads are the simulated SDK's.
#include <gtest/gtest.h>

#include <string>

#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "platform/log.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"
#include "support/sim_run.h"

namespace fl {
namespace {

using fl::testing::SimResult;
using nlohmann::json;

const std::string kRow = "Canvas/GameplayUI/";

std::string Script(const std::string& saved, const std::string& rewardedShow, const std::string& steps) {
    return R"({"saved": )" + saved + R"(, "ads": {"rewarded": {"show": ")" + rewardedShow +
           R"(", "card_seconds": 1}}, "steps": [)" + steps + "]}";
}

std::string Click(double at, const std::string& path) {
    return R"({"at": )" + std::to_string(at) + R"(, "click": ")" + path + R"("})";
}

// Times at which `what` shows up in a dump list, by the given field.
std::vector<double> TimesOf(const json& list, const std::string& field, const std::string& what) {
    std::vector<double> times;
    for (const json& e : list)
        if (e.value(field, "") == what) times.push_back(e["time"].get<double>());
    return times;
}

class BoostsTest : public ::testing::Test {
protected:
    fl::testing::SimRunner sim;
};

TEST_F(BoostsTest, ASpeedBoostSellsOnceForCoinsThenForARewardedAd) {
    const SimResult run = sim.Run(8, Script(R"({"Level": 4, "Coins": 100})", "reward",
                                            Click(2.5, kRow + "ui_IncreaseSpeed") + "," +
                                                R"({"at": 2.6, "snapshot": "paid"},)" +
                                                Click(5.0, kRow + "ui_IncreaseSpeed")));
    const json& paid = run.dump["snapshots"]["paid"];
    EXPECT_EQ(paid["saved"]["Coins"], 60);
    EXPECT_EQ(paid["saved"]["SpeedPrice"], 80);
    EXPECT_EQ(paid["head"]["playerSpeed"], 20.5);
    EXPECT_FALSE(paid["boosts"]["UpdateSpeedWithCash"]);
    EXPECT_TRUE(paid["boosts"]["UpdateScoreWithCash"]);

    // After the paid boost: the speed button offers an ad, the other two still ask 40.
    EXPECT_TRUE(run.Shown(kRow + "ui_IncreaseSpeed/Ad"));
    EXPECT_FALSE(run.Shown(kRow + "ui_IncreaseSpeed/Price"));
    EXPECT_EQ(run.Label(kRow + "ui_IncreaseScore/Price/PriceText"), "40");
    EXPECT_EQ(run.Label(kRow + "ui_Shield/Price/PriceText"), "40");

    // The ad's reward: another half unit of speed, nothing charged.
    EXPECT_EQ(run.dump["head"]["playerSpeed"], 21.0);
    EXPECT_EQ(run.Saved("Coins"), 60);
    EXPECT_EQ(run.Saved("SpeedPrice"), 80);

    // Each boost: the stack sound and a felt medium pulse in that frame, the event to the first
    // service and then to the third.
    std::vector<std::pair<std::string, std::string>> events;
    for (const json& a : run.dump["analytics"])
        if (a.value("name", "") == "Unlock_Speed") events.emplace_back(a["service"], a["name"]);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"first", "Unlock_Speed"}, {"third", "Unlock_Speed"}, {"first", "Unlock_Speed"}, {"third", "Unlock_Speed"}};
    EXPECT_EQ(events, expected);
    const auto sounds = TimesOf(run.dump["sounds"], "clip", "s_stackAdd");
    const auto pulses = TimesOf(run.dump["haptics"], "kind", "MediumImpact");
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(std::vector<double>(sounds.end() - 2, sounds.end()), std::vector<double>(pulses.end() - 2, pulses.end()));
    for (const json& p : run.dump["haptics"]) EXPECT_TRUE(p["felt"]);
}

TEST_F(BoostsTest, AnAdClosedEarlyGivesNothingAndCostsNothing) {
    const SimResult run = sim.Run(8, Script(R"({"Level": 4, "Coins": 100, "SpeedPrice": 80})", "closed_early",
                                            Click(5.0, kRow + "ui_IncreaseSpeed")));
    EXPECT_EQ(run.dump["ads"]["rewarded"]["shows"].size(), 1u) << "the ad went up";
    EXPECT_EQ(run.dump["head"]["playerSpeed"], 20.0);
    EXPECT_EQ(run.Saved("Coins"), 100);
    EXPECT_TRUE(TimesOf(run.dump["analytics"], "name", "Unlock_Speed").empty());
    EXPECT_FALSE(run.dump["GameConstants"]["IsPlayerMoving"]) << "the head stays on the start screen";
}

TEST_F(BoostsTest, BelowTheFirstPriceEveryBoostOffersAnAd) {
    const SimResult run = sim.Run(3, Script(R"({"Level": 4, "Coins": 39})", "reward", ""));
    for (const char* boost : {"ui_IncreaseSpeed", "ui_IncreaseScore", "ui_Shield"}) {
        SCOPED_TRACE(boost);
        EXPECT_TRUE(run.Shown(kRow + boost + "/Ad"));
        EXPECT_FALSE(run.Shown(kRow + boost + "/Price"));
    }
}

TEST_F(BoostsTest, TheFirstMagnetIsFreeAndLaterOnesNeedAnAd) {
    const SimResult first = sim.Run(3, Script(R"({"Level": 4})", "reward", Click(2.5, kRow + "ui_magnetButton")));
    EXPECT_EQ(first.Saved("FirstMagnet"), 0);
    EXPECT_TRUE(first.dump["GameConstants"]["magnetRecieved"]);
    EXPECT_TRUE(first.dump["ads"]["rewarded"]["shows"].empty());
    EXPECT_FALSE(first.Shown(kRow + "ui_magnetButton")) << "a taken magnet leaves the row";

    struct Case {
        const char* show;
        bool received;
    } cases[] = {{"reward", true}, {"closed_early", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        sim.FreshData();
        const SimResult later = sim.Run(8, Script(R"({"Level": 4, "FirstMagnet": 0})", c.show,
                                                  Click(5.0, kRow + "ui_magnetButton")));
        EXPECT_EQ(later.dump["ads"]["rewarded"]["shows"].size(), 1u);
        EXPECT_EQ(later.dump["GameConstants"]["magnetRecieved"], c.received);
    }
}

TEST_F(BoostsTest, ASavedPriceBelowTheFirstReadsAsTheFirstAndIsChargedAsSuch) {
    // A negative price would pay the player for the boost.
    const SimResult run = sim.Run(3, Script(R"({"Level": 4, "Coins": 100, "ScorePrice": -500})", "reward",
                                            Click(2.5, kRow + "ui_IncreaseScore")));
    EXPECT_EQ(run.Saved("Coins"), 60);
    EXPECT_EQ(run.Saved("ScorePrice"), 80);
    EXPECT_TRUE(run.LogContains("saved \"ScorePrice\" is -500"));
}

TEST_F(BoostsTest, BeforeLevelFourTheBoostRowIsNotThere) {
    const SimResult run =
        sim.Run(3, Script(R"({"Level": 3, "Coins": 100})", "reward", Click(2.5, kRow + "ui_IncreaseSpeed")));
    EXPECT_TRUE(run.LogContains("ui_IncreaseSpeed': hidden"));
    EXPECT_EQ(run.Saved("Coins"), 100);
    EXPECT_EQ(run.dump["head"]["playerSpeed"], 20.0);
}

// The speed gain's limit and a press whose wallet changed since the button was set, on a game
// manager with its head and boost row but no ads.
class BoostLimitsTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        GameObject* head = world.CreateGameObject("Head");
        movement = head->AddComponent<PlayerMovement>();
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->PlayerMovement = movement;
        GameManager::inst = gm;
    }
    void TearDown() override { GameManager::inst.reset(); }
    PlayerMovement* movement = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(BoostLimitsTest, SpeedGainsUpToTwentyFiveAndIsChargedAboveWithoutGain) {
    struct Case {
        float before, after;
    } cases[] = {{20.0f, 20.5f}, {25.0f, 25.5f}, {25.5f, 25.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WriteSaved(keys::Coins, 100);
        WriteSaved(keys::SpeedPrice, 40);
        gm->UpdateBoostButtonUI();
        movement->playerSpeed = c.before;
        gm->UpdateSpeed();
        EXPECT_FLOAT_EQ(movement->playerSpeed, c.after);
        EXPECT_EQ(ReadSaved(keys::Coins, -1), 60) << "charged either way";
    }
    EXPECT_TRUE(Log::Contains("above 25; no gain"));
}

TEST_F(BoostLimitsTest, APressRechecksTheWalletBeforeCharging) {
    WriteSaved(keys::Coins, 100);
    gm->UpdateBoostButtonUI();
    ASSERT_TRUE(gm->UpdateShieldWithCash);
    WriteSaved(keys::Coins, 30);  // spent in the store since the row was set
    const float shieldTime = GameConstants::shieldTime;
    gm->UpdateShield();
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 30);
    EXPECT_EQ(ReadSaved(keys::ShieldPrice, -1), -1) << "nothing bought";
    EXPECT_EQ(GameConstants::shieldTime, shieldTime);
    EXPECT_FALSE(gm->UpdateShieldWithCash) << "the button now offers an ad";
    EXPECT_TRUE(Log::Contains("not sold for coins"));
}

}  // namespace
}  // namespace fl
