// The boot scene end to end, in-process: services simulated, fixed 1/60 s frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/saved_settings.h"
#include "platform/sim/sim_analytics.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "services/firebase_remote.h"
#include "startup/data.h"
#include "startup/game_constants.h"
#include "startup/save_data_progress.h"
#include "startup/saved_keys.h"
#include "startup/smooth_loader.h"
#include "support/game_test.h"

namespace fl {
namespace {

using json = nlohmann::json;

class BootTest : public testing::GameTest {
protected:
    void SetUp() override { SystemInfo::OverrideMemorySize(4096); }

    // Boots with the given simulated services; frame 1 is the boot scene's first frame. The two
    // frames of no time switch to the scene and run its first frame at clock 0.
    void Boot(json services = json::object(), int scene = 0, json ads = json::object()) {
        std::string error;
        ASSERT_TRUE(sim::ConfigureServices(services, ads, "", error)) << error;
        RegisterGameScenes(world);
        world.LoadScene(scene);
        world.RunFrame(0);
        world.RunFrame(0);
    }
    std::string Label() const {
        GameObject* go = UiDriver::Find(const_cast<World&>(world), "Canvas/LoadingText");
        return go && go->GetComponent<Text>() ? go->GetComponent<Text>()->text : "";
    }
    std::vector<std::string> AnalyticsNames() const {
        std::vector<std::string> out;
        if (auto* log = sim::CurrentAnalytics())
            for (auto& e : log->Events()) out.push_back(e.value("service", "") + ":" + e.value("name", ""));
        return out;
    }
};

TEST_F(BootTest, TheBarFillsAtHalfPerSecondAndTheHandOverComesAfterTwoSeconds) {
    WriteSaved(keys::LevelPerAd, 3);
    WriteSaved(keys::RemoveAds, 1);
    Boot({{"remote", {{"LevelPerAd", 3}}}});

    double handOver = -1;
    int highest = -1;
    bool labelsClimb = true;
    auto watch = [&] {
        if (world.activeScene() == 0) {
            std::string l = Label();
            ASSERT_FALSE(l.empty());
            ASSERT_EQ(l.back(), '%');
            int v = std::stoi(l);
            labelsClimb = labelsClimb && v >= highest;
            highest = std::max(highest, v);
        } else if (handOver < 0) {
            handOver = world.clock();
        }
    };
    RunUntil(1.0, watch);
    EXPECT_EQ(world.activeScene(), 0);
    EXPECT_TRUE(Label() == "49%" || Label() == "50%") << Label();
    EXPECT_FALSE(GameConstants::canShowAd);  // InitializeConstants has not run yet

    RunUntil(4.0, watch);
    EXPECT_EQ(world.activeScene(), 1);
    EXPECT_GE(handOver, 2.0);
    EXPECT_LT(handOver, 2.1);
    EXPECT_TRUE(labelsClimb);
    EXPECT_LE(highest, 100);
    // InitializeConstants ran at the hand-over with the saved values of that moment.
    EXPECT_TRUE(GameConstants::canShowAd);
    EXPECT_EQ(GameConstants::LevelPerAd, 3);
    EXPECT_TRUE(GameConstants::AdsRemoved);
    // The boot scene's long-lived objects came along.
    ASSERT_TRUE(Data::HasInstance());
    EXPECT_EQ(Data::Instance()->gameObject().scene(), kDontDestroyScene);
    EXPECT_TRUE(FirebaseRemote::Instance);
    EXPECT_EQ(world.FindObjectOfType<SmoothLoader>(true), nullptr);  // the loading screen went with its scene
}

TEST_F(BootTest, TheDependencyCheckDecidesFirebaseLoadedAndTheSplashEvents) {
    struct Case {
        const char* dependencies;
        bool loaded;
    };
    for (Case c : {Case{"available", true}, Case{"unavailable_missing", false}}) {
        SCOPED_TRACE(c.dependencies);
        NewWorld();  // a process of its own
        Log::Clear();
        GameConstants::RestoreInitialValues();
        Boot({{"dependencies", c.dependencies}});
        RunUntil(3.0);

        EXPECT_EQ(world.activeScene(), 1);  // the game goes on either way
        EXPECT_EQ(Data::Instance()->firebaseLoaded.load(), c.loaded);
        EXPECT_EQ(Log::Contains("Could not resolve all Firebase dependencies"), !c.loaded);
        std::vector<std::string> names = AnalyticsNames();
        if (c.loaded) {
            // The third service hears of the splash screen first, then the first service.
            ASSERT_GE(names.size(), 2u);
            EXPECT_EQ(names[0], "third:Splash_Screen");
            EXPECT_EQ(names[1], "first:Splash_Screen");
        } else {
            EXPECT_EQ(std::count(names.begin(), names.end(), "third:Splash_Screen"), 0);
            EXPECT_EQ(std::count(names.begin(), names.end(), "first:Splash_Screen"), 0);
        }
        sim::Scheduler::Instance().CancelAll();
        MainThread::Reset();
    }
}

TEST_F(BootTest, ResumingShowsAnAppOpenAdOnlyWhileAllowed) {
    Boot();
    RunUntil(4.0);
    ASSERT_TRUE(GameConstants::isMaxInitialized);
    auto appOpenRequests = [] { return sim::AdsDump()["app_open"]["requests"].size(); };
    size_t before = appOpenRequests();

    GameConstants::canShowAd = false;  // an interstitial just closed
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    RunUntil(4.1);
    EXPECT_EQ(appOpenRequests(), before);
    EXPECT_TRUE(sim::AdsDump()["app_open"]["shows"].empty());

    GameConstants::canShowAd = true;
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    RunUntil(4.2);
    json dump = sim::AdsDump()["app_open"];
    EXPECT_TRUE(dump["shows"].size() + dump["requests"].size() > before) << dump.dump();
}

TEST_F(BootTest, TheBootsAdStartJudgesTheDeviceByTheSavedMemoryLimit) {
    // The hand-over reads "AdmobMemoryLimit" into memorySize; the boot's start must see it, not
    // the initial 1024 MB.
    struct Case {
        int savedLimitMb;
        int deviceMb;
        bool starts;
    } cases[] = {{0, 512, true}, {8192, 4096, false}, {1024, 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceMb) + " MB device, saved limit " + std::to_string(c.savedLimitMb));
        World fresh;  // a process of its own
        GameConstants::RestoreInitialValues();
        SavedSettings::Install(MakeMemorySettings());
        WriteSaved(keys::AdmobMemoryLimit, c.savedLimitMb);
        SystemInfo::OverrideMemorySize(c.deviceMb);
        // This session's remote values confirm it (they are saved at 0.5 s, before the hand-over).
        std::string error;
        json services = {{"remote", {{"AdmobMemoryLimit", c.savedLimitMb}}}};
        ASSERT_TRUE(sim::ConfigureServices(services, json::object(), "", error)) << error;
        RegisterGameScenes(fresh);
        fresh.LoadScene(0);
        fresh.RunFrame(0);
        fresh.RunFrame(0);
        double startedAt = -1;
        while (fresh.clock() < 4.0) {
            fresh.RunFrame(kFrame);
            if (startedAt < 0 && sim::AdsDump()["sdk"]["initialized"] == true) startedAt = fresh.clock();
        }
        ASSERT_EQ(fresh.activeScene(), 1);
        EXPECT_EQ(GameConstants::memorySize, c.savedLimitMb);
        EXPECT_EQ(GameConstants::isMaxInitialized, c.starts);
        EXPECT_EQ(startedAt >= 0, c.starts);
        if (c.starts) {
            // The SDK's one-second start-up after the start, which comes just after the hand-over.
            EXPECT_GT(startedAt, 3.0);
            EXPECT_LT(startedAt, 3.1);
        }
        sim::Scheduler::Instance().CancelAll();
        MainThread::Reset();
    }
}

TEST_F(BootTest, AnSdkThatStartsAtOnceKeepsItsStartThroughTheHandOver) {
    // With no start-up delay the SDK reports started in the frame after the start; the
    // hand-over's InitializeConstants, which clears isMaxInitialized, must be over by then, or
    // banners and app-open ads would never show in this session.
    Boot(json::object(), 0, {{"start_seconds", 0}});
    RunUntil(3.0);
    ASSERT_EQ(world.activeScene(), 1);
    EXPECT_TRUE(GameConstants::isMaxInitialized);

    RunUntil(8.0);  // the level's start screen asks for the banner 5 s after it is shown
    EXPECT_TRUE(GameConstants::isMaxInitialized);
    EXPECT_FALSE(sim::AdsDump()["banner"]["shows"].empty()) << sim::AdsDump()["banner"].dump();
    EXPECT_TRUE(Log::Contains("Showing Bannert"));

    ASSERT_TRUE(GameConstants::canShowAd);
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    RunUntil(8.1);
    EXPECT_EQ(sim::AdsDump()["app_open"]["shows"].size(), 1u) << sim::AdsDump()["app_open"].dump();
}

TEST_F(BootTest, TheRestartScreenRelaysBackIntoTheGameplaySceneWithoutResettingConstants) {
    Boot();
    RunUntil(3.0);
    ASSERT_EQ(world.activeScene(), 1);
    GameConstants::canShowAd = false;
    GameConstants::AdsCounter = 5;
    Log::Clear();

    world.LoadScene(3);
    std::vector<int> scenes;
    RunUntil(6.0, [&] {
        if (scenes.empty() || scenes.back() != world.activeScene()) scenes.push_back(world.activeScene());
    });
    EXPECT_EQ(scenes, (std::vector<int>{3, 2, 1}));
    EXPECT_FALSE(GameConstants::canShowAd);  // only the boot screen runs InitializeConstants
    EXPECT_EQ(GameConstants::AdsCounter, 5);
    std::vector<std::string> names = AnalyticsNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "third:Splash_Screen"), 1);
}

}  // namespace
}  // namespace fl
