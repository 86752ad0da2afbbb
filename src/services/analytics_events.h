#pragma once
// Every analytics event the game sends, by name, with the services' rules applied in one place:
// events of the first service go out only while the boot controller reports the services ready
// (`firebaseLoaded`), except the revenue of interstitial, rewarded and app-open ads; the second
// and third services always get theirs unless an event below says otherwise. Where one action
// sends to several services the order is fixed here too, since the dashboards are built on it.
//
// The event helpers (LevelStart, UnlockShield, ...) are for every part of the game; the raw
// senders are for the ad manager and for anything new.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/analytics.h"

namespace fl {

class AnalyticsEvents {
public:
    // The boot controller's `firebaseLoaded`; false while there is no boot controller.
    static bool FirebaseLoaded();

    // ---- raw senders ----
    // First service, only while FirebaseLoaded().
    static void LogFirst(const std::string& event, const std::string& parameter, const std::string& value);
    static void LogFirst(const std::string& event, const std::string& parameter, int64_t value);
    static void LogFirst(const std::string& event, const std::vector<AnalyticsParameter>& parameters);
    // First service whatever FirebaseLoaded() says (full-screen ad revenue).
    static void LogFirstAlways(const std::string& event, const std::vector<AnalyticsParameter>& parameters);
    static void Design(const std::string& eventId);
    static void Ad(AdAction action, AdType type, const std::string& placement);  // SDK name "MaxAd"
    static void Custom(const std::string& event, const std::string& value);
    static void Progression(ProgressionStatus status, const std::string& environment, int stage);

    // ---- game events ----
    static void SplashScreen();
    static void BonusLevel(int bonusLevelsPlayed);
    static void LevelStart(int level);
    static void BonusStart(int level);
    static void LevelEnd(int level);
    static void LevelCompleted(int level, bool bonus);
    static void LevelFailed(int level);
    static void StarPlayer();
    static void LevelRevive(int level);
    static void UnlockSpeed();
    static void UnlockScore();
    static void UnlockShield();
    static void UnlockMagnet();
    static void GameExit(bool exited);
    static void ScoreDoubled();
    static void ShapeUnlockPercent();
    static void ShapeUnlockShape();
    static void ShapeUnlockInStore(bool withAd);
    static void DailyPrize();
    static void DailyDoublePrize();
};

}  // namespace fl
