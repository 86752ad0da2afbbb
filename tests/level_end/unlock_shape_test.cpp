// The unlock panel: how far each win uncovers the picture, the bonus band an ad can lock in, the
// claim panel at 100 %, which track and picture it shows, and what a claim records.
#include "level_end/level_end_scene.h"
#include "platform/log.h"

namespace fl {
namespace {

constexpr const char* kPanel = "Canvas/ui_unlockShape";
constexpr const char* kClaim = "Canvas/ui_claimDonut";

class UnlockPanelTest : public testing::LevelEndScene {
protected:
    // The win screen's way on, then the reveal (27 steps of 0.035 s, each resuming on a later
    // frame, and the half-second pause).
    void OpenPanel(double seconds = 2.0) {
        gm->ShowUnlockPanel();
        Run(seconds);
    }
    float Render() const { return ReadSaved(keys::Render, 1.0f); }
    int Level() const { return ReadSaved(keys::Level, 1); }
};

TEST_F(UnlockPanelTest, EachWinUncoversAboutFortyPercentUntilTheClaimPanel) {
    Boot({{"load", "fail"}}, false);
    OpenPanel();
    EXPECT_EQ(Render(), 0.595000386f);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Picture/shapePercentText"), "40%");
    EXPECT_TRUE(Shown(std::string(kPanel) + "/skipButton"));
    EXPECT_FALSE(Shown(std::string(kPanel) + "/Picture/startLine")) << "no band without an ad";
    ASSERT_EQ(Click(std::string(kPanel) + "/skipButton"), UiClickResult::Clicked);
    Frames(1);
    EXPECT_FALSE(Shown(gm->ui_unlockShape)) << "the next level is on its start screen";

    OpenPanel();
    EXPECT_NEAR(Render(), 0.19f, 1e-5f);
    EXPECT_EQ(TextAt(std::string(kPanel) + "/Picture/shapePercentText"), "81%");
    Click(std::string(kPanel) + "/skipButton");
    Frames(1);

    OpenPanel();
    EXPECT_LE(Render(), 0.0f);
    EXPECT_TRUE(Shown(kClaim));
}

TEST_F(UnlockPanelTest, TheBandRunsTwentyPointsAboveAndAnAdKeepsWhatItShows) {
    Boot();
    OpenPanel();
    ASSERT_EQ(Render(), 0.595000386f);
    ASSERT_TRUE(Shown(std::string(kPanel) + "/Picture/startLine"));
    float lowest = 1, highest = 0;
    for (int i = 0; i < 240; ++i) {  // down and back up
        Frames(1);
        lowest = std::min(lowest, unlock->renderValue);
        highest = std::max(highest, unlock->renderValue);
    }
    EXPECT_EQ(lowest, 0.395000577f);
    EXPECT_EQ(highest, 0.595000386f);
    for (int i = 0; i < 240 && unlock->renderValue != 0.395000577f; ++i) Frames(1);
    ASSERT_EQ(unlock->renderValue, 0.395000577f);
    const int level = Level();
    ASSERT_EQ(Click(std::string(kPanel) + "/unlockButton"), UiClickResult::Clicked);
    Run(2.5);  // the card, its reward, and the second before the next level
    EXPECT_EQ(Render(), 0.395000577f);
    EXPECT_EQ(Level(), level + 1);
}

TEST_F(UnlockPanelTest, ABandThatReachesTheEndLeadsToTheClaimPanel) {
    Boot();
    WriteSaved(keys::Render, 0.5f);  // the reveal stops near 89 %, the band reaches 100 %
    OpenPanel();
    const float revealed = Render();
    ASSERT_GT(revealed, 0.0f);
    for (int i = 0; i < 240 && unlock->renderImage->fillAmount > 0.0f; ++i) Frames(1);
    ASSERT_EQ(unlock->renderImage->fillAmount, 0.0f);
    unlock->WatchVideo();
    Run(1.5);
    EXPECT_TRUE(Shown(kClaim));
    EXPECT_EQ(Render(), revealed) << "the claim, not the band, completes the item";
}

TEST_F(UnlockPanelTest, ACompleteItemOpensTheClaimPanelWhoseOwnSkipMovesOnAndStartsAgain) {
    Boot();
    WriteSaved(keys::Render, -0.005f);
    const int level = Level();
    OpenPanel(0.2);
    EXPECT_TRUE(Shown(kClaim));
    EXPECT_FALSE(Shown(std::string(kPanel) + "/skipButton"));
    ASSERT_EQ(Click(std::string(kClaim) + "/SkipButton"), UiClickResult::Clicked);
    EXPECT_EQ(Render(), 1.0f);
    EXPECT_EQ(Level(), level + 1);
}

// The game manager's claim panel and the unlock panel's are one object, so the menu operations
// open and close the very panel a complete item shows.
TEST_F(UnlockPanelTest, ShowClaimAndHideClaimWorkTheUnlockPanelsClaimPanel) {
    Boot();
    ASSERT_NE(unlock->ui_ClaimPanel.get(), nullptr);
    EXPECT_EQ(gm->ui_claimDonut.get(), unlock->ui_ClaimPanel.get());
    OpenPanel();
    ASSERT_FALSE(Shown(kClaim));
    gm->ShowClaim();
    EXPECT_TRUE(Shown(kClaim));
    EXPECT_TRUE(Shown(std::string(kClaim) + "/SkipButton"));
    gm->HideClaim();
    EXPECT_FALSE(Shown(kClaim));
    EXPECT_TRUE(Shown(gm->ui_unlockShape)) << "only the claim panel closes";
}

TEST_F(UnlockPanelTest, TheTrackFollowsWhatIsLeftToUnlock) {
    Boot({{"load", "fail"}}, false);
    struct Case {
        const char* name;
        std::string hands, shapes;
        int handTarget, shapeTarget;
        bool moveOn;          // nothing left: straight to the next level
        int unlockingHand;    // saved afterwards
        const char* picture;  // shown on the panel
        const char* error;    // expected in the log
    } cases[] = {
        {"hands done", "012345", "012045", 5, 2, false, 0, "Render_02", nullptr},
        {"both done", "012345", "012345", 5, 5, true, 1, nullptr, nullptr},
        {"hands first", "000300", "012045", 1, 2, false, 1, "Render_01", nullptr},
        {"negative hand target", "000300", "012045", -1, 2, false, 0, "Render_02", "\"UnlockHandIndex\" is -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        WriteSaved(keys::Hands, c.hands);
        WriteSaved(keys::Shapes, c.shapes);
        WriteSaved(keys::UnlockHandIndex, c.handTarget);
        WriteSaved(keys::UnlockIndex, c.shapeTarget);
        WriteSaved(keys::UnlockingHand, 1);
        WriteSaved(keys::Render, 1.0f);
        const int level = Level();
        gm->ShowUnlockPanel();
        Frames(1);
        EXPECT_EQ(Level(), c.moveOn ? level + 1 : level);
        EXPECT_EQ(ReadSaved(keys::UnlockingHand, -1), c.unlockingHand);
        if (c.picture) EXPECT_EQ(unlock->renderImage->sprite, c.picture);
        if (c.error) {
            const auto& lines = Log::Lines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const auto& l) { return l.text.find(c.error) != std::string::npos; }),
                      1);
        }
        gm->LoadScene();  // back to a start screen for the next row
        Frames(1);
    }
}

