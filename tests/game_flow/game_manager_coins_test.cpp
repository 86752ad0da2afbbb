// The wallet: saved "Coins", changed only by GameManager::UpdateCoins, and its counter on screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game_flow/game_manager.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

class GameManagerCoinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        GameConstants::RestoreInitialValues();
        SavedSettings::Install(MakeMemorySettings());
        // The counter as the gameplay scene has it: the balance is the label on child 1. No frame
        // runs, so the game manager's own level start stays out of the way.
        GameObject* counter = world.CreateGameObject("ui_coin");
        world.CreateGameObject("CoinIcon", &counter->transform());
        label = world.CreateGameObject("CoinText", &counter->transform())->AddComponent<Text>();
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->ui_coin = counter;
    }
    void TearDown() override { GameConstants::RestoreInitialValues(); }

    World world;
    Text* label = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(GameManagerCoinsTest, UpdateCoinsLeavesTheSavedCoinsAtTheOldValuePlusTheChange) {
    struct Case {
        // Overdrafts are a caller's bug with their own suite (wallet_test); here every change fits.
        std::optional<int> saved;  // nothing saved: the wallet starts at 100
        int change;
        int expected;
    } cases[] = {
        {std::nullopt, 0, 100}, {std::nullopt, 40, 140}, {500, 250, 750},
        {500, -120, 380},       {30, -30, 0},            {998, 1, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.saved ? std::to_string(*c.saved) : std::string("nothing")) + " saved, change " +
                     std::to_string(c.change));
        DeleteSaved(keys::Coins);
        if (c.saved) WriteSaved(keys::Coins, *c.saved);
        gm->UpdateCoins(c.change);
        EXPECT_EQ(ReadSaved(keys::Coins, -1), c.expected);
        EXPECT_EQ(label->text, GameManager::ScoreShow(c.expected));
    }
}

TEST_F(GameManagerCoinsTest, EachChangeStartsFromWhatIsSavedAtThatMoment) {
    WriteSaved(keys::Coins, 200);
    gm->UpdateCoins(25);
    gm->AnimateCash(-5);
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 220);
    // Another writer of the store (a restored backup, the sim script) is not overwritten by a
    // balance the manager remembered.
    WriteSaved(keys::Coins, 1000);
    gm->UpdateCoins(1);
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 1001);
    EXPECT_EQ(label->text, "1k");
}

}  // namespace
}  // namespace fl
