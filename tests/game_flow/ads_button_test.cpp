// Ad offer buttons: pressable only while a rewarded ad is ready, following the ad manager's load
// reports while subscribed and the ready flag whenever shown.
#include "support/sim_world.h"

#include "game_flow/ads_button.h"
#include "platform/ui.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"

namespace fl {
namespace {

class AdsButtonTest : public testing::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        GameConstants::RestoreInitialValues();
        MaxAdsManager::OnAdsLoaded.Clear();
        MaxAdsManager::OnAdsLoadedFailed.Clear();
        SystemInfo::OverrideMemorySize(4096);
    }
    void TearDown() override {
        GameConstants::RestoreInitialValues();
        SimWorldTest::TearDown();
    }

    // A button that offers an ad, with an ad badge that is a button of its own; built hidden and
    // then shown, as a template copy is built whole before its behaviours wake.
    AdsButton* MakeOffer(bool withIcon = true, bool shown = true) {
        GameObject* go = world.CreateGameObject("WatchAd");
        go->SetActive(false);
        click = go->AddComponent<Button>();
        icon = nullptr;
        if (withIcon) icon = world.CreateGameObject("AdIcon", &go->transform())->AddComponent<Button>();
        AdsButton* ad = go->AddComponent<AdsButton>();
        ad->ClickableButton = click;
        ad->AdIcon = icon;
        go->SetActive(shown);
        return ad;
    }

    MaxAdsManager* StartAds(const nlohmann::json& rewarded) {
        Configure({}, {{"rewarded", rewarded}});
        MaxAdsManager* m = world.CreateGameObject("AdsManager")->AddComponent<MaxAdsManager>();
        m->InitializeMaxAds();
        return m;
    }

    Button* click = nullptr;
    Button* icon = nullptr;
};

TEST_F(AdsButtonTest, ShowingTheOfferTakesTheReadyFlagForBothButtons) {
    struct Case {
        bool ready, withIcon;
    } cases[] = {{true, true}, {false, true}, {false, false}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ready " << c.ready << ", icon " << c.withIcon);
        GameConstants::isRewardedAdReady = c.ready;
        MakeOffer(c.withIcon, /*shown=*/false);
        click->interactable = !c.ready;  // whatever the scene left there
        click->gameObject().SetActive(true);
        EXPECT_EQ(click->interactable, c.ready);
        if (icon) {
            EXPECT_EQ(icon->interactable, c.ready);
        }
        int presses = 0;
        click->onClick.AddListener([&] { ++presses; });
        click->Press();
        EXPECT_EQ(presses, c.ready ? 1 : 0);
    }
}

TEST_F(AdsButtonTest, FollowsFailedAndSuccessfulLoadsWhileShown) {
    StartAds({{"fail_first", 1}, {"load_seconds", 0.0}});
    MakeOffer();
    GameConstants::isRewardedAdReady = true;  // a stale flag: the first report decides
    Run(1.1);  // SDK up at 1 s, the first load fails
    EXPECT_FALSE(click->interactable);
    EXPECT_FALSE(icon->interactable);
    Run(2.0);  // retried after 2 s and loaded
    EXPECT_TRUE(GameConstants::isRewardedAdReady);
    EXPECT_TRUE(click->interactable);
    EXPECT_TRUE(icon->interactable);
}

TEST_F(AdsButtonTest, AfterTheAdManagerRestartsOnlyShowingTheOfferAgainUpdatesIt) {
    MaxAdsManager* m = StartAds({{"load_seconds", 0.0}});
    AdsButton* offer = MakeOffer();
    EXPECT_FALSE(click->interactable) << "shown before any ad loaded";
    m->InitializeMaxAds();  // a second start drops every subscription
    Run(1.1);
    ASSERT_TRUE(GameConstants::isRewardedAdReady);
    EXPECT_FALSE(click->interactable) << "the load report no longer reaches it";
    offer->gameObject().SetActive(false);
    offer->gameObject().SetActive(true);
    EXPECT_TRUE(click->interactable);
}

TEST_F(AdsButtonTest, ADestroyedOfferLeavesTheLoadReports) {
    AdsButton* offer = MakeOffer();
    EXPECT_EQ(MaxAdsManager::OnAdsLoaded.size(), 1u);
    EXPECT_EQ(MaxAdsManager::OnAdsLoadedFailed.size(), 1u);
    world.Destroy(&offer->gameObject());
    Run(0.02);
    EXPECT_EQ(MaxAdsManager::OnAdsLoaded.size(), 0u);
    EXPECT_EQ(MaxAdsManager::OnAdsLoadedFailed.size(), 0u);
    MaxAdsManager::OnAdsLoaded.Invoke();  // nothing left to call
}

}  // namespace
}  // namespace fl
