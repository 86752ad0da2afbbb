// The revive path through the real ad manager: a rewarded ad closed before its reward sends the
// player back to the fail screen.
#include "support/sim_world.h"

#include "game_flow/game_manager.h"
#include "platform/haptics.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

class GameManagerReviveTest : public testing::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        SystemInfo::OverrideMemorySize(4096);
    }

    // An ad manager with a rewarded ad loaded, and a game manager on level index 3.
    void Build(const nlohmann::json& rewarded) {
        Configure({}, {{"rewarded", rewarded}});
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        ads = adsObject->AddComponent<MaxAdsManager>();
        ads->InitializeMaxAds();
        GameObject* gmObject = world.CreateGameObject("GameManager");
        failPanel = world.CreateGameObject("ui_levelFail", &gmObject->transform());
        failPanel->SetActive(false);
        gm = gmObject->AddComponent<GameManager>();
        gm->ui_levelFail = failPanel;
        gm->AdsManager = adsObject;
        gm->MaxAds = ads;
        Run(3.0);
        ASSERT_TRUE(GameConstants::isRewardedAdReady);
        gm->m_levelActive = 3;
    }

    MaxAdsManager* ads = nullptr;
    GameManager* gm = nullptr;
    GameObject* failPanel = nullptr;
};

TEST_F(GameManagerReviveTest, RewardedAdClosedWithoutRewardFailsTheLevelAgain) {
    Build({{"show", "closed_early"}, {"close_seconds", 0.5}});
    failPanel->SetActive(true);  // the fail screen is up when the player asks for a revive
    gm->Revive();
    EXPECT_FALSE(failPanel->activeSelf());
    EXPECT_TRUE(GameConstants::revive);
    Run(2.0);
    EXPECT_TRUE(failPanel->activeSelf());
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_EQ(ReadSaved(keys::Restart, -1), 3);
    ASSERT_FALSE(Haptics::Pulses().empty());
    EXPECT_EQ(Haptics::Pulses().back().kind, "Failure");
}

TEST_F(GameManagerReviveTest, GrantedRewardRevivesWithoutFailingAgain) {
    Build({{"show", "reward"}});
    gm->Revive();
    Run(7.0);
    EXPECT_FALSE(failPanel->activeSelf());
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_FALSE(HasSaved(keys::Restart));
}

}  // namespace
}  // namespace fl
