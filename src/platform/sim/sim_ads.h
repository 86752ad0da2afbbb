#pragma once
// The ad-mediation SDK, simulated. It starts after a delay, loads each format after a delay
// with the outcome the settings give (ok, fail, or fail for the first N attempts), shows a
// full-screen card for a set time, grants or withholds the reward and reports revenue. Every
// callback comes from the service thread (see sim_scheduler.h), on the engine's clock.
//
// While an interstitial or rewarded card is up the app is paused
// (World::SetApplicationPaused(true), false when it closes); an app-open card leaves the app
// running. The card is kept as state (CurrentCard) with its countdown; CloseCard is the close
// button.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ads.h"

namespace fl::sim {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };
const char* ToString(AdFormat format);

enum class ShowOutcome {
    Shown,        // the card is shown for cardSeconds (rewarded: and grants the reward)
    ClosedEarly,  // rewarded only: the player closes it after closeSeconds, no reward
    Fail,         // the SDK reports a display failure
};

struct AdFormatSettings {
    bool loadFails = false;     // every load fails
    int failFirst = 0;          // the first N load attempts fail, later ones succeed
    double loadSeconds = 0.5;
    ShowOutcome show = ShowOutcome::Shown;
    double cardSeconds = 3.0;
    double closeSeconds = 1.0;   // when a ClosedEarly rewarded card is closed
    double clickSeconds = -1.0;  // seconds after display the player clicks; negative: never
    double refreshSeconds = 10.0;  // banner and MREC: the SDK tries again after a failed load
    double revenue = 0.0125;
    std::string network = "SimNetwork";
};

struct AdsSettings {
    double startSeconds = 1.0;
    AdFormatSettings interstitial, rewarded, appOpen, banner, mrec;
    AdsSettings() {
        rewarded.cardSeconds = 5.0;
        appOpen.cardSeconds = 2.0;
    }
};

struct AdCard {
    AdFormat format;
    std::string unit;
    double openedClock = 0;
    double closesClock = 0;
    bool grantsReward = false;
    // Seconds left on the card's countdown at `clock`.
    double Countdown(double clock) const { return closesClock > clock ? closesClock - clock : 0.0; }
};

class SimAds : public AdSdk {
public:
    explicit SimAds(AdsSettings settings);
    ~SimAds() override;

    void SetSdkKey(const std::string& sdkKey) override;
    void SetUserId(const std::string& userId) override;
    void SetInitializedCallback(std::function<void(const SdkConfiguration&)> done) override;
    void InitializeSdk() override;
    bool IsInitialized() override;

    void SetInterstitialCallbacks(FullscreenAdCallbacks callbacks) override;
    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) override;
    void ShowInterstitial(const std::string& adUnitId) override;

    void SetRewardedCallbacks(FullscreenAdCallbacks callbacks) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) override;
    void ShowRewardedAd(const std::string& adUnitId) override;

    void SetAppOpenCallbacks(FullscreenAdCallbacks callbacks) override;
    void LoadAppOpenAd(const std::string& adUnitId) override;
    bool IsAppOpenAdReady(const std::string& adUnitId) override;
    void ShowAppOpenAd(const std::string& adUnitId) override;

    void SetBannerCallbacks(AdViewCallbacks callbacks) override;
    void CreateBanner(const std::string& adUnitId, AdViewPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Rgba color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;

    void SetMRecCallbacks(AdViewCallbacks callbacks) override;
    void CreateMRec(const std::string& adUnitId, AdViewPosition position) override;
    void StartMRecAutoRefresh(const std::string& adUnitId) override;
    void ShowMRec(const std::string& adUnitId) override;
    void HideMRec(const std::string& adUnitId) override;

    // Changes the outcomes from now on (a long run varying them level by level): loads and
    // shows asked for later follow the new settings, one already under way keeps its own.
    void ChangeSettings(const std::function<void(AdsSettings&)>& change);

    std::optional<AdCard> CurrentCard() const;
    // The card's close button: a rewarded card closed before its time grants nothing.
    void CloseCard();
    bool IsViewVisible(AdFormat format) const;

    // For the sim dump: per format the load requests and show requests with game time and
    // clock, then every SDK event in order.
    nlohmann::json Dump() const;
    // Each of those lists is a rolling window of this many entries (record_window.h); the
    // dump's "dropped" says how many went.
    static constexpr size_t kAdRecordWindow = 5000;
    uint64_t RecordsDropped() const;
    void SetRecordWindow(size_t entries);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace fl::sim
