// The screens after a level pass the layout check as the player meets them, every control shown
// and live: inside the reference canvas, no two live controls on top of each other, every label
// fitting its rectangle in the game's font.
#include "level_end/level_end_scene.h"
#include "movement/snake_controller.h"
#include "platform/ui_layout_check.h"

namespace fl {
namespace {

class LevelEndLayoutTest : public testing::LevelEndScene {
protected:
    void ExpectClean(const Ref<GameObject>& panel, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Shown(panel));
        std::string lines;
        for (const std::string& p : CheckUiLayout(world, *panel, GameFontMeasurer())) lines += "\n  " + p;
        EXPECT_TRUE(lines.empty()) << lines;
    }
};

TEST_F(LevelEndLayoutTest, WinUnlockClaimFailAndBonusScreens) {
    Boot();
    Win(2147483647);  // the longest amount there is
    ExpectClean(gm->ui_winMultiplier, "win screen");

    gm->ShowUnlockPanel();
    Run(2.0);
    ASSERT_TRUE(Shown("Canvas/ui_unlockShape/unlockButton"));
    ASSERT_TRUE(Shown("Canvas/ui_unlockShape/Picture/endLine"));
    ExpectClean(gm->ui_unlockShape, "unlock panel with the band");

    WriteSaved(keys::Render, -0.01f);
    gm->ShowUnlockPanel();
    Frames(2);
    ExpectClean(gm->ui_claimDonut, "claim panel");

    gm->LoadScene();
    Frames(1);
    gm->LevelFail();
    Frames(1);
    ExpectClean(gm->ui_levelFail, "fail screen, revive offer");
    fail->ShowGameOver();
    ExpectClean(gm->ui_levelFail, "fail screen, game over");

    WriteSaved(keys::Level, 5);
    gm->LoadScene();
    Frames(2);
    ExpectClean(gm->ui_BonusPlayUI, "bonus offer");
}

// The cash display rides left of the head on its world canvas: with the head at either side of
// the track and the longest amount, it stays on the screen and its text inside it.
TEST_F(LevelEndLayoutTest, TheCashDisplayStaysOnTheScreenAtEitherSideForAnyAmount) {
    Boot();
    SnakeController* snake = gm->PlayerController.get();
    ASSERT_NE(snake, nullptr);
    GameObject& display = snake->m_cashText->transform().parent()->gameObject();
    for (float x : {-5.0f, 5.0f})
        for (int cash : {1, 2147483647}) {
            SCOPED_TRACE(::testing::Message() << "head at x " << x << ", $" << cash);
            Vec3 p = snake->transform().position();
            snake->transform().SetPosition(Vec3(x, p.y, p.z));
            snake->UpdateScore(cash);
            Frames(6);  // into the label's punch of scale, at its largest
            std::string lines;
            for (const std::string& problem : CheckUiLayout(world, display, GameFontMeasurer())) lines += "\n  " + problem;
            EXPECT_TRUE(lines.empty()) << lines;
        }
}

}  // namespace
}  // namespace fl
