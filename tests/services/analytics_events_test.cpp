/*
 * Calls the analytics functions and compares the simulated services' record with an exact list, so
 * a missing, extra or reordered event fails as well as wrong content. Sent() flattens the record
 * to one line per event, and Ready() sets the flag on the boot controller that holds back part of
 * the events. Configure() comes first in each test, and the record then grows until the final
 * comparison.
 */
#include <gtest/gtest.h>

#include "services/analytics_events.h"
#include "support/sim_world.h"
#include "startup/data.h"

using namespace fl;

namespace {

class AnalyticsEventsTest : public fl::testing::SimWorldTest {
protected:
    // "service kind name fields..." per event, in sequence order.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (auto& e : sim::AnalyticsDump()) {
            std::string s = fmt::format("{} {}", e["service"].get<std::string>(), e["kind"].get<std::string>());
            // Progression events are recorded without a name, so their line goes straight from the
            // kind to the fields.
            if (e.contains("name")) s += fmt::format(" {}", e["name"].get<std::string>());
            // dump() gives JSON text, which keeps types apart: the level shows as stage="3" when
            // sent as a string and as Level=3 when sent as a number.
            for (auto& f : e["fields"]) s += fmt::format(" {}={}", f["name"].get<std::string>(), f["value"].dump());
            out.push_back(s);
        }
        return out;
    }
    void Ready(bool loaded) {
        // A second call must reuse the controller, since the loop below flips the flag twice in
        // one world.
        if (!Data::HasInstance()) world.CreateGameObject("Data")->AddComponent<Data>();
        Data::Instance()->firebaseLoaded = loaded;
    }
};

}  // namespace

TEST_F(AnalyticsEventsTest, FirstServiceEventsWaitForTheServicesWhileTheOthersAlwaysGo) {
    Configure();
    // Nothing is cleared between passes, so the list holds both: three events with the flag off,
    // then five with it on, the two added ones being Unlock_Shield and Level_Start for the first
    // service.
    for (bool loaded : {false, true}) {
        Ready(loaded);
        AnalyticsEvents::UnlockShield();
        AnalyticsEvents::LevelStart(3);
        AnalyticsEvents::LogFirstAlways("ad_impression", {{"value", 0.5}});
    }
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "third custom Unlock_Sheild value=\"Sheild=Unlocked;\"",
                          "third progression status=\"Started\" environment=\"Level\" stage=\"3\"",
                          "first event ad_impression value=0.5",
                          "first event Unlock_Shield Shield=\"Unlocked\"",
                          "third custom Unlock_Sheild value=\"Sheild=Unlocked;\"",
                          "third progression status=\"Started\" environment=\"Level\" stage=\"3\"",
                          "first event Level_Start Level=3",
                          "first event ad_impression value=0.5",
                      }));
}

TEST_F(AnalyticsEventsTest, EventsThatGoToSeveralServicesKeepTheirOrder) {
    Configure();
    Ready(true);
    AnalyticsEvents::SplashScreen();
    // The first service is served before the third here, the reverse of the splash event, and the
    // wording differs too: "Not Exited" against "Not_Exited".
    AnalyticsEvents::GameExit(false);
    AnalyticsEvents::ShapeUnlockInStore(true);
    AnalyticsEvents::LevelCompleted(4, true);
    AnalyticsEvents::DailyDoublePrize();
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          "third custom Splash_Screen value=\"Viewed\"",
                          "first event Splash_Screen Splash_View=\"Viewed\"",
                          "first event Game_Exit Exit=\"Not Exited\"",
                          "third custom Game_Exit value=\"Exit=Not_Exited;\"",
                          "first event Shape_Unlock Claimed=\"WithAd\"",
                          "second design Shape_Unlock: Claimed: WithAd",
                          "third progression status=\"Completed\" environment=\"Level_Bonus\" stage=\"4\"",
                          "first event Daily_Prize Claimed=\"Double_Prize\"",
                          "second design Daily_Prize: Claimed: Double_Prize",
                      }));
}

TEST_F(AnalyticsEventsTest, WithoutTheServicesTheSplashAndStoreDesignEventsStayHome) {
    Configure();
    AnalyticsEvents::SplashScreen();  // no boot controller at all: not ready
    // From here a controller exists but its flag is off, which must hold back the store event for
    // both services.
    Ready(false);
    AnalyticsEvents::ShapeUnlockInStore(false);
    AnalyticsEvents::ScoreDoubled();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"second design Socre: Win_Score: Doubled"}));
}
