#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <limits>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/crash_report.h"
#include "platform/remote_config.h"
#include "platform/ui.h"
#include "platform/resources.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_analytics.h"
#include "services/sim_world.h"

using namespace fl;
using fl::testing::SimWorldTest;

namespace {


class SimServicesTest : public SimWorldTest {
protected:
    // Starts the simulated SDK and runs until it reports started.
    void StartAds() {
        Services::Ads().InitializeSdk();
        RunFor(1.1);
        ASSERT_TRUE(Services::Ads().IsInitialized());
    }
    sim::SimAds& ads() { return *sim::CurrentAds(); }
    std::vector<std::string> AdEvents() {
        std::vector<std::string> out;
        nlohmann::json dump = ads().Dump();
        for (auto& e : dump["events"])
            if (e.contains("format")) out.push_back(e["format"].get<std::string>() + ":" + e["event"].get<std::string>());
        return out;
    }
};

}  // namespace

TEST_F(SimServicesTest, ALoadAnswersFromTheServiceThreadInTheFrameItFallsDue) {
    Configure({}, {{"rewarded", {{"load_seconds", 1.0}}}});
    StartAds();

    std::mutex m;
    int calls = 0;
    bool onMainThread = true;
    double handedOverAt = -1;
    FullscreenAdCallbacks cb;
    cb.OnAdLoadedEvent = [&](const std::string& unit, const AdInfo& info) {
        {
            std::lock_guard lock(m);
            ++calls;
            onMainThread = MainThread::IsMainThread();
        }
        EXPECT_EQ(unit, "0123456789abcdef");
        EXPECT_EQ(info.AdFormat, "REWARDED");
        MainThread::Post([&] { handedOverAt = world->clock(); });
    };
    Services::Ads().SetRewardedCallbacks(cb);
    const double askedAt = world->clock();
    Services::Ads().LoadRewardedAd("0123456789abcdef");
    EXPECT_FALSE(Services::Ads().IsRewardedAdReady("0123456789abcdef"));

    RunFor(0.9);
    EXPECT_EQ(handedOverAt, -1) << "no answer before the load time";
    RunFor(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(onMainThread);
    // The first frame whose clock reaches the due time runs the handed-over work.
    EXPECT_GE(handedOverAt, askedAt + 1.0);
    EXPECT_LT(handedOverAt, askedAt + 1.0 + 1.0 / 60.0 + 1e-9);
    EXPECT_TRUE(Services::Ads().IsRewardedAdReady("0123456789abcdef"));
    EXPECT_FALSE(Services::Ads().IsRewardedAdReady("ffffffffffffffff")) << "ready for the unit it loaded only";
}

// A button pressed in the input phase asks for work after the frame published its clock; that
// work belongs to the next frame's batch, and this frame's hand-over must not wait for it.
TEST_F(SimServicesTest, WorkAskedForInTheInputPhaseLandsNextFrameWithoutStallingThisOne) {
    Configure();
    RunFor(0.1);
    int frame = 0;
    int landedInFrame = -1;
    bool ask = false;
    world->SetScriptSteps([&] {
        if (!ask) return;
        ask = false;
        sim::Scheduler::Instance().Schedule(0.0, {}, [&] { landedInFrame = frame; });
    });
    ask = true;
    const auto started = std::chrono::steady_clock::now();
    for (frame = 1; frame <= 3; ++frame) world->RunFrame(1.0f / 60.0f);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(Log::Contains("never arrived"));
    EXPECT_EQ(landedInFrame, 2);
}

TEST_F(SimServicesTest, LoadOutcomesFollowTheSettings) {
    struct Case {
        nlohmann::json format;
        std::vector<std::string> expected;  // results of four consecutive loads
    } cases[] = {
        {nlohmann::json::object(), {"ok", "ok", "ok", "ok"}},
        {{{"load", "fail"}}, {"fail", "fail", "fail", "fail"}},
        {{{"fail_first", 2}}, {"fail", "fail", "ok", "ok"}},
        {{{"load", "fail"}, {"fail_first", 1}}, {"fail", "fail", "fail", "fail"}},
    };
    for (const Case& c : cases) {
        Configure({}, {{"interstitial", c.format}});
        StartAds();
        std::vector<std::string> results;
        FullscreenAdCallbacks cb;
        cb.OnAdLoadedEvent = [&](const std::string&, const AdInfo&) { MainThread::Post([&] { results.push_back("ok"); }); };
        cb.OnAdLoadFailedEvent = [&](const std::string&, const AdErrorInfo&) {
            MainThread::Post([&] { results.push_back("fail"); });
        };
        Services::Ads().SetInterstitialCallbacks(cb);
        for (int i = 0; i < 4; ++i) {
            // A loaded ad is used up by showing it, so the next load is a fresh attempt.
            if (Services::Ads().IsInterstitialReady("aaaaaaaaaaaaaaaa")) {
                Services::Ads().ShowInterstitial("aaaaaaaaaaaaaaaa");
                RunFor(3.2);
            }
            Services::Ads().LoadInterstitial("aaaaaaaaaaaaaaaa");
            RunFor(0.6);
        }
        EXPECT_EQ(results, c.expected) << c.format.dump();
    }
}

TEST_F(SimServicesTest, CardsPauseTheAppExceptAppOpenAndRewardComesBeforeHidden) {
    struct Case {
        const char* format;
        nlohmann::json settings;
        bool pauses;
        double closesAfter;
        std::vector<std::string> events;  // after the load
    } cases[] = {
        {"interstitial", nlohmann::json::object(), true, 3.0,
         {"interstitial:displayed", "interstitial:revenue", "interstitial:hidden"}},
        {"rewarded", nlohmann::json::object(), true, 5.0,
         {"rewarded:displayed", "rewarded:revenue", "rewarded:reward", "rewarded:hidden"}},
        {"rewarded", {{"show", "closed_early"}, {"close_seconds", 1.5}}, true, 1.5,
         {"rewarded:displayed", "rewarded:revenue", "rewarded:hidden"}},
        {"app_open", nlohmann::json::object(), false, 2.0,
         {"app_open:displayed", "app_open:revenue", "app_open:hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.settings.dump());
        Configure({}, {{c.format, c.settings}});
        StartAds();
        const std::string unit = "bbbbbbbbbbbbbbbb";
        std::string f = c.format;
        auto load = [&] {
            if (f == "interstitial") Services::Ads().LoadInterstitial(unit);
            if (f == "rewarded") Services::Ads().LoadRewardedAd(unit);
            if (f == "app_open") Services::Ads().LoadAppOpenAd(unit);
        };
        auto show = [&] {
            if (f == "interstitial") Services::Ads().ShowInterstitial(unit);
            if (f == "rewarded") Services::Ads().ShowRewardedAd(unit);
            if (f == "app_open") Services::Ads().ShowAppOpenAd(unit);
        };
        load();
        RunFor(0.6);
        size_t before = AdEvents().size();
        show();
        const double shownAt = world->clock();
        RunFor(0.05);
        EXPECT_EQ(world->applicationPaused(), c.pauses);
        ASSERT_TRUE(ads().CurrentCard().has_value());
        EXPECT_NEAR(ads().CurrentCard()->Countdown(world->clock()), c.closesAfter - 0.05, 0.02);
        RunUntil(shownAt + c.closesAfter + 0.05);
        EXPECT_FALSE(world->applicationPaused());
        EXPECT_FALSE(ads().CurrentCard().has_value());
        auto all = AdEvents();
        std::vector<std::string> after(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(after, c.events);
    }
}

TEST_F(SimServicesTest, ShowingWithoutAReadyAdOrWithAFailingShowReportsADisplayFailure) {
    Configure({}, {{"interstitial", {{"show", "fail"}}}});
    StartAds();
    int failures = 0;
    FullscreenAdCallbacks cb;
    cb.OnAdDisplayFailedEvent = [&](const std::string&, const AdErrorInfo&, const AdInfo&) {
        MainThread::Post([&] { ++failures; });
    };
    Services::Ads().SetInterstitialCallbacks(cb);
    Services::Ads().ShowInterstitial("cccccccccccccccc");  // nothing loaded
    RunFor(0.1);
    EXPECT_EQ(failures, 1);
    Services::Ads().LoadInterstitial("cccccccccccccccc");
    RunFor(0.6);
    Services::Ads().ShowInterstitial("cccccccccccccccc");
    RunFor(0.1);
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(world->applicationPaused());
    EXPECT_FALSE(Services::Ads().IsInterstitialReady("cccccccccccccccc")) << "a failed show uses the ad up";
}

TEST_F(SimServicesTest, BadSettingsAreRefusedWithTheKeyNamedAndChangeNothing) {
    Configure();
    AdSdk* before = &Services::Ads();
    struct Case {
        nlohmann::json services, ads;
        std::string error;
    } cases[] = {
        {{{"fetch_second", 1}}, {}, "services.fetch_second: unknown key"},
        {{{"memory_mb", -1}}, {}, "services.memory_mb:"},
        {{{"dependencies", "maybe"}}, {}, "services.dependencies: must be one of"},
        {{{"remote", {{"LevelPerAd", {1}}}}}, {}, "services.remote.LevelPerAd:"},
        {{{"fetch", {"success", "later"}}}, {}, "services.fetch[1]: must be one of"},
        {{{"remote_file", "/nonexistent/remote.json"}}, {}, "services.remote_file: cannot read"},
        {{}, {{"rewarded", {{"load_seconds", "1"}}}}, "ads.rewarded.load_seconds: must be a number"},
        {{}, {{"interstitial", {{"show", "reward"}}}}, "ads.interstitial.show: must be one of"},
        {{}, {{"banner", {{"card_seconds", 1}}}}, "ads.banner.card_seconds: unknown key"},
        {{}, {{"rewarded", {{"fail_first", 1.5}}}}, "ads.rewarded.fail_first:"},
        {{}, {{"video", {}}}, "ads.video: unknown key"},
        {{}, {{"config_file", "/nonexistent/ads.json"}}, "ads.config_file: /nonexistent/ads.json: cannot be read"},
        {{}, {{"rewarded", 3}}, "ads.rewarded: must be an object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sim::ConfigureServices(c.services, c.ads, dataDir, error)) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_EQ(&Services::Ads(), before);
    }
}

TEST_F(SimServicesTest, AnalyticsFilesHoldTheSameLinesAsMemoryInOneSequence) {
    Configure();
    world->RunFrame(0.1f);
    Services::Analytics1().LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.5}, {"Level", 3}});
    Services::Analytics3().CustomEvent("Splash_Screen", "Viewed");
    Services::Analytics2().AddDesignEvent("Daily_Prize: Claimed: Prize");
    Services::Analytics2().AddAdEvent(AdAction::Clicked, AdType::OfferWall, "MaxAd", "unit");
    Services::Analytics3().ProgressionEvent(ProgressionStatus::Failed, "Level", "7");
    Services::Analytics1().SetAnalyticsCollectionEnabled(false);
    Services::Analytics1().LogEvent("Level_End", {"Level", 7});  // collection off: dropped

    std::map<int64_t, nlohmann::json> fromFiles;
    for (const char* service : {"first", "second", "third"}) {
        std::ifstream in(sim::AnalyticsLog::FileFor(dataDir, service));
        ASSERT_TRUE(in) << service;
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            EXPECT_EQ(j["service"], service);
            fromFiles[j["seq"].get<int64_t>()] = j;
        }
    }
    nlohmann::json memory = sim::AnalyticsDump();
    ASSERT_EQ(memory.size(), 5u);
    ASSERT_EQ(fromFiles.size(), memory.size());
    int64_t expectedSeq = 1;
    for (const auto& [seq, line] : fromFiles) {
        EXPECT_EQ(seq, expectedSeq++);
        EXPECT_EQ(line, memory[static_cast<size_t>(seq - 1)]);
    }
    const auto& first = memory[0];
    EXPECT_EQ(first["kind"], "event");
    EXPECT_EQ(first["fields"][0], (nlohmann::json{{"name", "ad_platform"}, {"type", "string"}, {"value", "AppLovin"}}));
    EXPECT_EQ(first["fields"][1]["type"], "double");
    EXPECT_EQ(first["fields"][2]["type"], "int");
    EXPECT_NEAR(first["time"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(memory[3]["fields"][0]["value"], "Clicked");
    EXPECT_EQ(memory[3]["fields"][1]["value"], "OfferWall");
    EXPECT_EQ(memory[4]["kind"], "progression");
    EXPECT_EQ(memory[4]["fields"][0]["value"], "Failed");
}

TEST(AdSettingsTest, TheShippedFileIsValidAndBadFilesNameTheKeyWithoutItsValue) {
    AdConfig shipped;
    std::string error;
    ASSERT_TRUE(LoadAdConfig(Resources::Root() + "/config/ads.json", shipped, error)) << error;
    EXPECT_EQ(shipped.sdkKey.size(), 86u);
    EXPECT_EQ(shipped.rewarded.size(), 16u);

    auto dir = std::filesystem::temp_directory_path() / ("frostaloo-adcfg-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    nlohmann::json good = {{"sdk_key", shipped.sdkKey}, {"interstitial", "0123456789abcdef"},
                           {"rewarded", "0123456789abcdef"}, {"banner", "0123456789abcdef"},
                           {"mrec", "0123456789abcdef"}, {"app_open", "0123456789abcdef"}};
    struct Case {
        std::function<void(nlohmann::json&)> change;
        std::string error;
    } cases[] = {
        {[](nlohmann::json& j) { j.erase("mrec"); }, "key \"mrec\" is missing"},
        {[](nlohmann::json& j) { j["extra"] = 1; }, "unknown key \"extra\""},
        {[](nlohmann::json& j) { j["banner"] = "0123456789ABCDEF"; }, "key \"banner\" must be 16 lowercase"},
        {[](nlohmann::json& j) { j["rewarded"] = 5; }, "key \"rewarded\" must be text"},
        {[](nlohmann::json& j) { j["sdk_key"] = std::string(85, 'k'); }, "key \"sdk_key\" must be 86"},
        {[](nlohmann::json& j) { j["sdk_key"] = std::string(85, 'k') + "!"; }, "key \"sdk_key\" must be 86"},
    };
    for (const Case& c : cases) {
        nlohmann::json j = good;
        c.change(j);
        std::string path = (dir / "ads.json").string();
        std::ofstream(path) << j.dump();
        AdConfig out;
        std::string err;
        EXPECT_FALSE(LoadAdConfig(path, out, err));
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_EQ(err.find("kkkkkkkk"), std::string::npos) << "the key's value stays out of messages";
    }
    std::filesystem::remove_all(dir);
}

TEST(CrashReportTest, AFatalSignalWritesAReportOnlyWhileSwitchedOn) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool on : {true, false}) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("frostaloo-crash-" + std::to_string(::getpid()) + (on ? "-on" : "-off"));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        EXPECT_EXIT(
            {
                CrashReport::SetDataDir(dir.string());
                CrashReport::SetCrashCollectionEnabled(true);
                if (!on) CrashReport::SetCrashCollectionEnabled(false);
                std::raise(SIGABRT);
            },
            ::testing::KilledBySignal(SIGABRT), "");
        std::ifstream in(dir / "crash_report.txt");
        EXPECT_EQ(static_cast<bool>(in), on);
        if (on) {
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(text.find("signal: 6 SIGABRT"), std::string::npos) << text;
            EXPECT_NE(text.find("version: " + Application::version()), std::string::npos) << text;
        }
        std::filesystem::remove_all(dir);
    }
}

