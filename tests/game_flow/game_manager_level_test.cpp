// Which level object the game manager plays for a level number, the background it gives it and
// the start-screen buttons it shows, on a scene of plain level objects.
#include <gtest/gtest.h>

#include <string>

#include "game_flow/game_manager.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "platform/saved_settings.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

// Builds a bare scene of level objects, bonus levels and start-screen objects, then drives
// GameManager::LoadScene by writing saved values and manager fields beforehand and reading back
// the chosen index, active object, camera colour and buttons. SetUp runs one physics step first,
// so each test calls LoadScene on a manager that has already loaded a level. Table rows run in
// order on that same manager, so whatever one row leaves behind is the next row's starting state.
constexpr int kLevels = 24;

class GameManagerLevelTest : public testing::GameTest {
protected:
    void SetUp() override {
        GameObject* camObject = world.CreateGameObject("Main Camera");
        camera = camObject->AddComponent<Camera>();
        levels = world.CreateGameObject("Levels");
        // Child i stands for level i + 1, so level 6 is the object Level5.
        for (int i = 0; i < kLevels; ++i) world.CreateGameObject("Level" + std::to_string(i), &levels->transform());
        bonus = world.CreateGameObject("BonusLevels");
        for (int i = 0; i < 2; ++i) world.CreateGameObject("Bonus" + std::to_string(i), &bonus->transform());

        GameObject* gmObject = world.CreateGameObject("GameManager");
        gm = gmObject->AddComponent<GameManager>();
        // These fields must be set before the physics step below, because the manager's start
        // already loads a level from them.
        gm->mainCam = camera;
        gm->Levels = levels;
        gm->BonusLevels = bonus;
        gm->blueBGColor = Color(0, 0, 1, 1);  // as shipped it equals the pink, which would hide a mix-up
        gm->button_Store = world.CreateGameObject("button_Store");
        gm->ui_IncreaseScore = world.CreateGameObject("ui_IncreaseScore");
        gm->ui_IncreaseSpeed = world.CreateGameObject("ui_IncreaseSpeed");
        gm->ui_Shield = world.CreateGameObject("ui_Shield");
        gm->ui_magnetButton = world.CreateGameObject("ui_magnetButton");
        PhysicsSteps(1);  // the game manager's start prepares saved level 1
    }

    // Counts each child's own active flag under both roots. A result of 1 therefore also shows
    // that the previously loaded level was switched off, even when play moves between normal and
    // bonus levels.
    int ShownLevels() const {
        int shown = 0;
        for (GameObject* root : {levels, bonus})
            for (int i = 0; i < root->transform().childCount(); ++i)
                shown += root->transform().GetChild(i)->gameObject().activeSelf() ? 1 : 0;
        return shown;
    }

    Camera* camera = nullptr;
    GameObject* levels = nullptr;
    GameObject* bonus = nullptr;
    GameManager* gm = nullptr;
};

enum class Bg { Pink, Green, Blue };

