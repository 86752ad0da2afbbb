// The magnet pick-up's rewarded ad, through the real ad manager and the simulated SDK: the chain
// stops only for an ad that goes up, and however that ad ends the run is never left stopped or
// set going later by someone else's ad.
#include "support/sim_world.h"

#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/physics.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"

namespace fl {
namespace {

class MagnetAdTest : public testing::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        GameConstants::RestoreInitialValues();
        SystemInfo::OverrideMemorySize(4096);
    }
    void TearDown() override {
        GameManager::inst.reset();
        GameConstants::RestoreInitialValues();
        SimWorldTest::TearDown();
    }

    // The ad manager with a rewarded ad loaded, a game manager that only forwards ads, a head and
    // a magnet pick-up on the track, and the run going.
    void Build(const nlohmann::json& rewarded) {
        Configure({}, {{"rewarded", rewarded}});
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        ads = adsObject->AddComponent<MaxAdsManager>();
        ads->InitializeMaxAds();
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->SetEnabled(false);  // no level set-up: only the ad gateway is used
        GameManager::inst = gm;
        gm->AdsManager = adsObject;
        gm->MaxAds = ads;
        head = world.CreateGameObject("Head")->AddComponent<SnakeController>();
        Run(4.0);
        ASSERT_TRUE(GameConstants::isRewardedAdReady);
        GameConstants::IsPlayerMoving = true;
    }

    BoxCollider* MakeMagnet() {
        GameObject* m = world.CreateGameObject("MagnetPickup");
        m->tag = "Magnet";
        auto* box = m->AddComponent<BoxCollider>();
        box->isTrigger = true;
        return box;
    }

    MaxAdsManager* ads = nullptr;
    GameManager* gm = nullptr;
    SnakeController* head = nullptr;
};

// How the magnet's ad ends without its reward: closed early by the player, or never displayed.
class MagnetAdEndsWithoutReward : public MagnetAdTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MagnetAdEndsWithoutReward, ResumesTheRunAndALaterAdClosedEarlyLeavesTheHeadStill) {
    Build({{"show", GetParam()}, {"close_seconds", 0.5}});
    BoxCollider* magnet = MakeMagnet();
    head->OnTriggerEnter(*magnet);
    EXPECT_FALSE(magnet->gameObject().activeSelf()) << "the pick-up is consumed";
    EXPECT_FALSE(GameConstants::IsPlayerMoving) << "the chain waits for the ad";
    EXPECT_TRUE(GameConstants::magnetAd);

    Run(1.5);
    EXPECT_TRUE(GameConstants::IsPlayerMoving) << "the run goes on without the magnet";
    EXPECT_FALSE(GameConstants::magnetAd);

    // The level ends; on the next start screen the player presses the speed boost, which now
    // offers an ad, and closes that ad early too.
    GameConstants::IsPlayerMoving = false;
    Run(1.0);  // the next rewarded ad has loaded
    gm->UpdateSpeedWithCash = false;
    gm->UpdateSpeed();
    EXPECT_EQ(sim::AdsDump()["rewarded"]["shows"].size(), 2u) << "the boost's ad went up";
    Run(1.5);
    EXPECT_FALSE(GameConstants::IsPlayerMoving) << "someone else's ad must not start the head";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MagnetAdEndsWithoutReward, ::testing::Values("closed_early", "fail"));

TEST_F(MagnetAdTest, WhileTheNextAdIsStillLoadingTheMagnetStartsAtOnceAndTheChainKeepsGoing) {
    Build({{"show", "reward"}, {"card_seconds", 0.5}, {"load_seconds", 2.0}});
    EXPECT_TRUE(gm->ShowRewardedAds([] {}));
    Run(1.0);  // the card closed; the next ad is on its way but not there yet
    ASSERT_TRUE(GameConstants::isRewardedAdReady) << "the flag stays up while the next ad loads";
    ASSERT_FALSE(ads->Is_RewardedReady());
    GameConstants::IsPlayerMoving = true;

    head->OnTriggerEnter(*MakeMagnet());
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(GameConstants::magnetAd);
    Run(3.0);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_EQ(sim::AdsDump()["rewarded"]["shows"].size(), 1u) << "no second ad was asked to show";
}

}  // namespace
}  // namespace fl
