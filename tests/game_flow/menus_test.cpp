// The start screen's settings panel and its three toggles as a player uses them, kept across a
// restart of the game, and where the MREC and banner go around the panels.
#include <gtest/gtest.h>

#include <string>

#include "game_flow/game_manager.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"
#include "support/sim_run.h"
#include "support/sim_world.h"

namespace fl {
namespace {

using fl::testing::SimResult;
using nlohmann::json;

const std::string kSettings = "Canvas/ui_SettingPanel/";

std::string Click(double at, const std::string& path) {
    return R"({"at": )" + std::to_string(at) + R"(, "click": ")" + path + R"("})";
}

// The ad SDK's show and hide events of one format, as "show@4.5".
std::vector<std::string> ShowsAndHides(const json& events, const std::string& format) {
    std::vector<std::string> out;
    for (const json& e : events)
        if (e.value("format", "") == format && (e["event"] == "show" || e["event"] == "hide")) {
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", e["time"].get<double>());
            out.push_back(e["event"].get<std::string>() + "@" + at);
        }
    return out;
}

TEST(MenusTest, SettingsAreSwitchedSavedAndKeptForTheNextRun) {
    fl::testing::SimRunner sim;
    const SimResult first = sim.Run(
        4.5, R"({"saved": {"Level": 4, "Coins": 100}, "steps": [)" + Click(2.5, "Canvas/GameplayUI/ui_settingButton") +
                 R"(, {"at": 2.6, "snapshot": "open"}, )" + Click(2.7, kSettings + "soundImage") + "," +
                 Click(2.8, kSettings + "hapticImage") + "," + Click(2.9, kSettings + "Close") + "," +
                 Click(3.0, "Canvas/GameplayUI/ui_IncreaseSpeed") + "," + Click(3.2, "Canvas/GameplayUI/ui_settingButton") +
                 "," + Click(3.3, kSettings + "musicImage") + "," + Click(3.5, kSettings + "musicImage") +
                 R"(, {"at": 3.6, "snapshot": "musicBack"}, )" + Click(3.8, kSettings + "musicImage") + "]}");
    const json& open = first.dump["snapshots"]["open"];
    EXPECT_TRUE(open["menus"]["showingSettings"]);
    bool dailyShown = false;
    for (const json& n : open["ui"]) dailyShown |= n["path"] == "Canvas/GameplayUI/button_dailyReward";
    EXPECT_FALSE(dailyShown) << "the settings panel hides the daily button";

    EXPECT_EQ(first.Saved("Sound"), 0);
    EXPECT_EQ(first.Saved("Haptic"), 0);
    EXPECT_EQ(first.Saved("Music"), 0);
    // The boost bought with sound and haptics off: charged and granted, silent and not felt,
    // while the music went on playing.
    EXPECT_EQ(first.Saved("Coins"), 60);
    for (const json& s : first.dump["sounds"])
        if (s["time"].get<double>() > 2.7) EXPECT_NE(s["channel"], "effects") << s;
    bool pulseAsked = false;
    for (const json& p : first.dump["haptics"])
        if (p["time"].get<double>() > 2.8) {
            pulseAsked = true;
            EXPECT_FALSE(p["felt"]);
        }
    EXPECT_TRUE(pulseAsked) << "the boost still asks for its pulse";
    // Music off stops it; on again starts the clip from its beginning.
    std::vector<std::string> music;
    for (const json& s : first.dump["sounds"])
        if (s["channel"] == "music" && s["time"].get<double>() > 3.0) music.push_back(s["kind"]);
    EXPECT_EQ(music, (std::vector<std::string>{"stop", "start", "stop"}));
    EXPECT_TRUE(first.dump["snapshots"]["musicBack"]["menus"]["music"]["playing"]);

    // A new run on the same data: the icons say off, nothing sounds, nothing is felt.
    const SimResult second = sim.Run(3, R"({"steps": [)" + Click(2.5, "Canvas/GameplayUI/ui_settingButton") + "]}");
    for (const char* toggle : {"soundImage", "musicImage", "hapticImage"}) {
        SCOPED_TRACE(toggle);
        EXPECT_TRUE(second.Shown(kSettings + toggle + "/Off"));
        EXPECT_FALSE(second.Shown(kSettings + toggle + "/On"));
    }
    for (const json& s : second.dump["sounds"]) EXPECT_NE(s["kind"], "start") << s;
    EXPECT_FALSE(second.dump["menus"]["hapticsEnabled"]);
}

TEST(MenusTest, ClosingTheSettingsOnLevelOneShowsTheMrec) {
    fl::testing::SimRunner sim;
    const SimResult run = sim.Run(5, R"({"steps": [)" + Click(4.0, "Canvas/GameplayUI/ui_settingButton") + "," +
                                         Click(4.5, kSettings + "Close") + "]}");
    EXPECT_EQ(ShowsAndHides(run.dump["ads"]["events"], "mrec"), (std::vector<std::string>{"show@4.50"}));
}

// The ad placements with ads removed, on the real ad manager over the simulated SDK.
class MenuAdsTest : public fl::testing::SimWorldTest {
protected:
    void SetUp() override {
        Configure();
        SystemInfo::OverrideMemorySize(4096);
        GameObject* adsObject = world.CreateGameObject("AdsManager");
        ads = adsObject->AddComponent<MaxAdsManager>();
        ads->InitializeMaxAds();
        gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->SetEnabled(false);  // no level set-up: only the ad placements are used
        gm->AdsManager = adsObject;
        gm->MaxAds = ads;
        gm->button_CloseMrec = world.CreateGameObject("button_CloseMrec");
        Run(4.0);
        ASSERT_TRUE(GameConstants::isMaxInitialized);
    }
    void TearDown() override {
        GameManager::inst.reset();
        SimWorldTest::TearDown();
    }
    std::vector<std::string> Events(const std::string& format) { return ShowsAndHides(sim::AdsDump()["events"], format); }
    MaxAdsManager* ads = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(MenuAdsTest, WithAdsRemovedOnlyHidingStillWorks) {
    gm->ShowMRECAd();
    gm->ShowBannerAd();
    Run(0.1);
    ASSERT_EQ(Events("mrec").size(), 1u);
    GameConstants::AdsRemoved = true;
    gm->ShowMRECAd();
    gm->ShowBannerAd();
    Run(0.1);
    EXPECT_EQ(Events("mrec").size(), 1u) << "no second show";
    const auto banner = Events("banner");
    ASSERT_EQ(banner.size(), 2u);
    EXPECT_EQ(banner[1].substr(0, 4), "hide");
    gm->HideMRECAd();
    Run(0.1);
    const auto mrec = Events("mrec");
    ASSERT_EQ(mrec.size(), 2u);
    EXPECT_EQ(mrec[1].substr(0, 4), "hide");
    EXPECT_FALSE(gm->button_CloseMrec->activeSelf());
}

}  // namespace
}  // namespace fl