TEST_F(GameManagerLevelTest, LevelNumberChoosesTheLevelObjectAndItsBackground) {
    struct Case {
        int level;
        int bonusPlayed;
        int restart;  // saved "Restart"; -1: none
        bool bonusAccepted;
        int index;    // expected m_levelActive; -1: any random index from 2 to N - 1
        Bg bg;
    };
    const Case cases[] = {
        {1, 0, -1, false, 0, Bg::Pink},         // fresh install
        {6, 0, -1, false, 5, Bg::Blue},
        {8, 0, -1, false, 7, Bg::Green},
        {14, 0, -1, false, 13, Bg::Green},
        {19, 0, -1, false, 18, Bg::Blue},
        {23, 0, -1, false, 22, Bg::Blue},
        {24, 0, -1, false, 23, Bg::Pink},       // level N plays the last object
        {24, 1, -1, false, 22, Bg::Blue},       // one bonus level played: the last object is skipped
        {25, 0, 17, false, 17, Bg::Green},      // past N after a failure: the failed index again
        {25, 0, -1, false, -1, Bg::Pink},       // past N: random, never 0 or 1
        {8, 0, -1, true, 7, Bg::Green},         // a bonus level keeps the normal index's background
    };
    for (const Case& c : cases) {
        WriteSaved(keys::Level, c.level);
        // The delete matters for the random row: a leftover 17 lies between 2 and 23, so it would
        // pass the range check without any random choice being made.
        if (c.restart >= 0) WriteSaved(keys::Restart, c.restart);
        else DeleteSaved(keys::Restart);
        gm->playedBonusLvlCount = c.bonusPlayed;
        // This flag is the request for a bonus level; isBonusLevel, checked below, is what the
        // load made of it.
        GameConstants::bonusLevel = c.bonusAccepted;

        gm->LoadScene();

        const std::string label = "level " + std::to_string(c.level);
        if (c.index >= 0) {
            EXPECT_EQ(gm->m_levelActive, c.index) << label;
        } else {
            EXPECT_GE(gm->m_levelActive, 2) << label;
            EXPECT_LT(gm->m_levelActive, kLevels) << label;
        }
        EXPECT_EQ(gm->isBonusLevel, c.bonusAccepted) << label;
        EXPECT_EQ(gm->activeLevel->transform().parent(), &(c.bonusAccepted ? bonus : levels)->transform()) << label;
        // In a bonus level m_levelActive still holds the normal index, 7 in the last row, while
        // BonusLevels has only two children, so it cannot be used to look up the active object.
        if (!c.bonusAccepted) {
            EXPECT_EQ(gm->activeLevel.get(), &levels->transform().GetChild(gm->m_levelActive)->gameObject()) << label;
        }
        EXPECT_EQ(ShownLevels(), 1) << label;
        const Color expected = c.bg == Bg::Green  ? gm->greenBGColor
                               : c.bg == Bg::Blue ? gm->blueBGColor
                                                  : gm->defaultPinkColor;
        EXPECT_EQ(camera->backgroundColor, expected) << label;
        if (c.bonusAccepted) {
            // The request is used up by the load, so a later load is normal again. The saved count
            // comes from the manager's field plus one: 0 becomes 1.
            EXPECT_FALSE(GameConstants::bonusLevel) << label;
            EXPECT_EQ(ReadSaved(keys::BonuslvlPlayed, 0), c.bonusPlayed + 1) << label;
        }
    }
}

// Level 30 is past the 24 objects, so the saved index is consulted, and 40 names no child. Index 0
// identifies the fallback, since a random pick gives 2 to 23.
TEST_F(GameManagerLevelTest, SavedRestartNamingNoLevelPlaysTheFirstAndIsKept) {
    WriteSaved(keys::Level, 30);
    WriteSaved(keys::Restart, 40);
    gm->LoadScene();
    EXPECT_EQ(gm->m_levelActive, 0);
    EXPECT_TRUE(levels->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(ReadSaved(keys::Restart, -1), 40);
    EXPECT_TRUE(Log::Contains("level index 40"));
}

TEST_F(GameManagerLevelTest, StoreFromLevelThreeAndBoostsFromLevelFour) {
    struct Case {
        int level;
        bool store;
        bool boosts;
    };
    // Levels rise on one manager, so LoadScene must also switch back on what an earlier load hid:
    // the store is off at level 2 and on at 3.
    for (const Case& c : {Case{1, false, false}, Case{2, false, false}, Case{3, true, false}, Case{4, true, true}}) {
        WriteSaved(keys::Level, c.level);
        gm->LoadScene();
        EXPECT_EQ(gm->button_Store->activeSelf(), c.store) << c.level;
        for (GameObject* b : {gm->ui_IncreaseScore.get(), gm->ui_IncreaseSpeed.get(), gm->ui_Shield.get(),
                              gm->ui_magnetButton.get()})
            EXPECT_EQ(b->activeSelf(), c.boosts) << c.level << " " << b->name;
        // The default 0 matches no row, so a value that was never saved fails here.
        EXPECT_EQ(ReadSaved(keys::ShowReview, 0), c.level);
    }
}

}  // namespace
}  // namespace fl
