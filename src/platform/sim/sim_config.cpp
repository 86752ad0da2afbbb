/*
 * Turns two JSON objects of settings into a running set of simulated services. Reader checks and
 * fetches single keys, ReadServices and ReadAds use it to fill the settings structures, and the
 * first fault is thrown as Bad and handed back as an error text. ConfigureServices parses
 * everything into locals before it replaces anything, so a refused set-up leaves the earlier
 * services in place. The installed objects are also kept in one static Current, which the
 * accessors and dump functions at the end read.
 */
#include "platform/sim/sim_config.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/crash_report.h"
#include "platform/device.h"
#include "platform/json_input.h"
#include "platform/resources.h"
#include "platform/text_escape.h"
#include "platform/services.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_analytics.h"
#include "platform/sim/sim_remote.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/world.h"

namespace fl::sim {

namespace {

// A type of its own, so that the catch blocks below turn settings faults into error texts and let
// other exceptions pass through.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the keys of one object, refusing any it does not know.
class Reader {
public:
    // Null is accepted and acts as an object without keys, which leaves every default standing.
    // The path, such as "ads.rewarded", becomes the start of the error texts.
    Reader(const nlohmann::json& j, std::string path) : j_(j), path_(std::move(path)) {
        if (!j_.is_null() && !j_.is_object()) throw Bad(path_ + ": must be an object");
    }

    // Stops at the first unknown key. The key is escaped because it comes straight from the input
    // and ends up in the message.
    void Known(std::initializer_list<const char*> keys) const {
        if (!j_.is_object()) return;
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool ok = false;
            for (const char* k : keys) ok = ok || it.key() == k;
            if (!ok) throw Bad(Key(EscapeText(it.key())) + ": unknown key");
        }
    }