TEST_F(UnlockPanelTest, ClaimingPictureTwoOfTheHandsSavesHandTwoAndOwnsHandItemThree) {
    Boot();
    WriteSaved(keys::Hands, "000000");
    WriteSaved(keys::UnlockHandIndex, 2);
    WriteSaved(keys::UnlockingHand, 1);
    WriteSaved(keys::Render, -0.01f);
    const int level = Level();
    OpenPanel(0.2);
    ASSERT_TRUE(Shown(kClaim));
    EXPECT_EQ(unlock->renderImage->sprite, "Render_02");
    EXPECT_TRUE(Shown(std::string(kClaim) + "/Preview3D/Hand3D/Preview_02"));
    ASSERT_EQ(Click(std::string(kClaim) + "/ClaimButton"), UiClickResult::Clicked);
    Run(2.5);
    EXPECT_EQ(ReadSaved(keys::Hand, -1), 2);
    EXPECT_EQ(ReadSaved(keys::Hands, ""), "000300");
    EXPECT_EQ(Render(), 1.0f);
    EXPECT_EQ(ReadSaved(keys::CanShowTutorial, -1), 0);
    EXPECT_EQ(Level(), level + 1);
}

// After one ad the unlock button used to stay switched off for the rest of the scene.
TEST_F(UnlockPanelTest, TheUnlockButtonWorksAgainInTheNextLevelOfTheSameScene) {
    Boot();
    OpenPanel();
    Click(std::string(kPanel) + "/unlockButton");
    Run(2.5);
    ASSERT_FALSE(Shown(gm->ui_unlockShape)) << "the ad's progress led to the next level";
    Run(1.0);  // the next rewarded ad loads
    OpenPanel();
    EXPECT_TRUE(unlock->unlockButton->GetComponent<Button>()->enabled());
    EXPECT_EQ(Click(std::string(kPanel) + "/unlockButton"), UiClickResult::Clicked);
}

TEST(UnlockPercent, RoundsHalfAwayFromZero) {
    EXPECT_EQ(UnlockShape::PercentText(40.4999f), "40%");
    EXPECT_EQ(UnlockShape::PercentText(40.5f), "41%");
    EXPECT_EQ(UnlockShape::PercentText(-0.5f), "-1%");
    EXPECT_EQ(UnlockShape::ClaimValue("Render_04"), 4);
    EXPECT_EQ(UnlockShape::ClaimValue("Border_04"), 5);
}

}  // namespace
}  // namespace fl
