#pragma once
// The game's own layer over the ad-mediation SDK: starts it, keeps one ad of each format
// loaded, publishes readiness in GameConstants, runs the reward of a rewarded ad, retries failed
// loads with growing delays and decides when an app-open ad may appear.
//
// Every SDK callback arrives on an SDK thread and is handed to the main thread before it touches
// GameConstants or calls into the game; the handlers below always run on the main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "startup/generic_singleton_class.h"

namespace fl {

// A list of callbacks without arguments. Assigning (Set) replaces every subscriber, which is
// what a restart of the ad manager does to the ad buttons' subscriptions.
class AdsSignal {
public:
    using Id = uint64_t;
    void Set(std::function<void()> fn) {
        subscribers_.clear();
        Add(std::move(fn));
    }
    Id Add(std::function<void()> fn) {
        subscribers_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void Remove(Id id) {
        std::erase_if(subscribers_, [id](const auto& s) { return s.first == id; });
    }
    void Clear() { subscribers_.clear(); }
    size_t size() const { return subscribers_.size(); }
    void Invoke() {
        auto copy = subscribers_;  // a subscriber may unsubscribe itself
        for (auto& [id, fn] : copy)
            if (fn) fn();
    }

private:
    std::vector<std::pair<Id, std::function<void()>>> subscribers_;
    Id nextId_ = 0;
};

class MaxAdsManager : public GenericSingletonClass<MaxAdsManager> {
public:
    std::function<void()> OnRewardRecieved;
    static inline AdsSignal OnAdsLoaded;
    static inline AdsSignal OnAdsLoadedFailed;

    // Ad unit identifiers, from the ad settings file (never built in).
    std::string InterstitialadUnitId;
    std::string bannerAdUnitId;
    std::string adUnitId;  // rewarded
    static inline std::string AppOpenAdUnitId;
    static inline std::string MRecAdUnitId;

    int retryAttemptInterstitial = 0;
    int retryAttempt = 0;
    bool isMRecShowing = false;
    bool isMRecReady = false;

    void InitializeMaxAds();

    void ShowInterstitial();
    bool Is_InterstitialReady();
    void LoadInterstitial();

    // True when the SDK had a rewarded ad ready and was asked to show it. isRewardedAdReady may
    // still read true while the next ad loads, so only this answer says an ad is going up.
    bool ShowRewardedAd(std::function<void()> m_RewardRecieved);
    bool Is_RewardedReady();
    void LoadRewardedAd();

    void ShowBanner();
    void HideBanner();

    void ShowMrec();
    void HideMrec();
    void ToggleMRecVisibility();
    bool Is_MRecReady();

    static void ShowAdIfReady();
    void CanShowAppOpenAd();
    void StartShowingAppOpen();
    void InitAction();

    // Seconds before the next load after `attempts` consecutive failures: 2^min(6, n).
    static float RetryDelay(int attempts);

    // ---- SDK handlers, on the main thread ----
    void OnSdkInitialized();
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& info);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward, const AdInfo& info);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnMRecAdLoadFailedEvent(const std::string& adUnitId, const AdErrorInfo& error);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const AdInfo& info);
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const AdInfo& info);
    // Revenue of every format; banner and MREC report only while the services are ready.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& info, bool always);

protected:
    void AwakeSingleton() override;

private:
    void InitializeInterstitialAds();
    void InitializeBannerAds();
    void InitializeRewardedAds();
    void InitializeMRecAds();
    void InitializeAppOpenAds();
};

}  // namespace fl
