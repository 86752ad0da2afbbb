// The game manager's saved counters at the ends of their range: a store edited by hand (or by a
// broken build) may hold any 32-bit value, and moving one on must never overflow.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game_flow/game_manager.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

// The base fixture starts each case on a fresh memory store, the game constants' first values
// and a seeded generator.
class SavedCountersTest : public fl::testing::GameTest {
protected:

    // A game manager over three level objects and one bonus level, started on what is saved.
    GameManager* Start() {
        GameObject* levels = world.CreateGameObject("Levels");
        for (int i = 0; i < 3; ++i) world.CreateGameObject("Level" + std::to_string(i), &levels->transform());
        GameObject* bonus = world.CreateGameObject("BonusLevels");
        world.CreateGameObject("Bonus0", &bonus->transform());
        GameManager* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->Levels = levels;
        gm->BonusLevels = bonus;
        Frames(1);
        return gm;
    }
};

TEST_F(SavedCountersTest, CountersAtTheTopStayThereWhenTheGameMovesThemOn) {
    WriteSaved(keys::Level, INT_MAX);
    WriteSaved(keys::BonuslvlPlayed, INT_MAX);
    WriteSaved(keys::Coins, INT_MAX);
    GameConstants::bonusLevel = true;
    GameManager* gm = Start();
    EXPECT_TRUE(gm->isBonusLevel);
    EXPECT_EQ(ReadSaved(keys::BonuslvlPlayed, 0), INT_MAX);
    gm->UpdateCoins(250);
    EXPECT_EQ(ReadSaved(keys::Coins, 0), INT_MAX);
    gm->LevelComplete();
    EXPECT_EQ(ReadSaved(keys::Level, 0), INT_MAX);
}

TEST_F(SavedCountersTest, CountersBelowTheirLeastSaneValueReadAsTheirDefaults) {
    const struct {
        int level, bonusPlayed;
        int errors;
    } cases[] = {{INT_MIN, INT_MIN, 2}, {0, -1, 2}, {1, 0, 0}, {2, INT_MAX, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " / " + std::to_string(c.bonusPlayed));
        Log::Clear();
        WriteSaved(keys::Level, c.level);
        WriteSaved(keys::BonuslvlPlayed, c.bonusPlayed);
        EXPECT_EQ(ReadSavedAtLeast(keys::Level, 1, 1), c.level >= 1 ? c.level : 1);
        EXPECT_EQ(ReadSavedAtLeast(keys::BonuslvlPlayed, 0, 0), c.bonusPlayed >= 0 ? c.bonusPlayed : 0);
        EXPECT_EQ(fl::testing::ErrorLines(), c.errors);
        if (c.errors) {
            EXPECT_TRUE(Log::Contains("\"Level\"") && Log::Contains("\"BonuslvlPlayed\""));
        }
    }
    // A level number far past the level objects, with a bonus count to match, plays a real level.
    WriteSaved(keys::Level, 2);
    WriteSaved(keys::BonuslvlPlayed, INT_MAX);
    GameManager* gm = Start();
    EXPECT_GE(gm->m_levelActive, 0);
    EXPECT_LT(gm->m_levelActive, 3);
}

}  // namespace
}  // namespace fl
