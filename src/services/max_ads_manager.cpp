/*
 * Drives the ad SDK for interstitial, rewarded, banner, MREC and app-open ads. InitializeMaxAds
 * starts the SDK, and its callback leads to OnSdkInitialized, which sets up the formats.
 * Interstitial and rewarded ads then run in a loop: load, show, closed or failed to display, load
 * again, with a delayed retry after a failed load. The SDK handlers are wrapped by OnMain or
 * RevenueOnMain before registration. Two flags in GameConstants, magnetAd and revive, remember
 * across a rewarded ad what the run was waiting for, and the handlers use them to decide how the
 * run goes on.
 */
#include "services/max_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "game_flow/game_manager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/services.h"
#include "platform/world.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

// A magnet pick-up stopped the chain for its ad. However that ad ends without its reward (closed
// early, or never displayed), the run goes on without the magnet, and the flag is cleared so a
// later rewarded ad closed early (a boost on the start screen, say) cannot set the head moving.
void ResumeAfterMagnetAd() {
    // Does nothing when no magnet ad is outstanding, so the rewarded handlers can call it without
    // knowing what the ad was for.
    if (!GameConstants::magnetAd) return;
    GameConstants::magnetAd = false;
    GameConstants::IsPlayerMoving = true;
}

// Wraps a handler so the SDK thread only copies the arguments and hands them over; the member
// runs on the main thread, and not at all if the manager is gone by then.
template <class... A>
auto OnMain(Ref<MaxAdsManager> self, void (MaxAdsManager::*method)(const A&...)) {
    // The arguments are captured by value because the posted task runs after the SDK's callback
    // may have returned, when its references need no longer be valid. The argument types are
    // deduced from the member pointer, so a handler has to take its parameters by const reference
    // to fit.
    return [self, method](const A&... args) {
        MainThread::Post([self, method, args...] {
            if (MaxAdsManager* m = self.get()) (m->*method)(args...);
        });
    };
}

// Separate from OnMain because the handler takes an extra flag that the SDK does not supply. The
// flag is fixed at registration: true for interstitial, rewarded and app-open ads, false for
// banner and MREC.
AdInfoHandler RevenueOnMain(Ref<MaxAdsManager> self, bool always) {
    return [self, always](const std::string& unit, const AdInfo& info) {
        MainThread::Post([self, always, unit, info] {
            if (MaxAdsManager* m = self.get()) m->OnAdRevenuePaidEvent(unit, info, always);
        });
    };
}

// Runs on awake and again just before the SDK starts, so the loads use the settings as they stand
// then. The app-open identifier is static, which lets the static ShowAdIfReady use it without a
// manager object.
void LoadUnitIds(MaxAdsManager& m) {
    const AdConfig& c = Services::AdSettings();
    m.InterstitialadUnitId = c.interstitial;
    m.bannerAdUnitId = c.banner;
    m.adUnitId = c.rewarded;
    MaxAdsManager::AppOpenAdUnitId = c.appOpen;
    MaxAdsManager::MRecAdUnitId = c.mrec;
}

}  // namespace

void MaxAdsManager::AwakeSingleton() { LoadUnitIds(*this); }

float MaxAdsManager::RetryDelay(int attempts) {
    // The count is clamped to 0..6 before the power is taken: one failure gives 2 seconds, three
    // give 8, six or more give 64. A negative count is treated as 0 and gives 1 second.
    return static_cast<float>(std::pow(2.0, std::min(6, std::max(0, attempts))));
}

// ---------------------------------------------------------------- start-up

void MaxAdsManager::InitializeMaxAds() {
    // Set drops the existing subscribers, and this happens before the guard below. A repeated call
    // therefore resets both signals even when it goes on to return without starting the SDK.
    OnAdsLoaded.Set([this] { InitAction(); });
    OnAdsLoadedFailed.Set([this] { InitAction(); });
    GameConstants::AdsCounter = 1;
    // A device below the memory limit leaves here and the SDK is not started: with a limit of
    // 1024, a reading of 1000 returns and 1024 goes on. The second test prevents another start
    // once the SDK has reported itself ready.
    if (SystemInfo::systemMemorySize() < GameConstants::memorySize || GameConstants::isMaxInitialized) return;

    LoadUnitIds(*this);
    const AdConfig& config = Services::AdSettings();
    if (config.sdkKey.empty()) {
        // The settings file's own error is already in the log; without it there is nothing to load.
        Log::Error("MaxAdsManager: no ad settings, the ad SDK is not started");
        return;
    }
    AdSdk& sdk = Services::Ads();
    Ref<MaxAdsManager> self(this);
    // The callback is registered and the key set before InitializeSdk, so the start has its key
    // and its completion cannot be missed.
    sdk.SetInitializedCallback([self](const SdkConfiguration&) {
        MainThread::Post([self] {
            if (MaxAdsManager* m = self.get()) m->OnSdkInitialized();
        });
    });
    sdk.SetSdkKey(config.sdkKey);
    sdk.SetUserId("USER_ID");
    sdk.InitializeSdk();
}