    // Returns a pointer into the JSON, or null if the key is absent. A key written as null is
    // still found, so it reaches the caller's type check instead of counting as absent.
    const nlohmann::json* Find(const char* key) const {
        if (!j_.is_object()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // Like the other readers here, leaves out untouched when the key is absent, so the caller sets
    // the default beforehand. Zero is allowed.
    void Seconds(const char* key, double& out) const {
        if (auto* v = Find(key)) {
            if (!v->is_number() || v->get<double>() < 0) throw Bad(Key(key) + ": must be a number of seconds >= 0");
            out = v->get<double>();
        }
    }
    // null switches the thing off (stored as a negative value).
    void OptionalSeconds(const char* key, double& out) const {
        // Null has to be caught before Seconds, which would refuse it. A negative number in the
        // input is still refused, so -1 can come from null alone.
        if (auto* v = Find(key)) {
            if (v->is_null()) {
                out = -1;
                return;
            }
            Seconds(key, out);
        }
    }
    // Takes any sign, unlike the readers for seconds; revenue is read this way.
    void Number(const char* key, double& out) const {
        if (auto* v = Find(key)) {
            if (!v->is_number()) throw Bad(Key(key) + ": must be a number");
            out = v->get<double>();
        }
    }
    // Seconds that must be more than zero: a timer that repeats after 0 s would fire for ever
    // within one frame.
    void PositiveSeconds(const char* key, double& out) const {
        if (auto* v = Find(key)) {
            if (!v->is_number() || !(v->get<double>() > 0)) throw Bad(Key(key) + ": must be a number of seconds > 0");
            out = v->get<double>();
        }
    }
    void Count(const char* key, int& out) const {
        if (auto* v = Find(key)) {
            // The upper limit of 1000000 keeps the cast to int in range. JsonInt64 gives no value
            // for input it cannot take as an integer, and that is refused too.
            std::optional<int64_t> n = JsonInt64(*v);
            if (!n || *n < 0 || *n > 1000000) throw Bad(Key(key) + ": must be a whole number >= 0");
            out = static_cast<int>(*n);
        }
    }
    void Text(const char* key, std::string& out) const {
        if (auto* v = Find(key)) {
            if (!v->is_string()) throw Bad(Key(key) + ": must be text");
            out = v->get<std::string>();
        }
    }
    template <class E>
    void Choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> choices) const {
        if (auto* v = Find(key)) out = Pick(Key(key), *v, choices);
    }
    // Static and given a ready-made name, so it can also check list elements, which have no key of
    // their own. The accepted words are gathered while searching: "load" set to "maybe" under
    // banner ends as: ads.banner.load: must be one of "ok", "fail".
    template <class E>
    static E Pick(const std::string& where, const nlohmann::json& v,
                  std::initializer_list<std::pair<const char*, E>> choices) {
        std::string names;
        for (auto& [n, e] : choices) {
            if (v.is_string() && v.get<std::string>() == n) return e;
            names += std::string(names.empty() ? "" : ", ") + "\"" + n + "\"";
        }
        throw Bad(where + ": must be one of " + names);
    }

    std::string Key(const std::string& key) const { return path_ + "." + key; }
    const std::string& path() const { return path_; }

private:
    // A reference, not a copy: the JSON must outlive the Reader and any pointer Find returned.
    const nlohmann::json& j_;
    std::string path_;
};

// The what argument names the setting that asked for the file and starts each error text. The
// limits decide how the parser treats extreme input, and callers that pass none get the defaults.
nlohmann::json ReadSettingsFile(const std::string& path, const std::string& what, const JsonLimits& limits = {}) {
    std::string text;
    InputFileError fileError;
    if (!ReadInputFile(path, text, fileError)) {
        if (fileError.kind == InputFileError::Kind::CannotOpen) throw Bad(what + ": cannot read " + path);
        throw Bad(what + ": " + fileError.message);
    }
    nlohmann::json j;
    std::string error;
    if (!ParseJson(text, path, j, error, limits)) throw Bad(what + ": " + error);
    return j;
}

// Accepts flat values only; a nested list or object is refused. Null passes just for the
// overrides, where it means removal, and not for the file itself.
void CheckRemoteValues(const nlohmann::json& values, const std::string& where, bool allowNull) {
    if (!values.is_object()) throw Bad(where + ": must be an object of remote keys");
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto& v = *it;
        bool ok = v.is_boolean() || v.is_number() || v.is_string() || (allowNull && v.is_null());
        if (!ok) throw Bad(where + "." + EscapeText(it.key()) + ": must be an integer, number, boolean or text" +
                           (allowNull ? " (null takes the key away)" : ""));
    }
}

RemoteSettings ReadServices(const nlohmann::json& j, int& memoryMb) {
    Reader r(j, "services");
    r.Known({"dependencies", "dependencies_seconds", "memory_mb", "remote_file", "remote", "fetch", "fetch_seconds",
             "activate_seconds", "throttle_seconds"});
    RemoteSettings s;
    r.Choice<DependencyStatus>("dependencies", s.dependencies,
                               {{"available", DependencyStatus::Available},
                                {"unavailable_disabled", DependencyStatus::UnavailableDisabled},
                                {"unavailable_invalid", DependencyStatus::UnavailableInvalid},
                                {"unavailable_missing", DependencyStatus::UnavailableMissing},
                                {"unavailable_permission", DependencyStatus::UnavailablePermission},
                                {"unavailable_updating", DependencyStatus::UnavailableUpdating},
                                {"unavailable_update_required", DependencyStatus::UnavailableUpdaterequired},
                                {"unavailable_other", DependencyStatus::UnavailableOther}});
    r.Seconds("dependencies_seconds", s.dependenciesSeconds);
    // Marks the key as not given. Count refuses negative numbers, so ConfigureServices can tell -1
    // from a real 0.
    memoryMb = -1;
    r.Count("memory_mb", memoryMb);
    std::string remoteFile = Resources::Root() + "/config/remote.json";
    r.Text("remote_file", remoteFile);
    // The game holds every remote integer past the 32-bit range at its end; one past int64 is
    // held there too rather than read as a negative number.
    JsonLimits remoteLimits;
    remoteLimits.hugeIntegers = HugeIntegers::ClampToInt32Max;
    // Read even when the services object is null, so an unreadable default file refuses the whole
    // set-up.
    nlohmann::json values = ReadSettingsFile(remoteFile, r.Key("remote_file"), remoteLimits);
    CheckRemoteValues(values, remoteFile, false);
    // Lays the overrides over the file's values. A file with a=1, b=2 and overrides a=null, b=5,
    // c=true leaves b=5, c=true. Erasing a key the file lacks does nothing. Writing the whole
    // "remote" object as null is refused, because the check wants an object.
    if (auto* extra = r.Find("remote")) {
        CheckRemoteValues(*extra, r.Key("remote"), true);
        for (auto it = extra->begin(); it != extra->end(); ++it) {
            if (it->is_null())
                values.erase(it.key());
            else
                values[it.key()] = *it;
        }
    }
    s.values = std::move(values);
    if (auto* f = r.Find("fetch")) {
        // Shared by the list form and the single-word form, so both accept the same words.
        std::initializer_list<std::pair<const char*, FetchOutcome>> outcomes = {
            {"success", FetchOutcome::Success}, {"throttled", FetchOutcome::Throttled},
            {"error", FetchOutcome::Error},     {"failed", FetchOutcome::Failed},
            {"pending", FetchOutcome::Pending}, {"canceled", FetchOutcome::Canceled}};
        // Drops the default outcome, which would otherwise come before the given ones. Without a
        // "fetch" key this block is skipped and the default stays.
        s.fetches.clear();
        if (f->is_array()) {
            // The last outcome repeats for later fetches, so there must be at least one.
            if (f->empty()) throw Bad(r.Key("fetch") + ": the list needs at least one outcome");
            // The index goes into the name, so a wrong second entry is reported as
            // services.fetch[1].
            for (size_t i = 0; i < f->size(); ++i)
                s.fetches.push_back(Reader::Pick(r.Key("fetch") + "[" + std::to_string(i) + "]", (*f)[i], outcomes));
        } else {
            s.fetches.push_back(Reader::Pick(r.Key("fetch"), *f, outcomes));
        }
    }
    r.Seconds("fetch_seconds", s.fetchSeconds);
    r.Seconds("activate_seconds", s.activateSeconds);
    r.Seconds("throttle_seconds", s.throttleSeconds);
    return s;
}

// Fills s in place. A missing section returns at once and keeps what AdsSettings set up, such as 5
// seconds for a rewarded card.
void ReadFormat(const Reader& parent, const char* name, AdFormat format, AdFormatSettings& s) {
    const nlohmann::json* j = parent.Find(name);
    if (!j) return;
    Reader r(*j, parent.Key(name));
    // True for the formats shown as a card; the others are views that take "refresh_seconds"
    // instead of the card keys.
    bool full = format == AdFormat::Interstitial || format == AdFormat::Rewarded || format == AdFormat::AppOpen;
    // The key list depends on the format, so a setting that would have no effect, such as
    // "close_seconds" under interstitial, is refused rather than ignored.
    if (format == AdFormat::Rewarded)
        r.Known({"load", "fail_first", "load_seconds", "revenue", "network", "click_seconds", "show", "card_seconds",
                 "close_seconds"});
    else if (full)
        r.Known({"load", "fail_first", "load_seconds", "revenue", "network", "click_seconds", "show", "card_seconds"});
    else
        r.Known({"load", "fail_first", "load_seconds", "revenue", "network", "click_seconds", "refresh_seconds"});
    // The field holds failure, so "ok" maps to false.
    r.Choice<bool>("load", s.loadFails, {{"ok", false}, {"fail", true}});
    r.Count("fail_first", s.failFirst);
    r.Seconds("load_seconds", s.loadSeconds);
    r.Number("revenue", s.revenue);
    r.Text("network", s.network);
    r.OptionalSeconds("click_seconds", s.clickSeconds);
    // Just the rewarded format offers "closed_early", and its word for a normal showing is
    // "reward", stored as Shown.
    if (format == AdFormat::Rewarded)
        r.Choice<ShowOutcome>("show", s.show,
                              {{"reward", ShowOutcome::Shown}, {"closed_early", ShowOutcome::ClosedEarly},
                               {"fail", ShowOutcome::Fail}});
    else if (full)
        r.Choice<ShowOutcome>("show", s.show, {{"shown", ShowOutcome::Shown}, {"fail", ShowOutcome::Fail}});
    if (full) r.Seconds("card_seconds", s.cardSeconds);
    if (format == AdFormat::Rewarded) r.Seconds("close_seconds", s.closeSeconds);
    if (!full) r.PositiveSeconds("refresh_seconds", s.refreshSeconds);
}

// Gives two results: the returned settings steer the simulation, while config receives the
// contents of the ad configuration file. That file is loaded even when the ads object is null.
AdsSettings ReadAds(const nlohmann::json& j, AdConfig& config) {
    Reader r(j, "ads");
    r.Known({"config_file", "start_seconds", "interstitial", "rewarded", "app_open", "banner", "mrec"});
    AdsSettings s;
    std::string path = DefaultAdConfigPath();
    r.Text("config_file", path);
    std::string error;
    if (!LoadAdConfig(path, config, error)) throw Bad(r.Key("config_file") + ": " + error);
    r.Seconds("start_seconds", s.startSeconds);
    ReadFormat(r, "interstitial", AdFormat::Interstitial, s.interstitial);
    ReadFormat(r, "rewarded", AdFormat::Rewarded, s.rewarded);
    ReadFormat(r, "app_open", AdFormat::AppOpen, s.appOpen);
    ReadFormat(r, "banner", AdFormat::Banner, s.banner);
    ReadFormat(r, "mrec", AdFormat::MRec, s.mrec);
    return s;
}

// Holds the concrete simulated types, because the dumps and controls are not reached through the
// service interfaces.
struct Current {
    std::shared_ptr<SimAds> ads;
    std::shared_ptr<SimRemoteConfig> remote;
    std::shared_ptr<AnalyticsLog> analytics;
};

// A function-local static, built on first use, so it does not depend on the order in which globals
// are initialised.
Current& Cur() {
    static Current c;
    return c;
}

}  // namespace

