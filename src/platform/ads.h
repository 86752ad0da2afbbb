#pragma once
// The ad-mediation SDK as the game's ad manager calls it: start-up, five ad formats, and their
// callbacks.
//
// Threads: every callback may arrive on an SDK thread, never assume the main thread. A handler
// that touches game state hands its work to the main thread (MainThread::Post) first. Handlers
// are registered on the main thread before the first load of their format; the SDK copies a
// handler under its own lock before calling it, so re-registering is safe too.
//
// The ad unit identifiers and the SDK key are configuration, read from a settings file
// (AdConfig below); they are never built into the code and the key is never written to a log.
#include <functional>
#include <string>

namespace fl {

// What the SDK tells about an ad it loaded, showed or was paid for.
struct AdInfo {
    std::string NetworkName;       // the network that filled the ad
    std::string AdUnitIdentifier;  // the unit it was loaded for
    std::string AdFormat;          // "INTER", "REWARDED", "BANNER", "MREC", "APPOPEN"
    double Revenue = 0.0;          // in USD
};

struct AdErrorInfo {
    int Code = 0;
    std::string Message;
};

struct AdReward {
    std::string Label;
    int Amount = 0;
};

struct SdkConfiguration {
    bool IsSuccessfullyInitialized = false;
};

enum class AdViewPosition { TopCenter, Centered, BottomCenter };

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Handler shapes: the unit identifier always comes first.
using AdInfoHandler = std::function<void(const std::string& adUnitId, const AdInfo& info)>;
using AdErrorHandler = std::function<void(const std::string& adUnitId, const AdErrorInfo& error)>;
using AdDisplayFailedHandler =
    std::function<void(const std::string& adUnitId, const AdErrorInfo& error, const AdInfo& info)>;
using AdRewardHandler =
    std::function<void(const std::string& adUnitId, const AdReward& reward, const AdInfo& info)>;

// Full-screen formats: interstitial, rewarded and app-open share these.
struct FullscreenAdCallbacks {
    AdInfoHandler OnAdLoadedEvent;
    AdErrorHandler OnAdLoadFailedEvent;
    AdInfoHandler OnAdDisplayedEvent;
    AdDisplayFailedHandler OnAdDisplayFailedEvent;
    AdInfoHandler OnAdClickedEvent;
    AdInfoHandler OnAdHiddenEvent;
    AdInfoHandler OnAdRevenuePaidEvent;
    AdRewardHandler OnAdReceivedRewardEvent;  // rewarded ads only
};

// Banner and MREC.
struct AdViewCallbacks {
    AdInfoHandler OnAdLoadedEvent;
    AdErrorHandler OnAdLoadFailedEvent;
    AdInfoHandler OnAdClickedEvent;
    AdInfoHandler OnAdRevenuePaidEvent;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // ---- start-up ----
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Called once the SDK has finished starting (on an SDK thread).
    virtual void SetInitializedCallback(std::function<void(const SdkConfiguration&)> done) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() = 0;

    // ---- interstitial ----
    virtual void SetInterstitialCallbacks(FullscreenAdCallbacks callbacks) = 0;
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    // ---- rewarded ----
    virtual void SetRewardedCallbacks(FullscreenAdCallbacks callbacks) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // ---- app-open ----
    virtual void SetAppOpenCallbacks(FullscreenAdCallbacks callbacks) = 0;
    virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnitId) = 0;
    virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

    // ---- banner (the SDK loads and refreshes it by itself once created) ----
    virtual void SetBannerCallbacks(AdViewCallbacks callbacks) = 0;
    virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, Rgba color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    // ---- MREC ----
    virtual void SetMRecCallbacks(AdViewCallbacks callbacks) = 0;
    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void StartMRecAutoRefresh(const std::string& adUnitId) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;
};

// The five ad unit identifiers (16 lowercase hexadecimal characters each) and the SDK key
// (86 characters of letters, digits, "-" and "_").
struct AdConfig {
    std::string sdkKey;
    std::string interstitial;
    std::string rewarded;
    std::string banner;
    std::string mrec;
    std::string appOpen;
};

// The settings file read unless told otherwise: $FROSTALOO_ADS_CONFIG when set, else
// <resources root>/config/ads.json.
std::string DefaultAdConfigPath();

// Reads and checks an ad settings file: {"sdk_key", "interstitial", "rewarded", "banner",
// "mrec", "app_open"}. Every key is required; unknown keys are refused. On failure returns false
// with one line in `error` naming the file and the key (the key's value is never echoed).
bool LoadAdConfig(const std::string& path, AdConfig& out, std::string& error);

}  // namespace fl
