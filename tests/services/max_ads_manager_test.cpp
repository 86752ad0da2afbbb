/*
 * Runs the ads manager against a simulated ad SDK and clock, and checks the shared game flags, the
 * SDK's record of requests and shows, the analytics record and the saved store. Started() brings
 * the SDK up directly, while tests that need pause, resume or the service check let the boot
 * controller start it: asked at 2 s, up at 3 s, ads loaded at about 3.5 s. GameConstants is static
 * and outlives a world, so looped tests restore it along with making a new one.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "game_flow/game_manager.h"
#include "platform/sim/sim_ads.h"
#include "services/max_ads_manager.h"
#include "support/sim_world.h"
#include "startup/data.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

using namespace fl;

namespace {

class MaxAdsManagerTest : public fl::testing::SimWorldTest {
protected:
    void SetUp() override {
        SimWorldTest::SetUp();
        // Large enough to pass the memory check, so the SDK starts unless a test lowers this or
        // turns ads off.
        SystemInfo::OverrideMemorySize(4096);
    }

    MaxAdsManager* MakeManager() {
        GameObject* go = world.CreateGameObject("AdsManager");
        // Adding the component does not start the SDK, which leaves a test room to prepare things
        // before InitializeMaxAds().
        return go->AddComponent<MaxAdsManager>();
    }

    // The manager started and the SDK's start-up (1 s by default) over.
    MaxAdsManager* Started(const nlohmann::json& ads = {}) {
        Configure({}, ads);
        MaxAdsManager* m = MakeManager();
        m->InitializeMaxAds();
        // Just past the start-up, so ads with the default half-second load are still on their way;
        // callers that need one ready run another 0.6 s.
        Run(1.05);
        EXPECT_TRUE(GameConstants::isMaxInitialized);
        return m;
    }

    // A snapshot of the moment of the call, so it has to be taken again after more time has run.
    nlohmann::json Ads() { return sim::AdsDump(); }

    std::vector<nlohmann::json> Analytics(const std::string& service) {
        std::vector<nlohmann::json> out;
        for (auto& e : sim::AnalyticsDump())
            if (e["service"] == service) out.push_back(e);
        return out;
    }
};

}  // namespace

TEST_F(MaxAdsManagerTest, FailedRewardedLoadsRetryAfterDoublingDelaysThatStopAt64Seconds) {
    MaxAdsManager* m = Started({{"rewarded", {{"load", "fail"}, {"load_seconds", 0.0}}}});
    // The waits add up to 190 s, plus one second for the frames by which retries run late. With
    // the first request that makes eight requests and seven gaps.
    Run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
    nlohmann::json ads = Ads();
    const auto& requests = ads["rewarded"]["requests"];
    ASSERT_EQ(requests.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (size_t i = 0; i < 7; ++i) {
        double gap = requests[i + 1]["time"].get<double>() - requests[i]["time"].get<double>();
        // The failure reaches the game one frame after the request, and the retry waits for
        // whole frames: a few frames late at most, never early.
        EXPECT_GE(gap, expected[i]) << "retry " << i + 1;
        EXPECT_LT(gap, expected[i] + 0.06) << "retry " << i + 1;
    }
    // The cap holds the delay, not the count: it goes on rising after the sixth failure, when the
    // wait stays at 64 s.
    EXPECT_EQ(m->retryAttempt, 8);
    EXPECT_FALSE(GameConstants::isRewardedAdReady);
    // Every failure was reported to the third service.
    int reported = 0;
    for (auto& e : Analytics("third"))
        if (e["name"] == "AdLoadFailed" && e["fields"][0]["value"] == "Rewarded") ++reported;
    EXPECT_EQ(reported, 8);
}

TEST_F(MaxAdsManagerTest, ASuccessfulLoadAfterFailuresResetsTheCountAndPublishesReadiness) {
    Configure({}, {{"rewarded", {{"fail_first", 2}, {"load_seconds", 0.0}}},
                   {"interstitial", {{"fail_first", 1}, {"load_seconds", 0.0}}}});
    MaxAdsManager* m = MakeManager();
    m->InitializeMaxAds();
    int loadedCalls = 0, failedCalls = 0;
    // Subscribed after InitializeMaxAds(), because starting drops earlier subscriptions.
    MaxAdsManager::OnAdsLoaded.Add([&] { ++loadedCalls; });
    MaxAdsManager::OnAdsLoadedFailed.Add([&] { ++failedCalls; });
    // The SDK is up at 1 s and the first load fails; the retry at 3 s fails too, and the one at 7
    // s succeeds, half a second before the end.
    Run(1 + 2 + 4 + 0.5);
    // The interstitial also fails once and then loads, so counts of 2 and 1 show that these events
    // report rewarded ads alone.
    EXPECT_EQ(failedCalls, 2);
    EXPECT_EQ(loadedCalls, 1);
    EXPECT_EQ(m->retryAttempt, 0);
    EXPECT_TRUE(GameConstants::isRewardedAdReady);
    EXPECT_TRUE(m->Is_RewardedReady());
    EXPECT_EQ(m->retryAttemptInterstitial, 0);
    EXPECT_TRUE(GameConstants::isInterstitialAdReady);
}

TEST_F(MaxAdsManagerTest, TheSdkStartsOnlyWhenTheDeviceHasTheMemoryLimit) {
    struct Case {
        int deviceMb, limitMb;
        bool starts;
    } cases[] = {{512, 1024, false}, {1024, 1024, true}, {100, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceMb) + " MB device, limit " + std::to_string(c.limitMb));
        Configure();
        NewWorld();
        // Configure() ran before NewWorld() here, so the simulation has to be attached to the new
        // world by hand.
        sim::AttachToWorld(world);
        GameConstants::RestoreInitialValues();
        SystemInfo::OverrideMemorySize(c.deviceMb);
        GameConstants::memorySize = c.limitMb;
        GameConstants::AdsCounter = 7;
        MaxAdsManager* m = MakeManager();
        bool buttonCalled = false;
        // Subscribed before the start on purpose, to be dropped by it. The one subscription
        // counted afterwards is not this one: buttonCalled stays false even where an ad loads.
        MaxAdsManager::OnAdsLoaded.Add([&] { buttonCalled = true; });
        m->InitializeMaxAds();
        // Restarting drops the ad buttons' subscriptions and the pacing count, started or not.
        EXPECT_EQ(MaxAdsManager::OnAdsLoaded.size(), 1u);
        EXPECT_EQ(GameConstants::AdsCounter, 1);
        // Covers the one-second start-up and the load. Where the SDK started, the single request
        // succeeded, so no retry adds a second one.
        Run(3);
        EXPECT_EQ(GameConstants::isMaxInitialized, c.starts);
        EXPECT_EQ(Services::Ads().IsInitialized(), c.starts);
        EXPECT_EQ(GameConstants::isRewardedAdReady, c.starts);
        EXPECT_FALSE(buttonCalled);
        nlohmann::json ads = Ads();
        EXPECT_EQ(ads["rewarded"]["requests"].size(), c.starts ? 1u : 0u);
        if (c.starts) {
            EXPECT_TRUE(Log::Contains("Make sure functions are assigned"));
        }
    }
}

TEST_F(MaxAdsManagerTest, SavedShowMaxAdsZeroNeverStartsTheSdk) {
    for (int showMaxAds : {0, 1}) {
        SCOPED_TRACE(showMaxAds);
        Configure();
        NewWorld();
        sim::AttachToWorld(world);
        GameConstants::RestoreInitialValues();
        // The value must be in the store before the boot controller runs, since it decides whether
        // to start the SDK.
        WriteSaved(keys::ShowMaxAds, showMaxAds);
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        adsObject->AddComponent<MaxAdsManager>();
        GameObject* boot = world.CreateGameObject("Data");
        // The controller reaches the manager through this field; the test never calls
        // InitializeMaxAds() itself.
        boot->AddComponent<Data>()->AdsManager = adsObject;
        Run(4);  // the boot controller asks at 2 s; the SDK would be up at 3 s
        EXPECT_EQ(GameConstants::isMaxInitialized, showMaxAds == 1);
        EXPECT_EQ(Ads()["sdk"]["initialized"], showMaxAds == 1);
    }
}

namespace {

// The simulated SDK, noting on which thread it called the rewarded load handler and what the
// game's shared flag said at that moment.
class ThreadProbeAds : public sim::SimAds {
public:
    using SimAds::SimAds;
    // Atomic because the SDK's thread writes these while the test's thread reads them.
    std::atomic<int> calls{0};
    std::atomic<bool> calledOnMain{false};
    std::atomic<bool> flagSetBeforeHandOver{false};
    void SetRewardedCallbacks(FullscreenAdCallbacks cb) override {
        // The manager's handler is copied out before the field is replaced; otherwise the wrapper
        // would end up calling itself.
        auto inner = cb.OnAdLoadedEvent;
        cb.OnAdLoadedEvent = [this, inner](const std::string& unit, const AdInfo& info) {
            ++calls;
            calledOnMain = MainThread::IsMainThread();
            // Read before the handler runs, so a true value would mean that the flag was set ahead
            // of the hand-over to the main thread.
            flagSetBeforeHandOver = GameConstants::isRewardedAdReady;
            inner(unit, info);
        };
        SimAds::SetRewardedCallbacks(std::move(cb));
    }
};

}  // namespace

TEST_F(MaxAdsManagerTest, ACallbackFromTheServiceThreadTouchesGameStateOnlyOnTheMainThread) {
    Configure();
    auto probe = std::make_shared<ThreadProbeAds>(sim::AdsSettings{});
    // Installed before the manager starts, so that its handlers are registered through the probe
    // and get wrapped.
    Services::Install(std::static_pointer_cast<AdSdk>(probe));
    MaxAdsManager* m = MakeManager();
    m->InitializeMaxAds();
    bool subscriberOnMain = false, readyInSubscriber = false;
    MaxAdsManager::OnAdsLoaded.Add([&] {
        subscriberOnMain = MainThread::IsMainThread();
        // The flag must already be set when subscribers are called, since a button refreshing
        // itself in response would otherwise still see no ad.
        readyInSubscriber = GameConstants::isRewardedAdReady;
    });
    Run(2);
    EXPECT_EQ(probe->calls.load(), 1);
    EXPECT_FALSE(probe->calledOnMain.load());
    EXPECT_FALSE(probe->flagSetBeforeHandOver.load());
    EXPECT_TRUE(subscriberOnMain);
    EXPECT_TRUE(readyInSubscriber);
}

TEST_F(MaxAdsManagerTest, ClosingARewardedAdRunsTheRewardOrTheRevivesFailOrLetsTheRunGoOn) {
    struct Case {
        const char* show;
        bool revive, magnet;
        bool rewarded, levelFailed, moving;
        double closesAfter;
    } cases[] = {
        {"reward", true, false, true, false, false, 5.0},
        {"closed_early", true, false, false, true, false, 1.0},
        {"reward", false, true, true, false, false, 5.0},
        {"closed_early", false, true, false, false, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show) + (c.revive ? " revive" : " magnet"));
        NewWorld();
        // LevelFail is detected by the Restart key it saves, so a store kept from an earlier case
        // would give a false hit.
        SavedSettings::Install(MakeMemorySettings());
        GameConstants::RestoreInitialValues();
        Log::Clear();
        MaxAdsManager* m = Started({{"rewarded", {{"show", c.show}}}});
        // A game manager whose own lifecycle stays out of the way: only LevelFail matters here.
        GameManager* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        // Disabled before any frame runs, and registered by hand on the next line so that the ads
        // manager can still find it.
        gm->SetEnabled(false);
        GameManager::inst = gm;
        Run(0.6);
        ASSERT_TRUE(GameConstants::isRewardedAdReady);
        GameConstants::revive = c.revive;
        GameConstants::magnetAd = c.magnet;
        // Opened first, so that the check after the show proves that showing shuts it.
        GameConstants::canShowAd = true;
        bool rewarded = false;
        m->ShowRewardedAd([&] { rewarded = true; });
        EXPECT_FALSE(GameConstants::canShowAd);
        Run(c.closesAfter + 0.1);
        EXPECT_EQ(rewarded, c.rewarded);
        EXPECT_FALSE(GameConstants::revive);
        EXPECT_EQ(HasSaved(keys::Restart), c.levelFailed) << "LevelFail saves the level to replay";
        EXPECT_EQ(GameConstants::IsPlayerMoving, c.moving);
        EXPECT_FALSE(GameConstants::magnetAd) << "cleared by the reward or by the resume";
        EXPECT_EQ(Log::Contains("Rewarded user: 1 Reward"), c.rewarded);
        // The next rewarded ad is on its way, and the app-open gate opens 5 s after the close.
        EXPECT_EQ(Ads()["rewarded"]["requests"].size(), 2u);
        // The close was about 0.1 s ago, so this reaches 4.9 s after it, with the gate still shut;
        // the next 0.2 s carries it past the 5 s mark.
        Run(4.8);
        EXPECT_FALSE(GameConstants::canShowAd);
        Run(0.2);
        EXPECT_TRUE(GameConstants::canShowAd);
        // The static instance would otherwise still refer to this pass's game manager when the
        // next world replaces it.
        GameManager::inst.reset();
    }
}

TEST_F(MaxAdsManagerTest, ARevivesAdThatFailsToShowBringsTheFailScreenBack) {
    MaxAdsManager* m = Started({{"rewarded", {{"show", "fail"}}}});
    GameManager* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
    gm->SetEnabled(false);
    GameManager::inst = gm;
    Run(0.6);
    ASSERT_TRUE(GameConstants::isRewardedAdReady);
    GameConstants::revive = true;
    // The call returns true although the show then fails: the failure arrives later as a callback,
    // which is why time has to run before the checks.
    ASSERT_TRUE(m->ShowRewardedAd([] {}));
    Run(0.1);
    EXPECT_FALSE(GameConstants::revive);
    EXPECT_TRUE(HasSaved(keys::Restart)) << "LevelFail ran again: the fail screen is back";
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    GameManager::inst.reset();
}

TEST_F(MaxAdsManagerTest, ResumingShowsAnAppOpenAdOnlyWhileAllowedAndAdsAreNotRemoved) {
    struct Case {
        bool canShowAd, adsRemoved, shows;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("canShowAd ") + (c.canShowAd ? "on" : "off") + (c.adsRemoved ? ", removed" : ""));
        NewWorld();
        GameConstants::RestoreInitialValues();
        Configure();
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        adsObject->AddComponent<MaxAdsManager>();
        world.CreateGameObject("Data")->AddComponent<Data>()->AdsManager = adsObject;
        Run(3.6);  // SDK up at 3 s, app-open ad loaded half a second later
        // With an ad known to be ready, a case that shows nothing must owe that to the gate or to
        // the purchase, not to a missing ad.
        ASSERT_TRUE(Services::Ads().IsAppOpenAdReady(MaxAdsManager::AppOpenAdUnitId));
        GameConstants::canShowAd = c.canShowAd;
        GameConstants::AdsRemoved = c.adsRemoved;
        world.SetApplicationPaused(true);
        Run(1);
        world.SetApplicationPaused(false);
        Run(0.1);
        EXPECT_EQ(Ads()["app_open"]["shows"].size(), c.shows ? 1u : 0u);
        EXPECT_EQ(sim::CurrentAds()->CurrentCard().has_value(), c.shows);
        EXPECT_FALSE(world.applicationPaused()) << "an app-open card leaves the app running";
        // Time for the card to be dismissed. The second request is the reload that follows; the
        // first was made at start-up.
        Run(2.1);
        // Dismissed: the next one is loaded.
        if (c.shows) {
            EXPECT_EQ(Ads()["app_open"]["requests"].size(), 2u);
        }
    }
}

TEST_F(MaxAdsManagerTest, AnInterstitialShutsTheAppOpenGateUntilAClickReopensIt) {
    for (bool click : {false, true}) {
        SCOPED_TRACE(click ? "clicked" : "not clicked");
        NewWorld();
        GameConstants::RestoreInitialValues();
        // A null click_seconds means that the card is never clicked; 1.0 clicks it one second
        // after it appears.
        nlohmann::json inter = {{"click_seconds", click ? nlohmann::json(1.0) : nlohmann::json()}};
        GameObject* adsObject = nullptr;
        Configure({}, {{"interstitial", inter}});
        adsObject = world.CreateGameObject("AdsManager");
        MaxAdsManager* m = adsObject->AddComponent<MaxAdsManager>();
        world.CreateGameObject("Data")->AddComponent<Data>()->AdsManager = adsObject;
        Run(3.6);
        GameConstants::canShowAd = true;
        m->ShowInterstitial();
        EXPECT_FALSE(GameConstants::canShowAd);
        Run(3.2);  // the card pauses the app and closes after 3 s: the resume must not show an app-open ad
        // Zero is expected in both passes: even with the click at 1 s, the gate must still be shut
        // when the card closes at 3 s and the app resumes.
        EXPECT_EQ(Ads()["app_open"]["shows"].size(), 0u);
        // This ends more than 5 s after the close, long enough for the timed reopening that
        // follows a rewarded ad. An interstitial has none, so without a click the gate stays shut.
        Run(5);
        EXPECT_EQ(GameConstants::canShowAd, click);
        // Closing it reloaded the next interstitial and told the third service it was watched.
        EXPECT_EQ(Ads()["interstitial"]["requests"].size(), 2u);
        bool watched = false;
        for (auto& e : Analytics("third"))
            watched = watched || (e["name"] == "AdWatched" && e["fields"][0]["value"] == "Interstitial");
        EXPECT_TRUE(watched);
    }
}

TEST_F(MaxAdsManagerTest, BannerAndMrecWaitForTheServicesWhileFullScreenRevenueAlwaysGoesOut) {
    for (bool servicesReady : {false, true}) {
        SCOPED_TRACE(servicesReady ? "services ready" : "services unavailable");
        NewWorld();
        GameConstants::RestoreInitialValues();
        Log::Clear();
        // The boot check turns this setting into the ready flag, so the gate is tested through the
        // real start-up path rather than by setting the flag.
        Configure({{"dependencies", servicesReady ? "available" : "unavailable_missing"}});
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        MaxAdsManager* m = adsObject->AddComponent<MaxAdsManager>();
        world.CreateGameObject("Data")->AddComponent<Data>()->AdsManager = adsObject;

        m->ShowMrec();  // the SDK has not started: nothing
        EXPECT_FALSE(m->isMRecShowing);
        Run(3.6);  // SDK up at 3 s, banner and MREC loaded half a second later
        ASSERT_TRUE(GameConstants::isMaxInitialized);
        m->ShowBanner();
        m->ShowMrec();
        m->ShowMrec();  // already showing: no second show
        EXPECT_TRUE(m->isMRecShowing);
        m->ShowInterstitial();
        // The full-screen card lasts 3 s, so its revenue event is in the record before the checks
        // start.
        Run(3.5);  // the interstitial card comes and goes

        EXPECT_EQ(Ads()["mrec"]["shows"].size(), 1u);
        EXPECT_TRUE(Log::Contains("Showing Bannert"));
        EXPECT_TRUE(Log::Contains("Showing mRec"));
        m->HideMrec();
        EXPECT_FALSE(m->isMRecShowing);
        EXPECT_FALSE(sim::CurrentAds()->IsViewVisible(sim::AdFormat::MRec));

        std::vector<std::string> revenueUnits, adIds;
        for (auto& e : Analytics("first")) {
            if (e["name"] == "ad_impression") {
                const auto& f = e["fields"];
                // Asserted, not just expected, because the lines below index six fields; their
                // order is part of what is checked.
                ASSERT_EQ(f.size(), 6u);
                const char* names[] = {"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"};
                for (size_t i = 0; i < 6; ++i) EXPECT_EQ(f[i]["name"], names[i]);
                EXPECT_EQ(f[0]["value"], "AppLovin");
                EXPECT_EQ(f[1]["value"], "SimNetwork");
                EXPECT_EQ(f[4]["type"], "double");
                EXPECT_EQ(f[5]["value"], "USD");
                revenueUnits.push_back(f[2]["value"]);
            } else if (e["name"] == "Max_ads") {
                // For these events the field's name, not its value, tells which ad unit was
                // reported.
                adIds.push_back(e["fields"][0]["name"]);
            }
        }
        // With the services unavailable, the interstitial's revenue is the one first-service ad
        // event left; its ad id event waits like those of the banner and the MREC. When they are
        // ready, the order follows the calls above: banner, MREC, interstitial.
        std::vector<std::string> expectedRevenue{m->InterstitialadUnitId};
        std::vector<std::string> expectedIds;
        if (servicesReady) {
            expectedRevenue = {m->bannerAdUnitId, MaxAdsManager::MRecAdUnitId, m->InterstitialadUnitId};
            expectedIds = {"Banner_Ad_Id", "Mrec_Ad_Id", "Interstitial_Ad_Id"};
        }
        EXPECT_EQ(revenueUnits, expectedRevenue);
        EXPECT_EQ(adIds, expectedIds);
    }
}
