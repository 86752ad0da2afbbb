/*
 * Drives the simulated ad and analytics services through the same Services calls the game uses,
 * with time moved on by Run and Frames instead of by waiting. An ad test configures the services,
 * starts the SDK, sets its callbacks if it needs them, then loads and shows, running the clock
 * after each request so that the answer can land. Ad callbacks post their results to the main
 * thread, where the test body reads them. Other tests compare the simulator's own dumps with the
 * expected events, or check that bad settings are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/remote_config.h"
#include "platform/ui.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_analytics.h"
#include "support/sim_world.h"

using namespace fl;
using fl::testing::SimWorldTest;

namespace {

// Adds to the simulated world what the ad tests share: a started SDK, access to the simulator
// behind the Services interface, and its event log flattened to strings.
class SimServicesTest : public SimWorldTest {
protected:
    // Starts the simulated SDK and runs until it reports started.
    void StartAds() {
        Services::Ads().InitializeSdk();
        Run(1.1);
        // A failed ASSERT here leaves only this helper; the calling test carries on and fails at
        // its own checks.
        ASSERT_TRUE(Services::Ads().IsInitialized());
    }
    // Looked up on every call and not stored, because some tests configure the services again for
    // each case.
    sim::SimAds& ads() { return *sim::CurrentAds(); }
    // Turns each logged ad event into "format:event", such as "rewarded:hidden", in log order.
    // Entries with no format are skipped, so the tests can compare whole sequences of ad events.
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

    // The loaded callback runs off the main thread, so its writes to calls and onMainThread are
    // made under this lock.
    std::mutex m;
    int calls = 0;
    bool onMainThread = true;
    // Stays at -1 until the posted work has run, which lets the test tell "not yet" from any real
    // clock value.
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
        // Reading the clock inside the posted work records when the main thread received the
        // answer, not when the service thread gave it.
        MainThread::Post([&] { handedOverAt = world.clock(); });
    };
    Services::Ads().SetRewardedCallbacks(cb);
    const double askedAt = world.clock();
    Services::Ads().LoadRewardedAd("0123456789abcdef");
    EXPECT_FALSE(Services::Ads().IsRewardedAdReady("0123456789abcdef"));

    // The load takes 1.0 s. After 0.9 s nothing may have arrived; the next 0.3 s brings the total
    // to 1.2 s, past the due time.
    Run(0.9);
    EXPECT_EQ(handedOverAt, -1) << "no answer before the load time";
    Run(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(onMainThread);
    // The first frame whose clock reaches the due time runs the handed-over work.
    EXPECT_GE(handedOverAt, askedAt + 1.0);
    // The hand-over may be late by less than one frame, since work falling due between two frames
    // waits for the next one. The 1e-9 absorbs rounding in the summed clock.
    EXPECT_LT(handedOverAt, askedAt + 1.0 + kFrame + 1e-9);
    EXPECT_TRUE(Services::Ads().IsRewardedAdReady("0123456789abcdef"));
    EXPECT_FALSE(Services::Ads().IsRewardedAdReady("ffffffffffffffff")) << "ready for the unit it loaded only";
}

// A button pressed in the input phase asks for work after the frame published its clock; that
// work belongs to the next frame's batch, and this frame's hand-over must not wait for it.
TEST_F(SimServicesTest, WorkAskedForInTheInputPhaseLandsNextFrameWithoutStallingThisOne) {
    Configure();
    Run(0.1);
    int frame = 0;
    int landedInFrame = -1;
    bool ask = false;
    // The step clears ask before scheduling, so the work is requested once, in frame 1, although
    // the step stays installed for the later frames.
    world.SetScriptSteps([&] {
        if (!ask) return;
        ask = false;
        // With no delay the work is due at once, yet this frame's clock is already out, so it has
        // to land in the next frame.
        sim::Scheduler::Instance().Schedule(0.0, {}, [&] { landedInFrame = frame; });
    });
    ask = true;
    // Real time, not the simulated clock: a hand-over that waited for work not yet due would block
    // the thread while the simulated clock stood still.
    const auto started = std::chrono::steady_clock::now();
    // The loop counts in the outer variable that the scheduled work reads. Asked for in frame 1,
    // the work must record 2.
    for (frame = 1; frame <= 3; ++frame) Frames(1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(Log::Contains("never arrived"));
    EXPECT_EQ(landedInFrame, 2);
}

TEST_F(SimServicesTest, LoadOutcomesFollowTheSettings) {
    // A count in fail_first fails that many loads and then lets the rest follow "load": 2 gives
    // fail, fail, ok, ok. With "load" set to fail as well, the loads after the count fail too.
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
                // An interstitial card closes after 3 s by default, so 3.2 s leaves it gone before
                // the next load.
                Run(3.2);
            }
            Services::Ads().LoadInterstitial("aaaaaaaaaaaaaaaa");
            // Each load must be answered within this time, so that every pass adds exactly one
            // result and the order matches the attempts.
            Run(0.6);
        }
        EXPECT_EQ(results, c.expected) << c.format.dump();
    }
}

TEST_F(SimServicesTest, CardsPauseTheAppExceptAppOpenAndRewardComesBeforeHidden) {
    // The third row closes a rewarded ad after 1.5 s, and its list lacks "rewarded:reward"; a full
    // run gives the reward just before "hidden".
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
        Run(0.6);
        // Marks where the load's own events end, so that only what the show produced is compared
        // below.
        size_t before = AdEvents().size();
        show();
        const double shownAt = world.clock();
        Run(0.05);
        EXPECT_EQ(world.applicationPaused(), c.pauses);
        ASSERT_TRUE(ads().CurrentCard().has_value());
        // The card has been up for about 0.05 s, so a 3 s interstitial should have 2.95 s left;
        // the tolerance covers frame steps.
        EXPECT_NEAR(ads().CurrentCard()->Countdown(world.clock()), c.closesAfter - 0.05, 0.02);
        // Runs to a moment counted from the show, so the 0.05 s already spent is not added twice:
        // a 5 s card is checked at 5.05 s.
        RunUntil(shownAt + c.closesAfter + 0.05);
        EXPECT_FALSE(world.applicationPaused());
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
    // The "show" setting plays no part in this first failure, because no ad was ever requested.
    // The second failure below comes after a load, which that setting leaves alone.
    Services::Ads().ShowInterstitial("cccccccccccccccc");  // nothing loaded
    Run(0.1);
    EXPECT_EQ(failures, 1);
    Services::Ads().LoadInterstitial("cccccccccccccccc");
    Run(0.6);
    Services::Ads().ShowInterstitial("cccccccccccccccc");
    Run(0.1);
    EXPECT_EQ(failures, 2);
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_FALSE(Services::Ads().IsInterstitialReady("cccccccccccccccc")) << "a failed show uses the ad up";
}

TEST_F(SimServicesTest, BadSettingsAreRefusedWithTheKeyNamedAndChangeNothing) {
    Configure();
    // Kept to compare addresses: a refused configuration must leave the same ad service object in
    // place.
    AdSdk* before = &Services::Ads();
    struct Case {
        nlohmann::json services, ads;
        // The expected start of the message. The check matches at position 0 only, so the path to
        // the bad key must come first, down to the index in a list: "later" is the second entry of
        // fetch, hence fetch[1].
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
        // Calls the configuring function directly, since the test needs its return value and its
        // error text.
        EXPECT_FALSE(sim::ConfigureServices(c.services, c.ads, dataDir, error)) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        EXPECT_EQ(&Services::Ads(), before);
    }
}

TEST_F(SimServicesTest, AnalyticsFilesHoldTheSameLinesAsMemoryInOneSequence) {
    Configure();
    Run(0.1);
    // One string, one double and one int, so that the checks below can tell whether each field
    // keeps its type.
    Services::Analytics1().LogEvent("ad_impression", {{"ad_platform", "AppLovin"}, {"value", 0.5}, {"Level", 3}});
    Services::Analytics3().CustomEvent("Splash_Screen", "Viewed");
    Services::Analytics2().AddDesignEvent("Daily_Prize: Claimed: Prize");
    Services::Analytics2().AddAdEvent(AdAction::Clicked, AdType::OfferWall, "MaxAd", "unit");
    Services::Analytics3().ProgressionEvent(ProgressionStatus::Failed, "Level", "7");
    Services::Analytics1().SetAnalyticsCollectionEnabled(false);
    Services::Analytics1().LogEvent("Level_End", {"Level", 7});  // collection off: dropped

    // Keyed by sequence number, which merges the three files back into one ordered list. A number
    // used twice would overwrite an entry and show up as a size mismatch.
    std::map<int64_t, nlohmann::json> fromFiles;
    for (const char* service : {"first", "second", "third"}) {
        // The services are still running here, so the lines must have reached their files without
        // a shutdown.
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
    // Six calls were made and the last came with collection off, which leaves five. A wrong count
    // stops the test, because the checks below index into the list.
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
    // Entries follow call order across the services, so index 3 is the AddAdEvent call; its enum
    // values are written out as names.
    EXPECT_EQ(memory[3]["fields"][0]["value"], "Clicked");
    EXPECT_EQ(memory[3]["fields"][1]["value"], "OfferWall");
    EXPECT_EQ(memory[4]["kind"], "progression");
    EXPECT_EQ(memory[4]["fields"][0]["value"], "Failed");
}

TEST_F(SimServicesTest, TheCardShowsItsCountdownAndItsCloseButtonEndsARewardedAdWithoutReward) {
    Configure();
    StartAds();
    const std::string unit = "dddddddddddddddd";
    Services::Ads().LoadRewardedAd(unit);
    Run(0.6);
    Services::Ads().ShowRewardedAd(unit);
    Run(0.05);
    GameObject* label = UiDriver::Find(world, "AdCard/Countdown");
    ASSERT_NE(label, nullptr);
    // The card closes after 5 s and has been up for 0.05 s. The 4.95 s left reads "5", so the
    // label rounds up; one second later 3.95 s reads "4".
    EXPECT_EQ(label->GetComponent<Text>()->text, "5");
    Run(1.0);
    EXPECT_EQ(label->GetComponent<Text>()->text, "4") << "the countdown runs on while the app is paused";
    // Pressed about 1 s into a 5 s ad, well before the reward would be due, so the card must end
    // with "hidden" and no reward.
    EXPECT_EQ(UiDriver::Click(world, "AdCard/Close"), UiClickResult::Clicked);
    Run(0.05);
    EXPECT_FALSE(world.applicationPaused());
    EXPECT_EQ(UiDriver::Find(world, "AdCard"), nullptr);
    auto events = AdEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded:reward"), 0);
    EXPECT_EQ(events.back(), "rewarded:hidden");
}
