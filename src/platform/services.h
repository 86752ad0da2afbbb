#pragma once
// Where game code reaches the outside services that are current: the ad SDK, remote
// configuration and the three analytics services, plus the ad settings.
//
//   fl::Services::Ads().LoadInterstitial(unit);
//   fl::Services::Analytics1().LogEvent("Level_Start", {"Level", 3});
//
// The app installs the implementations before the first scene loads (play and sim alike: the
// simulated ones of platform/sim), tests install their own. Until something is installed a
// quiet stand-in serves: the ad SDK never finishes starting, the dependency check never
// completes, events go nowhere. Install and Reset belong to set-up, on the main thread, never
// while callbacks are in flight.
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/remote_config.h"

namespace fl {

class Services {
public:
    static AdSdk& Ads();
    static RemoteConfig& Remote();
    static FirstAnalytics& Analytics1();
    static SecondAnalytics& Analytics2();
    static ThirdAnalytics& Analytics3();

    static void Install(std::shared_ptr<AdSdk> ads);
    static void Install(std::shared_ptr<RemoteConfig> remote);
    static void Install(std::shared_ptr<FirstAnalytics> first);
    static void Install(std::shared_ptr<SecondAnalytics> second);
    static void Install(std::shared_ptr<ThirdAnalytics> third);

    // The ad unit identifiers and SDK key. Until set, the first read loads DefaultAdConfigPath();
    // a file that fails to load leaves every field empty and logs its one error.
    static const AdConfig& AdSettings();
    static void SetAdSettings(AdConfig config);

    // Back to the stand-ins and to unread ad settings (tests call it between cases).
    static void Reset();
};

}  // namespace fl