bool ConfigureServices(const nlohmann::json& services, const nlohmann::json& ads, const std::string& dataDir,
                       std::string& error) {
    RemoteSettings remote;
    AdsSettings adSettings;
    AdConfig config;
    int memoryMb = -1;
    // The services object is read first, so when both objects have faults, the error names the one
    // in services.
    try {
        remote = ReadServices(services, memoryMb);
        adSettings = ReadAds(ads, config);
    } catch (const Bad& e) {
        error = e.what();
        return false;
    }
    // The previous services' pending work must never reach the new ones' handlers.
    Scheduler::Instance().CancelAll();
    Current& c = Cur();
    // One log for all three analytics services, which is what makes seq run across them. A fresh
    // one starts again at 1.
    c.analytics = std::make_shared<AnalyticsLog>(dataDir);
    c.remote = std::make_shared<SimRemoteConfig>(std::move(remote));
    c.ads = std::make_shared<SimAds>(std::move(adSettings));
    // The casts pass each object as its interface type, which tells Install which service it is
    // being given.
    Services::Install(std::static_pointer_cast<AdSdk>(c.ads));
    Services::Install(std::static_pointer_cast<RemoteConfig>(c.remote));
    Services::Install(std::static_pointer_cast<FirstAnalytics>(std::make_shared<SimFirstAnalytics>(c.analytics)));
    Services::Install(std::static_pointer_cast<SecondAnalytics>(std::make_shared<SimSecondAnalytics>(c.analytics)));
    Services::Install(std::static_pointer_cast<ThirdAnalytics>(std::make_shared<SimThirdAnalytics>(c.analytics)));
    Services::SetAdSettings(std::move(config));
    // Without "memory_mb" nothing is called, so an override from an earlier set-up stays in force.
    if (memoryMb >= 0) SystemInfo::OverrideMemorySize(memoryMb);
    CrashReport::SetDataDir(dataDir);
    if (World::HasCurrent()) AttachToWorld(World::Current());
    return true;
}