TEST_F(SimServicesTest, TheCardShowsItsCountdownAndItsCloseButtonEndsARewardedAdWithoutReward) {
    Configure();
    StartAds();
    const std::string unit = "dddddddddddddddd";
    Services::Ads().LoadRewardedAd(unit);
    RunFor(0.6);
    Services::Ads().ShowRewardedAd(unit);
    RunFor(0.05);
    GameObject* label = UiDriver::Find(*world, "AdCard/Countdown");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Text>()->text, "5");
    RunFor(1.0);
    EXPECT_EQ(label->GetComponent<Text>()->text, "4") << "the countdown runs on while the app is paused";
    EXPECT_EQ(UiDriver::Click(*world, "AdCard/Close"), UiClickResult::Clicked);
    RunFor(0.05);
    EXPECT_FALSE(world->applicationPaused());
    EXPECT_EQ(UiDriver::Find(*world, "AdCard"), nullptr);
    auto events = AdEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded:reward"), 0);
    EXPECT_EQ(events.back(), "rewarded:hidden");
}

TEST(ConfigValueTest, DoublesOutsideTheIntegerRangeReadAsTheLimitsAndNaNAsZero) {
    struct Case {
        double number;
        int64_t expected;
    };
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        ConfigValue v;
        v.kind = ConfigValue::Kind::Double;
        v.number = c.number;
        EXPECT_EQ(v.LongValue(), c.expected) << c.number;
    }
}
