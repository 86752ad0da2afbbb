// What happens to the level number and the scene when a level is won or lost: which completions
// prepare the next level in this scene and which reload it, and what a failure leaves behind.
#include <string>

#include "game_flow/game_manager.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

class LevelLifecycleTest : public testing::GameTest {
protected:
    void Build(int levelCount) {
        world.RegisterScene(3, [this](World&) { reloaded = true; });
        levels = world.CreateGameObject("Levels");
        for (int i = 0; i < levelCount; ++i) world.CreateGameObject("Level" + std::to_string(i), &levels->transform());
        GameObject* bonus = world.CreateGameObject("BonusLevels");
        world.CreateGameObject("Bonus0", &bonus->transform());
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->Levels = levels;
        gm->BonusLevels = bonus;
        gm->ui_winMultiplier = world.CreateGameObject("ui_winMultiplier");
        gm->ui_levelFail = world.CreateGameObject("ui_levelFail");
        Frames(1);
    }

    GameObject* levels = nullptr;
    GameManager* gm = nullptr;
    bool reloaded = false;
};

TEST_F(LevelLifecycleTest, CompletingALevelReloadsFromTenAfterABonusAndPastTheLastLevelObject) {
    struct Case {
        int levelObjects;
        int level;
        bool bonus;
        bool reload;
    };
    const Case cases[] = {
        {24, 9, false, false},  // level 10 is prepared in this scene
        {24, 10, false, true},
        {24, 3, true, true},   // after every bonus level
        {6, 5, false, false},
        {6, 6, false, true},   // level 7 would be a random level in a used scene
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " of " + std::to_string(c.levelObjects));
        world.RegisterScene(5, [](World&) {});
        world.LoadScene(5);  // an empty scene: the last case's objects go
        Frames(1);
        reloaded = false;
        WriteSaved(keys::Level, c.level);
        Build(c.levelObjects);
        gm->isBonusLevel = c.bonus;
        WriteSaved(keys::Restart, 2);
        gm->ScoreMultiplier();
        EXPECT_EQ(ReadSaved(keys::Level, 0), c.level + 1);
        gm->LevelComplete();
        EXPECT_EQ(ReadSaved(keys::Level, 0), c.level + 1) << "saved once more, never further";
        EXPECT_FALSE(HasSaved(keys::Restart)) << "a completed level forgets the failed index";
        Frames(1);
        EXPECT_EQ(reloaded, c.reload);
        if (!c.reload) EXPECT_EQ(gm->m_currentLevel, c.level + 1);
    }
}

TEST_F(LevelLifecycleTest, AFailureStopsTheRunAndKeepsTheLevelNumberForTheRestart) {
    WriteSaved(keys::Level, 3);
    Build(6);
    GameConstants::IsPlayerMoving = true;
    gm->LevelFail();
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(gm->ui_levelFail->activeSelf());
    EXPECT_EQ(ReadSaved(keys::Restart, -1), 2);
    gm->Restart();
    Frames(1);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(ReadSaved(keys::Level, 0), 3);
}

}  // namespace
}  // namespace fl
