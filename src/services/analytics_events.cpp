/*
 * Turns game actions into calls on three analytics services and fixes the event names, parameter
 * names and value spellings in one place. The game-event helpers go through a small set of raw
 * senders. LogFirst asks FirebaseLoaded() at the moment of the call and drops the event when the
 * answer is false; nothing is queued for later. Design, Ad, Custom and Progression have no such
 * gate, so a level started before the flag rises still reaches the third service while its
 * first-service half is lost.
 */
#include "services/analytics_events.h"

#include "platform/services.h"
#include "startup/data.h"

namespace fl {

// HasInstance() has to come first: the short circuit gives false when there is no boot controller,
// and Instance() is then not dereferenced.
bool AnalyticsEvents::FirebaseLoaded() { return Data::HasInstance() && Data::Instance()->firebaseLoaded.load(); }

void AnalyticsEvents::LogFirst(const std::string& event, const std::string& parameter, const std::string& value) {
    if (FirebaseLoaded()) Services::Analytics1().LogEvent(event, AnalyticsParameter(parameter, value));
}

// Level numbers passed as int widen to this overload and reach the service as numbers; string
// literals pick the text overload above.
void AnalyticsEvents::LogFirst(const std::string& event, const std::string& parameter, int64_t value) {
    if (FirebaseLoaded()) Services::Analytics1().LogEvent(event, AnalyticsParameter(parameter, value));
}

void AnalyticsEvents::LogFirst(const std::string& event, const std::vector<AnalyticsParameter>& parameters) {
    if (FirebaseLoaded()) Services::Analytics1().LogEvent(event, parameters);
}

// Skips the gate, so the event is handed over even while the services are not yet reported ready.
void AnalyticsEvents::LogFirstAlways(const std::string& event, const std::vector<AnalyticsParameter>& parameters) {
    Services::Analytics1().LogEvent(event, parameters);
}

void AnalyticsEvents::Design(const std::string& eventId) { Services::Analytics2().AddDesignEvent(eventId); }

void AnalyticsEvents::Ad(AdAction action, AdType type, const std::string& placement) {
    Services::Analytics2().AddAdEvent(action, type, "MaxAd", placement);
}

void AnalyticsEvents::Custom(const std::string& event, const std::string& value) {
    Services::Analytics3().CustomEvent(event, value);
}

// The stage travels as decimal text: level 7 goes out as environment "Level" and stage "7".
void AnalyticsEvents::Progression(ProgressionStatus status, const std::string& environment, int stage) {
    Services::Analytics3().ProgressionEvent(status, environment, std::to_string(stage));
}

// ---------------------------------------------------------------- game events

void AnalyticsEvents::SplashScreen() {
    // Both halves wait for the services, and this one event goes to the third service first.
    if (!FirebaseLoaded()) return;
    // Custom has no gate of its own, so the early return above is what holds this half back.
    Custom("Splash_Screen", "Viewed");
    LogFirst("Splash_Screen", "Splash_View", "Viewed");
}

void AnalyticsEvents::BonusLevel(int bonusLevelsPlayed) { LogFirst("Bonus_Level", "Level_Count", bonusLevelsPlayed); }

void AnalyticsEvents::LevelStart(int level) {
    Progression(ProgressionStatus::Started, "Level", level);
    LogFirst("Level_Start", "Level", level);
}

void AnalyticsEvents::BonusStart(int level) {
    Progression(ProgressionStatus::Started, "Bonus_Level", level);
    LogFirst("Bonus_Start", "Bonus_Level", level);
}

// Carries no outcome. LevelCompleted and LevelFailed report that, and they go to the third service
// alone.
void AnalyticsEvents::LevelEnd(int level) { LogFirst("Level_End", "Level", level); }

void AnalyticsEvents::LevelCompleted(int level, bool bonus) {
    Progression(ProgressionStatus::Completed, bonus ? "Level_Bonus" : "Level", level);
}

void AnalyticsEvents::LevelFailed(int level) { Progression(ProgressionStatus::Failed, "Level", level); }

void AnalyticsEvents::StarPlayer() {
    // The level is the constant 4 in both sends, so the third service receives "Level=4;".
    LogFirst("Star_Player", "Level", 4);
    Custom("Star_Player", "Level=" + std::to_string(4) + ";");
}

void AnalyticsEvents::LevelRevive(int level) {
    LogFirst("Level_Revive", "Level", level);
    // The third service takes one string per event, so name and value are packed together: level
    // 12 becomes "Level=12;".
    Custom("Level_Revive", "Level=" + std::to_string(level) + ";");
}

void AnalyticsEvents::UnlockSpeed() {
    LogFirst("Unlock_Speed", "Speed", "Unlocked");
    Custom("Unlock_Speed", "Speed=Unlocked;");
}

void AnalyticsEvents::UnlockScore() {
    LogFirst("Unlock_Score", "Score", "Unlocked");
    Custom("Unlock_Score", "Score=Unlocked;");
}

void AnalyticsEvents::UnlockShield() {
    // The third service's spelling differs on purpose: its dashboard already uses it.
    LogFirst("Unlock_Shield", "Shield", "Unlocked");
    Custom("Unlock_Sheild", "Sheild=Unlocked;");
}

void AnalyticsEvents::UnlockMagnet() {
    LogFirst("Unlock_Magnet", "Magnet", "Unlocked");
    Custom("Unlock_Magnet", "Magnet=Unlocked;");
}

void AnalyticsEvents::GameExit(bool exited) {
    LogFirst("Game_Exit", "Exit", exited ? "Exited" : "Not Exited");
    Custom("Game_Exit", exited ? "Exit=Exited;" : "Exit=Not_Exited;");
}

void AnalyticsEvents::ScoreDoubled() {
    LogFirst("Score", "Win_Score", "Doubled");
    Design("Socre: Win_Score: Doubled");
}

void AnalyticsEvents::ShapeUnlockPercent() {
    LogFirst("Shape_Unlock", "Claimed", "Percent");
    Custom("Shape_Unlock", "Claimed=Percent;");
}

void AnalyticsEvents::ShapeUnlockShape() {
    LogFirst("Shape_Unlock", "Claimed", "Shape");
    Custom("Shape_Unlock", "Claimed=Shape;");
}

void AnalyticsEvents::ShapeUnlockInStore(bool withAd) {
    const char* how = withAd ? "WithAd" : "WithCash";
    LogFirst("Shape_Unlock", "Claimed", how);
    // Design has no gate, so the check is repeated here. For this event the second service is held
    // back together with the first, unlike in ScoreDoubled or DailyPrize.
    if (FirebaseLoaded()) Design(std::string("Shape_Unlock: Claimed: ") + how);
}

void AnalyticsEvents::DailyPrize() {
    LogFirst("Daily_Prize", "Claimed", "Prize");
    Design("Daily_Prize: Claimed: Prize");
}

void AnalyticsEvents::DailyDoublePrize() {
    LogFirst("Daily_Prize", "Claimed", "Double_Prize");
    Design("Daily_Prize: Claimed: Double_Prize");
}

}  // namespace fl