void MaxAdsManager::OnSdkInitialized() {
    // Until this flag is up, ShowMrec does nothing and ShowAdIfReady only asks for a load. It also
    // makes a later InitializeMaxAds stop at its guard.
    GameConstants::isMaxInitialized = true;
    InitializeInterstitialAds();
    InitializeBannerAds();
    InitializeRewardedAds();
    InitializeMRecAds();
    InitializeAppOpenAds();
}

void MaxAdsManager::InitAction() { Log::Info("Make sure functions are assigned"); }

void MaxAdsManager::CanShowAppOpenAd() { GameConstants::canShowAd = true; }

void MaxAdsManager::StartShowingAppOpen() {
    // ShowInterstitial and ShowRewardedAd lower canShowAd. This raises it again five seconds after
    // the event that called here, which leaves a gap before the flag permits an app-open ad.
    Invoke([this] { CanShowAppOpenAd(); }, 5.0f);
}

// ---------------------------------------------------------------- interstitial

void MaxAdsManager::InitializeInterstitialAds() {
    Ref<MaxAdsManager> self(this);
    FullscreenAdCallbacks cb;
    cb.OnAdLoadedEvent = OnMain(self, &MaxAdsManager::OnInterstitialLoadedEvent);
    cb.OnAdLoadFailedEvent = OnMain(self, &MaxAdsManager::OnInterstitialLoadFailedEvent);
    cb.OnAdDisplayedEvent = OnMain(self, &MaxAdsManager::OnInterstitialDisplayedEvent);
    cb.OnAdClickedEvent = OnMain(self, &MaxAdsManager::OnInterstitialClickedEvent);
    cb.OnAdHiddenEvent = OnMain(self, &MaxAdsManager::OnInterstitialHiddenEvent);
    cb.OnAdDisplayFailedEvent = OnMain(self, &MaxAdsManager::OnInterstitialAdFailedToDisplayEvent);
    cb.OnAdRevenuePaidEvent = RevenueOnMain(self, true);
    // The callbacks go in before the first load, so the outcome of that load reaches the handlers.
    Services::Ads().SetInterstitialCallbacks(std::move(cb));
    LoadInterstitial();
}

void MaxAdsManager::LoadInterstitial() { Services::Ads().LoadInterstitial(InterstitialadUnitId); }

bool MaxAdsManager::Is_InterstitialReady() {
    AdSdk& sdk = Services::Ads();
    return sdk.IsInitialized() && sdk.IsInterstitialReady(InterstitialadUnitId);
}

// Without a ready ad this does nothing and reports nothing, so a caller must not wait for an ad
// event after calling it.
void MaxAdsManager::ShowInterstitial() {
    AdSdk& sdk = Services::Ads();
    if (sdk.IsInterstitialReady(InterstitialadUnitId) && sdk.IsInitialized()) {
        GameConstants::canShowAd = false;
        sdk.ShowInterstitial(InterstitialadUnitId);
    }
}

void MaxAdsManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    // Not cleared when shown: the SDK's own ready answer guards every show.
    GameConstants::isInterstitialAdReady = true;
    // Ends the run of failures, so the next failed load waits 2 seconds again instead of
    // continuing the growth.
    retryAttemptInterstitial = 0;
}

void MaxAdsManager::OnInterstitialLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    // Counted before the delay is computed, so the first failure waits 2 seconds and not 1.
    ++retryAttemptInterstitial;
    Invoke([this] { LoadInterstitial(); }, RetryDelay(retryAttemptInterstitial));
}

void MaxAdsManager::OnInterstitialDisplayedEvent(const std::string& unit, const AdInfo&) {
    AnalyticsEvents::Ad(AdAction::Show, AdType::Interstitial, unit);
    AnalyticsEvents::LogFirst("Max_ads", "Interstitial_Ad_Id", unit);
}

void MaxAdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdErrorInfo&, const AdInfo&) {
    AnalyticsEvents::Custom("AdLoadFailed", "Interstitial");
    // Loads at once; the growing delay applies to failed loads, not to a failed display.
    LoadInterstitial();
}

void MaxAdsManager::OnInterstitialClickedEvent(const std::string& unit, const AdInfo&) {
    AnalyticsEvents::Ad(AdAction::Clicked, AdType::Interstitial, unit);
    StartShowingAppOpen();
}

void MaxAdsManager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
    AnalyticsEvents::Custom("AdWatched", "Interstitial");
    // Requests the next ad as soon as this one closes, so that one can be ready for the next show.
    LoadInterstitial();
}

// ---------------------------------------------------------------- rewarded

void MaxAdsManager::InitializeRewardedAds() {
    Ref<MaxAdsManager> self(this);
    FullscreenAdCallbacks cb;
    cb.OnAdLoadedEvent = OnMain(self, &MaxAdsManager::OnRewardedAdLoadedEvent);
    cb.OnAdLoadFailedEvent = OnMain(self, &MaxAdsManager::OnRewardedAdLoadFailedEvent);
    cb.OnAdDisplayedEvent = OnMain(self, &MaxAdsManager::OnRewardedAdDisplayedEvent);
    cb.OnAdClickedEvent = OnMain(self, &MaxAdsManager::OnRewardedAdClickedEvent);
    cb.OnAdRevenuePaidEvent = RevenueOnMain(self, true);
    cb.OnAdHiddenEvent = OnMain(self, &MaxAdsManager::OnRewardedAdHiddenEvent);
    cb.OnAdDisplayFailedEvent = OnMain(self, &MaxAdsManager::OnRewardedAdFailedToDisplayEvent);
    cb.OnAdReceivedRewardEvent = OnMain(self, &MaxAdsManager::OnRewardedAdReceivedRewardEvent);
    Services::Ads().SetRewardedCallbacks(std::move(cb));
    LoadRewardedAd();
}

void MaxAdsManager::LoadRewardedAd() { Services::Ads().LoadRewardedAd(adUnitId); }

bool MaxAdsManager::Is_RewardedReady() {
    AdSdk& sdk = Services::Ads();
    return sdk.IsInitialized() && sdk.IsRewardedAdReady(adUnitId);
}

// A refused call returns before anything is changed, so the previous reward callback and canShowAd
// stay as they were. After true, the reward is still not earned: it runs from
// OnRewardedAdReceivedRewardEvent if the SDK grants it.
bool MaxAdsManager::ShowRewardedAd(std::function<void()> m_RewardRecieved) {
    AdSdk& sdk = Services::Ads();
    if (!sdk.IsRewardedAdReady(adUnitId) || !sdk.IsInitialized()) return false;
    // Stored before the show, so the callback is in place whenever the SDK reports the reward.
    OnRewardRecieved = std::move(m_RewardRecieved);
    GameConstants::canShowAd = false;
    sdk.ShowRewardedAd(adUnitId);
    return true;
}

void MaxAdsManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    // Raised before the signal, so a subscriber that reads the flag sees the new state.
    GameConstants::isRewardedAdReady = true;
    OnAdsLoaded.Invoke();
    retryAttempt = 0;
}

void MaxAdsManager::OnRewardedAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    AnalyticsEvents::Custom("AdLoadFailed", "Rewarded");
    OnAdsLoadedFailed.Invoke();
    // Rewarded loads keep their own counter, so interstitial failures do not lengthen the wait
    // here.
    ++retryAttempt;
    GameConstants::isRewardedAdReady = false;
    Invoke([this] { LoadRewardedAd(); }, RetryDelay(retryAttempt));
}

void MaxAdsManager::OnRewardedAdDisplayedEvent(const std::string& unit, const AdInfo&) {
    AnalyticsEvents::LogFirst("Max_ads", "Rewarded_Ad_Id", unit);
}

void MaxAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string& unit, const AdErrorInfo&, const AdInfo&) {
    AnalyticsEvents::Ad(AdAction::FailedShow, AdType::RewardedVideo, unit);
    // The revive hid the fail screen when it asked for the ad: with no ad to watch the player
    // would be left on a stopped run with nothing to press, so the fail screen comes back.
    if (GameConstants::revive) {
        // Lowered before the fail screen returns, so a later rewarded ad that ends without its
        // reward does not bring that screen up again.
        GameConstants::revive = false;
        if (GameManager* gm = GameManager::inst.get()) gm->LevelFail();
    } else {
        ResumeAfterMagnetAd();
    }
    LoadRewardedAd();
}

