#pragma once
// Setting up the simulated services from the sim script's "services" and "ads" objects (play
// reads the same two objects from a settings file). Every key, its type and default:
//
// "services":
//   dependencies          text    "available"   the dependency check's answer: "available",
//                                               "unavailable_disabled", "unavailable_invalid",
//                                               "unavailable_missing", "unavailable_permission",
//                                               "unavailable_updating",
//                                               "unavailable_update_required", "unavailable_other"
//   dependencies_seconds  number  0.5           when the check answers
//   memory_mb             integer (unchanged)   device memory in MB (the sim command sets 4096)
//   remote_file           text    <assets>/config/remote.json   the values on the service
//   remote                object  {}            values on top of the file: integer, number,
//                                               boolean or text; null takes a key away
//   fetch                 text or list  "success"  how each fetch ends, the last repeating:
//                                               "success", "throttled", "error", "failed"
//                                               (no reason given), "pending", "canceled"
//   fetch_seconds         number  0.5           a fetch's duration
//   activate_seconds      number  0             activation's duration
//   throttle_seconds      number  60            how long a throttled fetch shuts the service
//
// "ads":
//   config_file           text    DefaultAdConfigPath()   ad unit identifiers and SDK key
//   start_seconds         number  1.0           the SDK's start-up, from InitializeSdk to its
//                                               initialised callback
//   interstitial, rewarded, app_open, banner, mrec: objects with
//     load                text    "ok"          "ok" or "fail" (every attempt)
//     fail_first          integer 0             the first N attempts fail, then "load" holds
//     load_seconds        number  0.5
//     revenue             number  0.0125        USD per impression
//     network             text    "SimNetwork"
//     click_seconds       number or null  null  a click this long after display (null: none)
//   full-screen formats also:
//     show                text    interstitial / app_open: "shown" or "fail";
//                                 rewarded: "reward" (default), "closed_early" or "fail"
//     card_seconds        number  interstitial 3, rewarded 5, app_open 2
//   rewarded also:
//     close_seconds       number  1.0           when a "closed_early" card is closed
//   banner and mrec also:
//     refresh_seconds     number  10            the SDK tries again after a failed load
//
// An unknown key or a value of the wrong type refuses the whole set-up with one error naming
// the key (e.g. "ads.rewarded.load_seconds: must be a number of seconds >= 0").
#include <string>

#include <nlohmann/json.hpp>

namespace fl {
class World;
}

namespace fl::sim {

class SimAds;
class SimRemoteConfig;
class AnalyticsLog;

// Checks both objects (null or absent means all defaults), then installs fresh simulated
// services in fl::Services: ads, remote configuration and the three analytics services writing
// into `dataDir` ("" keeps events in memory). Cancels whatever the previous ones had pending,
// points the crash report at `dataDir` and attaches the service clock to the current world,
// if there is one (call AttachToWorld for a world made later).
bool ConfigureServices(const nlohmann::json& services, const nlohmann::json& ads, const std::string& dataDir,
                       std::string& error);

// Reads {"services": {...}, "ads": {...}} from a settings file and configures as above.
bool ConfigureServicesFromFile(const std::string& path, const std::string& dataDir, std::string& error);

// The services the last ConfigureServices installed (null before).
SimAds* CurrentAds();
SimRemoteConfig* CurrentRemote();
AnalyticsLog* CurrentAnalytics();

// Dump sections: "analytics" is every event in sequence order as in the files; "ads" lists per
// format the load requests and shows with game time and clock, then every SDK event; "remote"
// the fetches and the active values. Null before ConfigureServices.
nlohmann::json AnalyticsDump();
nlohmann::json AdsDump();
nlohmann::json RemoteDump();

}  // namespace fl::sim
