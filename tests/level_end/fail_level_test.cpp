// The fail screen and the revive: the countdown offer while an ad is ready, the game-over panel
// after it or without one, the head's return into the level, and what Esc then "No" does on the
// screens around a level's end.
#include "level_end/level_end_scene.h"
#include "platform/physics.h"

namespace fl {
namespace {

constexpr const char* kFail = "Canvas/ui_levelFail";

class FailScreenTest : public testing::LevelEndScene {
protected:
    // The first drag starts the run; it goes on for a moment, then the level is lost.
    void RunThenFail() {
        gm->OnLevelStarted();
        head->StartMovement();
        Run(1.0);
        ASSERT_TRUE(GameConstants::IsPlayerMoving);
        gm->LevelFail();
        Frames(1);
    }
    bool RevivePanel() { return Shown(std::string(kFail) + "/revivePanel"); }
    bool GameOverPanel() { return Shown(std::string(kFail) + "/gameOverPanel"); }
};

TEST_F(FailScreenTest, WithAnAdReadyTheOfferDrainsForFiveSecondsThenTheGameOverPanelAsksForAnInterstitial) {
    Boot();
    RunThenFail();
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(RevivePanel());
    EXPECT_FALSE(GameOverPanel());
    EXPECT_TRUE(Shown(std::string(kFail) + "/revivePanel/reviveBtn/Revive"));
    const std::size_t interstitials = Shows("interstitial");
    const double shown = world.clock();
    int steps = 0;
    float last = fail->reviveFill->fillAmount;
    while (RevivePanel() && world.clock() < shown + 10) {
        Frames(1);
        if (fail->reviveFill->fillAmount != last) ++steps;
        last = fail->reviveFill->fillAmount;
        if (RevivePanel()) EXPECT_EQ(Shows("interstitial"), interstitials) << "only when the offer ends";
    }
    EXPECT_EQ(steps, 101);
    EXPECT_EQ(fail->reviveFill->fillAmount, 0.0f);
    EXPECT_NEAR(world.clock() - shown, 5.05, 0.1 * 5.05);
    EXPECT_TRUE(GameOverPanel());
    WaitOutAdCard();
    EXPECT_EQ(Shows("interstitial"), interstitials + 1);
}

TEST_F(FailScreenTest, WithoutAnAdTheGameOverPanelComesAtOnce) {
    Boot({{"load", "fail"}}, false);
    Run(2.0);  // the SDK starts and an interstitial loads
    const std::size_t interstitials = Shows("interstitial");
    RunThenFail();
    EXPECT_FALSE(RevivePanel());
    EXPECT_TRUE(GameOverPanel());
    WaitOutAdCard();
    EXPECT_EQ(Shows("interstitial"), interstitials + 1);
}

TEST_F(FailScreenTest, ARevivePutsTheHeadFourOnAndRestartsItASecondLaterWithAStartingDonutOnlyForAnEmptyChain) {
    Boot();
    for (bool emptyChain : {false, true}) {
        SCOPED_TRACE(emptyChain ? "empty chain" : "a donut left");
        Run(1.0);  // the next rewarded ad loads
        RunThenFail();
        if (emptyChain)
            for (Ref<GameObject>& part : head->BodyParts)
                if (GameObject* g = part.get()) world.Destroy(g);
        Frames(1);
        ASSERT_EQ(head->CarriesDonut(), !emptyChain);
        head->GetComponent<BoxCollider>()->SetEnabled(false);
        const float z = head->transform().position().z;
        const std::size_t loose = world.FindGameObjectsWithTag("Coin").size();
        ASSERT_EQ(Click(std::string(kFail) + "/revivePanel/reviveBtn/Revive"), UiClickResult::Clicked);
        EXPECT_FALSE(Shown(gm->ui_levelFail));
        WaitOutAdCard();  // the card closes with its reward
        EXPECT_NEAR(head->transform().position().z, z + 4.0f, 1e-4f);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        EXPECT_EQ(world.FindGameObjectsWithTag("Coin").size(), loose + (emptyChain ? 1u : 0u));
        Run(1.05);
        EXPECT_TRUE(GameConstants::IsPlayerMoving);
        EXPECT_TRUE(head->GetComponent<BoxCollider>()->enabled());
    }
}

TEST_F(FailScreenTest, AReviveAdClosedEarlyShowsTheFailScreenAgain) {
    Boot({{"show", "closed_early"}});
    RunThenFail();
    Click(std::string(kFail) + "/revivePanel/reviveBtn/Revive");
    EXPECT_FALSE(Shown(gm->ui_levelFail));
    WaitOutAdCard();
    Run(0.5);
    EXPECT_TRUE(Shown(gm->ui_levelFail));
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
}

// With no ad that can go up, the fail screen used to vanish and leave the player on nothing.
TEST_F(FailScreenTest, ReviveWithoutAnAdLandsOnTheGameOverPanel) {
    Boot();
    RunThenFail();
    GameConstants::isRewardedAdReady = false;  // the ad went away after the offer opened
    gm->Revive();
    Frames(1);
    EXPECT_TRUE(Shown(gm->ui_levelFail));
    EXPECT_TRUE(GameOverPanel());
    EXPECT_FALSE(RevivePanel());
    EXPECT_FALSE(GameConstants::revive);
    Run(6.0);
    EXPECT_TRUE(GameOverPanel()) << "the stopped countdown does not come back";
}

TEST_F(FailScreenTest, ShowFailAdFailsTheLevelUnlessAnInterstitialCanShow) {
    Boot();
    Run(1.0);  // an interstitial has loaded
    ASSERT_TRUE(GameConstants::isInterstitialAdReady);
    const struct {
        const char* name;
        bool adsRemoved, interstitialReady;
        bool failScreen;
    } cases[] = {{"ads removed", true, true, true}, {"none ready", false, false, true}, {"one ready", false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gm->LoadScene();
        Frames(1);
        const std::size_t shows = Shows("interstitial");
        GameConstants::AdsRemoved = c.adsRemoved;
        GameConstants::isInterstitialAdReady = c.interstitialReady;
        gm->ShowFailAd();
        EXPECT_EQ(Shown(gm->ui_levelFail), c.failScreen);
        WaitOutAdCard();
        EXPECT_EQ(Shows("interstitial") - shows, c.failScreen ? 0u : 1u);
        GameConstants::AdsRemoved = false;
        Run(1.0);
    }
}

// Beyond the last level object the index is drawn at random; the restart must replay that one.
TEST_F(FailScreenTest, RestartBringsBackTheSameLevelNumberAndIndex) {
    for (int level : {2, 9}) {
        SCOPED_TRACE(level);
        WriteSaved(keys::Level, level);
        if (!gm) Boot();
        gm->LoadScene();
        Frames(1);
        const int index = gm->m_levelActive;
        RunThenFail();
        Run(5.2);  // the revive offer runs out
        WaitOutAdCard();
        ASSERT_EQ(Click(std::string(kFail) + "/gameOverPanel/Restart"), UiClickResult::Clicked);
        // Scene 3, then the loading screens, then a fresh gameplay scene.
        for (int i = 0; i < 60 && world.activeScene() == 1; ++i) Frames(1);
        ASSERT_NE(world.activeScene(), 1) << "the restart reloads";
        for (int i = 0; i < 900 && (world.activeScene() != 1 || !GameManager::inst); ++i) Frames(1);
        Frames(2);
        Refresh();
        ASSERT_EQ(world.activeScene(), 1) << "back in the gameplay scene";
        EXPECT_EQ(gm->m_currentLevel, level);
        EXPECT_EQ(gm->m_levelActive, index);
    }
}

// Esc then "No" goes back to the run only where one was going or about to start.
TEST_F(FailScreenTest, EscThenNoLeavesAFinishedOrLostLevelStill) {
    Boot();
    struct Case {
        const char* screen;
        bool moves;
    } cases[] = {{"start", true}, {"win", false}, {"unlock", false}, {"fail", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        gm->LoadScene();
        Frames(1);
        const std::string s = c.screen;
        if (s == "win") Win(10);
        if (s == "unlock") gm->ShowUnlockPanel();
        if (s == "fail") RunThenFail();
        Frames(1);
        GameConstants::IsPlayerMoving = false;  // the back key stops the run
        gm->ShowExitPanel();
        ASSERT_EQ(Click("Canvas/ui_exitPanel/No"), UiClickResult::Clicked);
        EXPECT_EQ(GameConstants::IsPlayerMoving, c.moves);
        WaitOutAdCard();
    }
}

}  // namespace
}  // namespace fl