// Rewarded clicks are not reported and do not start the app-open timer; the reward and close
// handlers start it.
void MaxAdsManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void MaxAdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward& reward, const AdInfo&) {
    AnalyticsEvents::Custom("RewardReceived", "Rewarded");
    // Both flags go down before the reward runs, so they no longer send the following close to the
    // fail screen or the magnet path. Getting the run moving again is then up to the reward
    // callback.
    GameConstants::magnetAd = false;
    GameConstants::revive = false;
    // Calling an empty std::function throws, hence the test.
    if (OnRewardRecieved) OnRewardRecieved();
    Log::Info("Rewarded user: " + std::to_string(reward.Amount) + " " + reward.Label);
    StartShowingAppOpen();
}

// Runs whether or not the reward was granted. The second service hears of a rewarded Show here, at
// the close, whereas an interstitial is reported when it is displayed.
void MaxAdsManager::OnRewardedAdHiddenEvent(const std::string& unit, const AdInfo&) {
    AnalyticsEvents::Design("MyAdEvent: AdWatched: Rewarded");
    AnalyticsEvents::Ad(AdAction::Show, AdType::RewardedVideo, unit);
    StartShowingAppOpen();
    // A granted reward cleared both flags already (the SDK reports it before the close).
    if (GameConstants::revive) {
        GameConstants::revive = false;
        if (GameManager* gm = GameManager::inst.get()) gm->LevelFail();
    } else {
        // Also reached after an ordinary granted reward, where magnetAd is normally down already
        // and the call has no effect.
        ResumeAfterMagnetAd();
    }
    LoadRewardedAd();
}

// ---------------------------------------------------------------- banner

void MaxAdsManager::InitializeBannerAds() {
    AdSdk& sdk = Services::Ads();
    // Creating the banner only places it; ShowBanner is the separate step that puts it up.
    sdk.CreateBanner(bannerAdUnitId, AdViewPosition::BottomCenter);
    // The components run from 0 to 1; on a 0..255 scale this is 255, 235, 4, an opaque yellow.
    sdk.SetBannerBackgroundColor(bannerAdUnitId, Rgba{1.0f, 0.9215686f, 0.01568628f, 1.0f});
    Ref<MaxAdsManager> self(this);
    AdViewCallbacks cb;
    cb.OnAdRevenuePaidEvent = RevenueOnMain(self, false);
    cb.OnAdClickedEvent = OnMain(self, &MaxAdsManager::OnBannerAdClickedEvent);
    cb.OnAdLoadFailedEvent = OnMain(self, &MaxAdsManager::OnBannerAdLoadFailedEvent);
    sdk.SetBannerCallbacks(std::move(cb));
}

void MaxAdsManager::ShowBanner() {
    AdSdk& sdk = Services::Ads();
    if (!sdk.IsInitialized()) return;
    Log::Info("Showing Bannert");
    sdk.ShowBanner(bannerAdUnitId);
    // Logged when the show is requested, not when the SDK reports a display, so repeated calls log
    // repeatedly.
    AnalyticsEvents::LogFirst("Max_ads", "Banner_Ad_Id", bannerAdUnitId);
}

void MaxAdsManager::HideBanner() { Services::Ads().HideBanner(bannerAdUnitId); }

void MaxAdsManager::OnBannerAdClickedEvent(const std::string& unit, const AdInfo&) {
    AnalyticsEvents::Ad(AdAction::Clicked, AdType::Banner, unit);
}

void MaxAdsManager::OnBannerAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    // Only reported: no new load is scheduled here, unlike for interstitial and rewarded ads.
    AnalyticsEvents::Custom("AdLoadFailed", "Banner");
}

// ---------------------------------------------------------------- MREC

void MaxAdsManager::InitializeMRecAds() {
    AdSdk& sdk = Services::Ads();
    Ref<MaxAdsManager> self(this);
    AdViewCallbacks cb;
    cb.OnAdLoadedEvent = OnMain(self, &MaxAdsManager::OnMRecAdLoadedEvent);
    cb.OnAdLoadFailedEvent = OnMain(self, &MaxAdsManager::OnMRecAdLoadFailedEvent);
    cb.OnAdClickedEvent = OnMain(self, &MaxAdsManager::OnMRecAdClickedEvent);
    cb.OnAdRevenuePaidEvent = RevenueOnMain(self, false);
    // Registered before the view is created, so the handlers are in place for its first load.
    sdk.SetMRecCallbacks(std::move(cb));
    sdk.CreateMRec(MRecAdUnitId, AdViewPosition::Centered);
    sdk.StartMRecAutoRefresh(MRecAdUnitId);
}

