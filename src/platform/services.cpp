#include "platform/services.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/text_escape.h"

namespace fl {

// ---------------------------------------------------------------- enum texts

const char* ToString(DependencyStatus s) {
    // The switch has no default, so compilers can warn when an enumerator is added without a text.
    // The return after it covers a number cast to the enum that matches no enumerator; the other
    // ToString functions follow the same pattern.
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

const char* ToString(AdAction a) {
    switch (a) {
        case AdAction::Clicked: return "Clicked";
        case AdAction::Show: return "Show";
        case AdAction::FailedShow: return "FailedShow";
        case AdAction::RewardReceived: return "RewardReceived";
        case AdAction::Request: return "Request";
        case AdAction::Loaded: return "Loaded";
    }
    return "Show";
}

const char* ToString(AdType t) {
    switch (t) {
        case AdType::Video: return "Video";
        case AdType::RewardedVideo: return "RewardedVideo";
        case AdType::Playable: return "Playable";
        case AdType::Interstitial: return "Interstitial";
        case AdType::OfferWall: return "OfferWall";
        case AdType::Banner: return "Banner";
    }
    return "Video";
}

const char* ToString(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Started: return "Started";
        case ProgressionStatus::Completed: return "Completed";
        case ProgressionStatus::Failed: return "Failed";
    }
    return "Started";
}

// ---------------------------------------------------------------- remote values

int64_t ConfigValue::LongValue() const {
    // Converts whatever kind arrived into an integer and falls back to 0 when there is no sensible
    // reading, so a caller cannot tell a real 0 from a missing or malformed value.
    switch (kind) {
        case Kind::Integer: return integer;
        case Kind::Double:
            // A remote double may be NaN or far out of range; converting those is undefined, so
            // NaN reads as 0 and the rest is held at the limits.
            if (std::isnan(number)) return 0;
            if (number >= 9.2233720368547748e18) return std::numeric_limits<int64_t>::max();
            if (number <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
            // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<int64_t>(number);
        case Kind::Boolean: return boolean ? 1 : 0;
        case Kind::Text: {
            int64_t v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text has to be a number: "42" gives 42, but "42px", " 42" and the empty
            // text give 0. A number too large for 64 bits also gives 0, unlike a large double,
            // which is held at the limit.
            return ec == std::errc() && p == text.data() + text.size() ? v : 0;
        }
        case Kind::Missing: break;
    }
    return 0;
}

bool ConfigValue::BooleanValue() const {
    switch (kind) {
        case Kind::Boolean: return boolean;
        case Kind::Integer: return integer != 0;
        case Kind::Double: return number != 0.0;
        // The match is exact and case-sensitive, so "True", "yes" and "2" all read as false,
        // although the integer 2 reads as true.
        case Kind::Text: return text == "true" || text == "1";
        case Kind::Missing: break;
    }
    return false;
}

std::string ConfigValue::StringValue() const {
    switch (kind) {
        case Kind::Text: return text;
        case Kind::Integer: return std::to_string(integer);
        case Kind::Double: {
            // Default stream formatting keeps six significant digits and drops trailing zeros:
            // 0.50 becomes "0.5" and 1234567.0 becomes "1.23457e+06".
            std::ostringstream o;
            o << number;
            return o.str();
        }
        // These words match what BooleanValue accepts, so true survives a trip through text.
        // LongValue, however, reads the text "true" as 0.
        case Kind::Boolean: return boolean ? "true" : "false";
        case Kind::Missing: break;
    }
    return "";
}

// ---------------------------------------------------------------- ad settings

std::string DefaultAdConfigPath() {
    // An environment variable that is set but empty counts as unset, so the path under the
    // resource root is used.
    if (const char* p = std::getenv("FROSTALOO_ADS_CONFIG"); p && *p) return p;
    return Resources::Root() + "/config/ads.json";
}

namespace {

// Accepts exactly 16 characters from 0-9 and a-f. Capital letters are refused, so an id such as
// "ABCDEF0123456789" fails.
bool IsUnitId(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsSdkKey(const std::string& s) {
    if (s.size() != 86) return false;
    // The cast to unsigned char is needed because isalnum is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

// Reads and checks the settings file strictly: each listed key must be there, no others are
// allowed, and each value must have the right shape. Returns false with a reason in error at the
// first problem, and out is left untouched in that case.
bool LoadAdConfig(const std::string& path, AdConfig& out, std::string& error) {
    nlohmann::json j;
    if (!ReadJsonFile(path, j, error)) return false;
    if (!j.is_object()) {
        error = path + ": the settings must be a JSON object";
        return false;
    }
    // Each row ties a JSON key to the AdConfig member it fills, with isKey choosing the SDK key
    // check over the unit id check. A new setting needs one row here and is then required in the
    // file.
    struct Field {
        const char* key;
        std::string AdConfig::*member;
        bool isKey;
    };
    const Field fields[] = {
        {"sdk_key", &AdConfig::sdkKey, true},           {"interstitial", &AdConfig::interstitial, false},
        {"rewarded", &AdConfig::rewarded, false},       {"banner", &AdConfig::banner, false},
        {"mrec", &AdConfig::mrec, false},               {"app_open", &AdConfig::appOpen, false},
    };
    // Unknown keys are checked before missing ones, so a misspelling such as "baner" is reported
    // by the name found in the file and not as a missing "banner".
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const Field& f : fields) known = known || it.key() == f.key;
        if (!known) {
            error = path + ": unknown key " + QuoteText(it.key());
            return false;
        }
    }
    AdConfig result;
    for (const Field& f : fields) {
        auto it = j.find(f.key);
        if (it == j.end()) {
            error = path + ": key \"" + f.key + "\" is missing";
            return false;
        }
        // The type is checked first because get<std::string> throws on a value that is not text,
        // while this function reports failures through error.
        if (!it->is_string()) {
            error = path + ": key \"" + f.key + "\" must be text";
            return false;
        }
        std::string v = it->get<std::string>();
        if (f.isKey ? !IsSdkKey(v) : !IsUnitId(v)) {
            // The value is left out on purpose: an SDK key does not belong in a log.
            error = path + ": key \"" + f.key + "\" must be " +
                    (f.isKey ? "86 letters, digits, '-' or '_'" : "16 lowercase hexadecimal characters");
            return false;
        }
        result.*(f.member) = std::move(v);
    }
    // Values are collected in result and moved out only after the last field passes, so a file
    // that fails halfway cannot leave a mix of old and new settings.
    out = std::move(result);
    return true;
}

// ---------------------------------------------------------------- stand-ins

namespace {

// Stands in when no ad provider is installed. It reports itself as not initialized and no ad as
// ready, and it drops the callbacks it is given, so code that waits for one of them gets no
// answer.
class QuietAds final : public AdSdk {
public:
    void SetSdkKey(const std::string&) override {}
    void SetUserId(const std::string&) override {}
    void SetInitializedCallback(std::function<void(const SdkConfiguration&)>) override {}
    void InitializeSdk() override {}
    bool IsInitialized() override { return false; }
    void SetInterstitialCallbacks(FullscreenAdCallbacks) override {}
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowInterstitial(const std::string&) override {}
    void SetRewardedCallbacks(FullscreenAdCallbacks) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) override { return false; }
    void ShowRewardedAd(const std::string&) override {}
    void SetAppOpenCallbacks(FullscreenAdCallbacks) override {}
    void LoadAppOpenAd(const std::string&) override {}
    bool IsAppOpenAdReady(const std::string&) override { return false; }
    void ShowAppOpenAd(const std::string&) override {}
    void SetBannerCallbacks(AdViewCallbacks) override {}
    void CreateBanner(const std::string&, AdViewPosition) override {}
    void SetBannerBackgroundColor(const std::string&, Rgba) override {}
    void ShowBanner(const std::string&) override {}
    void HideBanner(const std::string&) override {}
    void SetMRecCallbacks(AdViewCallbacks) override {}
    void CreateMRec(const std::string&, AdViewPosition) override {}
    void StartMRecAutoRefresh(const std::string&) override {}
    void ShowMRec(const std::string&) override {}
    void HideMRec(const std::string&) override {}
};

// Drops the completion callbacks without calling them, so a start-up step that must go on without
// remote config needs its own way forward, such as a time limit.
class QuietRemote final : public RemoteConfig {
public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    void TakeDefaultInstance() override {}
    void FetchAsync(double, std::function<void(TaskStatus)>) override {}
    void ActivateAsync(std::function<void(TaskStatus)>) override {}
    ConfigInfo Info() override { return {}; }
    ConfigValue GetValue(const std::string&) override { return {}; }
    std::vector<std::string> Keys() override { return {}; }
    std::vector<std::string> GetKeysByPrefix(const std::string&) override { return {}; }
};

class QuietFirst final : public FirstAnalytics {
public:
    void SetAnalyticsCollectionEnabled(bool) override {}
    using FirstAnalytics::LogEvent;
    // Overriding one LogEvent would hide the base class's other overloads, so the using line above
    // brings them back for calls made through this type.
    void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

class QuietSecond final : public SecondAnalytics {
public:
    void AddDesignEvent(const std::string&) override {}
    void AddAdEvent(AdAction, AdType, const std::string&, const std::string&) override {}
};

class QuietThird final : public ThirdAnalytics {
public:
    void Initialize() override {}
    void SetupPushNotifications() override {}
    void CustomEvent(const std::string&, const std::string&) override {}
    void ProgressionEvent(ProgressionStatus, const std::string&, const std::string&) override {}
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<AdSdk> ads = std::make_shared<QuietAds>();
    std::shared_ptr<RemoteConfig> remote = std::make_shared<QuietRemote>();
    std::shared_ptr<FirstAnalytics> first = std::make_shared<QuietFirst>();
    std::shared_ptr<SecondAnalytics> second = std::make_shared<QuietSecond>();
    std::shared_ptr<ThirdAnalytics> third = std::make_shared<QuietThird>();
    bool adSettingsRead = false;
    AdConfig adSettings;
};

Registry& R() {
    // A static local is built on first use, and C++ makes that initialization happen once even
    // with several threads. It also lets code running before main use the services without
    // depending on the order of globals.
    static Registry r;
    return r;
}

// The member pointer picks the slot, so the five accessors below share one locking path. The lock
// covers reading the pointer, not the calls then made on the provider.
template <class T>
T& Get(std::shared_ptr<T> Registry::*member) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    return *(r.*member);
}

}  // namespace

AdSdk& Services::Ads() { return Get(&Registry::ads); }
RemoteConfig& Services::Remote() { return Get(&Registry::remote); }
FirstAnalytics& Services::Analytics1() { return Get(&Registry::first); }
SecondAnalytics& Services::Analytics2() { return Get(&Registry::second); }
ThirdAnalytics& Services::Analytics3() { return Get(&Registry::third); }

void Services::Install(std::shared_ptr<AdSdk> p) {
    std::lock_guard lock(R().mutex);
    R().ads = p ? std::move(p) : std::make_shared<QuietAds>();
}
void Services::Install(std::shared_ptr<RemoteConfig> p) {
    std::lock_guard lock(R().mutex);
    R().remote = p ? std::move(p) : std::make_shared<QuietRemote>();
}
void Services::Install(std::shared_ptr<FirstAnalytics> p) {
    std::lock_guard lock(R().mutex);
    R().first = p ? std::move(p) : std::make_shared<QuietFirst>();
}
void Services::Install(std::shared_ptr<SecondAnalytics> p) {
    std::lock_guard lock(R().mutex);
    R().second = p ? std::move(p) : std::make_shared<QuietSecond>();
}
void Services::Install(std::shared_ptr<ThirdAnalytics> p) {
    std::lock_guard lock(R().mutex);
    R().third = p ? std::move(p) : std::make_shared<QuietThird>();
}

const AdConfig& Services::AdSettings() {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    if (!r.adSettingsRead) {
        // The flag is set before the load, so a missing or bad file is logged once and not read
        // again on each call. After a failure the settings keep their earlier value, since
        // LoadAdConfig writes only on success.
        r.adSettingsRead = true;
        std::string error;
        if (!LoadAdConfig(DefaultAdConfigPath(), r.adSettings, error)) Log::Error("ad settings: " + error);
    }
    return r.adSettings;
}

void Services::SetAdSettings(AdConfig config) {
    std::lock_guard lock(R().mutex);
    R().adSettings = std::move(config);
    // Marking the settings as read stops AdSettings from loading the file over the values given
    // here.
    R().adSettingsRead = true;
}

void Services::Reset() {
    // The null pointers are typed because a plain nullptr would fit all five Install overloads and
    // be ambiguous.
    Install(std::shared_ptr<AdSdk>());
    Install(std::shared_ptr<RemoteConfig>());
    Install(std::shared_ptr<FirstAnalytics>());
    Install(std::shared_ptr<SecondAnalytics>());
    Install(std::shared_ptr<ThirdAnalytics>());
    // Locked only now because each Install takes the same mutex, and std::mutex cannot be locked
    // twice by one thread.
    std::lock_guard lock(R().mutex);
    // Clearing the flag makes the next AdSettings call read the file again, so a changed path or
    // file takes effect.
    R().adSettingsRead = false;
    R().adSettings = AdConfig{};
}

}  // namespace fl