bool ConfigureServicesFromFile(const std::string& path, const std::string& dataDir, std::string& error) {
    nlohmann::json j;
    try {
        j = ReadSettingsFile(path, "service settings");
        // Reader would let a null document through as empty, so this test is what refuses a file
        // holding just null.
        if (!j.is_object()) throw Bad(path + ": must be an object");
        Reader r(j, path);
        r.Known({"services", "ads"});
    } catch (const Bad& e) {
        error = e.what();
        return false;
    }
    // Stands in for an absent section; a null object means all defaults.
    nlohmann::json none;
    if (!ConfigureServices(j.contains("services") ? j["services"] : none, j.contains("ads") ? j["ads"] : none,
                           dataDir, error)) {
        // Puts the file in front of the key, giving for example: settings.json: ads.start_seconds:
        // must be a number of seconds >= 0.
        error = path + ": " + error;
        return false;
    }
    return true;
}

// These pointers do not own anything. The next successful ConfigureServices replaces the objects,
// so ask again after it instead of keeping a pointer.
SimAds* CurrentAds() { return Cur().ads.get(); }
SimRemoteConfig* CurrentRemote() { return Cur().remote.get(); }
AnalyticsLog* CurrentAnalytics() { return Cur().analytics.get(); }

// The dumps are returned by value, so a result stays usable after a later set-up.
nlohmann::json AnalyticsDump() { return Cur().analytics ? Cur().analytics->EventsJson() : nlohmann::json(); }
nlohmann::json AdsDump() { return Cur().ads ? Cur().ads->Dump() : nlohmann::json(); }
nlohmann::json RemoteDump() { return Cur().remote ? Cur().remote->Dump() : nlohmann::json(); }

}  // namespace fl::sim