void MaxAdsManager::ShowMrec() {
    // The showing flag makes repeated calls harmless: the second neither shows nor logs again.
    // isMRecReady is not consulted, so a caller that cares asks Is_MRecReady first.
    if (isMRecShowing || !GameConstants::isMaxInitialized) return;
    Log::Info("Showing mRec");
    Services::Ads().ShowMRec(MRecAdUnitId);
    isMRecShowing = true;
    AnalyticsEvents::LogFirst("Max_ads", "Mrec_Ad_Id", MRecAdUnitId);
}

void MaxAdsManager::HideMrec() {
    if (!isMRecShowing) return;
    Services::Ads().HideMRec(MRecAdUnitId);
    isMRecShowing = false;
}

void MaxAdsManager::ToggleMRecVisibility() {
    if (isMRecShowing)
        Services::Ads().HideMRec(MRecAdUnitId);
    else
        Services::Ads().ShowMRec(MRecAdUnitId);
    // Flipped together with the SDK call, so ShowMrec and HideMrec still judge correctly after a
    // toggle. No Mrec_Ad_Id event is sent from here.
    isMRecShowing = !isMRecShowing;
}

bool MaxAdsManager::Is_MRecReady() { return isMRecReady; }

void MaxAdsManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {
    // Follows the latest load result: a successful load raises it and a failed one lowers it.
    isMRecReady = true;
    Log::Info("MRec ad loaded");
}

void MaxAdsManager::OnMRecAdLoadFailedEvent(const std::string&, const AdErrorInfo&) {
    AnalyticsEvents::Custom("AdLoadFailed", "MREC");
    isMRecReady = false;
}

void MaxAdsManager::OnMRecAdClickedEvent(const std::string& unit, const AdInfo&) {
    // MREC clicks are filed under OfferWall, so that is where the second service's figures show
    // them.
    AnalyticsEvents::Ad(AdAction::Clicked, AdType::OfferWall, unit);
}

// ---------------------------------------------------------------- app-open

void MaxAdsManager::InitializeAppOpenAds() {
    // Only the close and the revenue are handled. If a load fails, the next ShowAdIfReady finds no
    // ready ad and asks for another.
    Ref<MaxAdsManager> self(this);
    FullscreenAdCallbacks cb;
    cb.OnAdHiddenEvent = OnMain(self, &MaxAdsManager::OnAppOpenDismissedEvent);
    cb.OnAdRevenuePaidEvent = RevenueOnMain(self, true);
    Services::Ads().SetAppOpenCallbacks(std::move(cb));
    Services::Ads().LoadAppOpenAd(AppOpenAdUnitId);
}

void MaxAdsManager::OnAppOpenDismissedEvent(const std::string&, const AdInfo&) {
    Services::Ads().LoadAppOpenAd(AppOpenAdUnitId);
}

// Either shows the ad or turns the call into a load request, so a later call may succeed.
// canShowAd is not consulted here; that decision lies with the caller.
void MaxAdsManager::ShowAdIfReady() {
    AdSdk& sdk = Services::Ads();
    if (sdk.IsAppOpenAdReady(AppOpenAdUnitId) && GameConstants::isMaxInitialized)
        sdk.ShowAppOpenAd(AppOpenAdUnitId);
    else
        sdk.LoadAppOpenAd(AppOpenAdUnitId);
}

// ---------------------------------------------------------------- revenue

void MaxAdsManager::OnAdRevenuePaidEvent(const std::string& unit, const AdInfo& info, bool always) {
    // The revenue is passed on unconverted, with the currency fixed as USD. The six parameters are
    // the same for both senders below, which differ only in the readiness gate.
    std::vector<AnalyticsParameter> p{
        {"ad_platform", "AppLovin"}, {"ad_source", info.NetworkName}, {"ad_unit_name", unit},
        {"ad_format", info.AdFormat}, {"value", info.Revenue},        {"currency", "USD"},
    };
    if (always)
        AnalyticsEvents::LogFirstAlways("ad_impression", p);
    else
        AnalyticsEvents::LogFirst("ad_impression", p);
}

}  // namespace fl
