// Level after level in the booted game: what a won level sends and leaves for the next one, and
// the saved level number through wins, failures, restarts and bonus levels.
#include <algorithm>
#include <string>
#include <vector>

#include "level_end/level_end_scene.h"
#include "platform/render_components.h"
#include "platform/touch_translate.h"

namespace fl {
namespace {

class LevelProgressionTest : public testing::LevelEndScene {
protected:
    int Level() const { return ReadSaved(keys::Level, 1); }
    // Wins the level on show and moves on as the unlock panel's skip does.
    void WinAndGoOn() {
        Win(10);
        gm->LevelComplete();
        AfterSceneChange();
    }
    // A reload goes through scenes 3 and 2; waits for the gameplay scene's manager again.
    void AfterSceneChange() {
        Frames(1);  // a scene switch happens at the end of the frame
        for (int i = 0; i < 900 && (world.activeScene() != 1 || !GameManager::inst); ++i) Frames(1);
        Frames(2);
        Refresh();
        ASSERT_NE(gm, nullptr);
    }
    std::vector<std::string> StarPlayerEvents() const {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.find("Star_Player") != std::string::npos) out.push_back(e);
        return out;
    }
};

TEST_F(LevelProgressionTest, StarPlayerIsSentOnlyWhenLevelFourIsCompleted) {
    Boot({{"load", "fail"}}, false);  // no bonus offer at level 5
    WriteSaved(keys::Level, 3);
    gm->LoadScene();
    Frames(2);
    for (int level : {3, 4, 5, 6}) {
        SCOPED_TRACE(level);
        ASSERT_EQ(gm->m_currentLevel, level);
        WinAndGoOn();
        EXPECT_EQ(StarPlayerEvents().size(), level >= 4 ? 2u : 0u) << "one to the first service, one custom event";
    }
}

// Each way out of a level, with the number saved at every frame in between.
TEST_F(LevelProgressionTest, TheSavedLevelNeverGoesDown) {
    Boot();
    WriteSaved(keys::Level, 4);
    gm->LoadScene();
    Frames(2);
    int lowest = Level();
    auto watch = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            EXPECT_GE(Level(), lowest) << "clock " << world.clock();
            lowest = std::max(lowest, Level());
        }
    };
    WinAndGoOn();  // level 4 won
    EXPECT_EQ(Level(), 5);
    ASSERT_TRUE(Shown("Canvas/ui_BonusPlayUI"));
    ASSERT_EQ(Click("Canvas/ui_BonusPlayUI/WatchAd"), UiClickResult::Clicked);
    WaitOutAdCard();
    ASSERT_TRUE(gm->isBonusLevel);

    gm->LevelFail();  // the bonus level lost and restarted: a normal level 5
    watch(30);
    gm->Restart();
    AfterSceneChange();
    watch(30);
    EXPECT_EQ(Level(), 5);
    EXPECT_FALSE(gm->isBonusLevel);

    gm->LevelFail();  // lost again, revived, then won
    watch(30);
    ASSERT_TRUE(GameConstants::isRewardedAdReady);
    gm->Revive();
    WaitOutAdCard();
    watch(90);
    ASSERT_TRUE(GameConstants::IsPlayerMoving) << "revived";
    WinAndGoOn();
    watch(30);
    EXPECT_EQ(Level(), 6);
}

// A level can end with the drag switched off (the finish turns it off while it hands a donut
// over); the next level's start screen must still take the first drag.
// A won level points the camera at the scene's camera target; the next level in the same scene
// must still be followed as the first one was.
TEST_F(LevelProgressionTest, TheCameraFollowsTheHeadInTheNextLevelAsInTheFirst) {
    Boot({{"load", "fail"}}, false);
    auto runAndMeasure = [&] {
        gm->OnLevelStarted();
        head->StartMovement();
        Run(2.0);
        const Vec3 h = head->transform().position();
        EXPECT_GT(h.z, 20.0f) << "the run went on";
        return gm->mainCam->transform().position().z - h.z;
    };
    const float first = runAndMeasure();
    WinAndGoOn();
    ASSERT_EQ(gm->m_currentLevel, 2);
    EXPECT_NEAR(runAndMeasure(), first, 0.5f);
}

TEST_F(LevelProgressionTest, EveryLevelStartsWithTheDragOn) {
    Boot({{"load", "fail"}}, false);
    head->SetDragTranslate(false);
    WinAndGoOn();
    ASSERT_EQ(gm->m_currentLevel, 2) << "prepared in the same scene, on the same head";
    TouchTranslate* drag = head->GetComponent<TouchTranslate>();
    ASSERT_NE(drag, nullptr);
    EXPECT_TRUE(drag->enabled());
}

}  // namespace
}  // namespace fl
