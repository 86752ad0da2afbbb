// `frostaloo sim` as a user runs it: the real executable, a script file, the dump it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct SimRun {
    int status = -1;
    std::string err;
    json dump;
};

class SimCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        ASSERT_TRUE(fs::exists(exe)) << exe << " is not built (build the frostaloo target first)";
    }

    SimRun Sim(double seconds, const std::string& script, const std::string& extra = "") {
        std::string scriptPath = (dir / "script.json").string();
        std::ofstream(scriptPath) << script;
        std::string dumpPath = (dir / "dump.json").string();
        fs::remove(dumpPath);
        std::string errPath = (dir / "stderr.txt").string();
        std::string cmd = exe.string() + " sim --seconds " + std::to_string(seconds) + " --script " + scriptPath +
                          " --dump " + dumpPath + " " + extra + " 2>" + errPath;
        SimRun r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream e(errPath);
        std::stringstream ss;
        ss << e.rdbuf();
        r.err = ss.str();
        if (std::ifstream d(dumpPath); d) r.dump = json::parse(d, nullptr, false);
        return r;
    }
    static std::string LoadingLabel(const json& dump) {
        for (const json& n : dump["ui"])
            if (n["path"] == "Canvas/LoadingText") return n["texts"][0];
        return "";
    }

    fs::path exe;
    fl::testing::TempDir tmp{"frostaloo-simtest"};
    fs::path dir = tmp.path;
};

TEST_F(SimCommandTest, AfterOneSecondTheBootSceneShowsTheBarNearHalf) {
    SimRun r = Sim(1.0, "{}");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& d = r.dump;
    for (const char* section : {"time", "clock", "scene", "GameConstants", "Data", "saved", "log", "sounds",
                                "haptics", "analytics", "ads", "ui"})
        EXPECT_TRUE(d.contains(section)) << section;
    EXPECT_EQ(d["scene"], 0);
    EXPECT_NEAR(d["clock"].get<double>(), 1.0, 1e-6);
    std::string label = LoadingLabel(d);
    EXPECT_TRUE(label == "49%" || label == "50%") << label;
    EXPECT_EQ(d["GameConstants"]["canShowAd"], false);
    EXPECT_EQ(d["GameConstants"]["centerOffset"], 3);
    EXPECT_EQ(d["GameConstants"]["shieldTime"], 10.0);
}

TEST_F(SimCommandTest, AfterFourSecondsTheGameplaySceneRunsOnTheConstantsOfTheHandOver) {
    std::string data = (dir / "data").string();
    SimRun r = Sim(4.0, R"({"saved": {"Level": 3, "Coins": 500, "Render": 0.5},
                         "services": {"remote": {"LevelPerAd": 2}}})",
                "--data-dir " + data);
    ASSERT_EQ(r.status, 0) << r.err;
    const json& d = r.dump;
    EXPECT_EQ(d["scene"], 1);
    EXPECT_EQ(d["GameConstants"]["canShowAd"], true);
    EXPECT_EQ(d["GameConstants"]["LevelPerAd"], 2);
    EXPECT_EQ(d["saved"]["LevelPerAd"], 2);  // the remote value, copied before the hand-over
    EXPECT_EQ(d["Data"]["firebaseLoaded"], true);
    EXPECT_EQ(d["saved"]["Render"], 0.5);
    EXPECT_EQ(d["saved"]["Level"], 3);
    EXPECT_TRUE(fs::exists(data));  // the store is in the folder asked for

    // The same folder again: the store kept what the first run wrote.
    SimRun again = Sim(0.1, "{}", "--data-dir " + data);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.dump["saved"]["Coins"], 500);
}

TEST_F(SimCommandTest, TheSameScriptAndSeedGiveTheSameDump) {
    const char* script = R"({"steps": [{"at": 0.5, "pause": true}, {"at": 1.5, "pause": false}]})";
    SimRun a = Sim(3.0, script, "--seed 7");
    SimRun b = Sim(3.0, script, "--seed 7");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.dump, b.dump);
    // One second of it was paused: the sim's clock ran on, game time stood still.
    EXPECT_NEAR(a.dump["clock"].get<double>(), 3.0, 1e-6);
    EXPECT_NEAR(a.dump["time"].get<double>(), 2.0, 0.02);
}

TEST_F(SimCommandTest, ScriptErrorsNameTheStepOrKey) {
    struct Case {
        const char* script;
        const char* named;
    };
    const Case cases[] = {
        {R"({"steps": [{"at": 1, "pause": true}, {"at": 2, "jump": true}]})", "steps[1] (at 2 s): unknown key \"jump\""},
        {R"({"steps": [{"at": 1, "back": "yes"}]})", "steps[0] (at 1 s).back: must be true or false"},
        {R"({"steps": [{"pause": true}]})", "steps[0]: has no \"at\""},
        {R"({"steps": [{"at": -1, "pause": true}]})", "steps[0].at"},
        {R"({"steps": [{"at": 1, "drag": 1, "click": "Canvas/X"}]})", "steps[0] (at 1 s): has two actions"},
        {R"({"steps": [{"at": 1, "click": "Canvas/X", "over": 1}]})", "\"over\" belongs to a drag"},
        {R"({"steps": [{"at": 1, "drag": 1, "from": [1]}]})", "steps[0] (at 1 s).from"},
        {R"({"saved": {"Render": "half"}})", "saved.\"Render\": must be a number"},
        {R"({"saved": {"Level": 2.5}})", "saved.\"Level\": must be a 32-bit integer"},
        {R"({"saved": {"level": 2}})", "saved.\"level\": not a saved key"},
        {R"({"sav": {}})", "unknown key \"sav\""},
        {R"({"steps": [)", "does not parse"},
        {R"({"ads": {"rewarded": {"load": 3}}})", "ads.rewarded.load"},
        {R"({"steps": [{"at": 1, "snapshot": ""}]})", "steps[0] (at 1 s).snapshot: must be a name"},
        {R"({"clock": {"start": "2027-02-30T09:00:00.0000000+00:00"}})", "clock.start: must be a time"},
        {R"({"clock": {"begin": "2027-01-04T09:00:00.0000000+00:00"}})", "clock: unknown key \"begin\""},
        {R"({"steps": [{"at": 1, "clock": "tomorrow"}]})", "steps[0] (at 1 s).clock: \"tomorrow\" is not a time"},
        {R"({"steps": [{"at": 1, "clock": true}]})", "steps[0] (at 1 s).clock: must be a number of hours"},
    };
    for (const Case& c : cases) {
        SimRun r = Sim(1.0, c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.script << "\n" << r.err;
        EXPECT_TRUE(r.dump.is_null()) << "a refused script runs nothing";
    }
}

TEST_F(SimCommandTest, AClickOnAPathThatNamesNothingStopsTheRun) {
    SimRun r = Sim(3.0, R"({"steps": [{"at": 0.5, "click": "Canvas/NoSuchPanel/Button"}]})");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("steps[0] (at 0.5 s): click \"Canvas/NoSuchPanel/Button\""), std::string::npos) << r.err;
    ASSERT_FALSE(r.dump.is_null());  // the dump still shows where it stopped
    EXPECT_LT(r.dump["clock"].get<double>(), 0.6);
}

// Level 1 from boot to its win screen: the chain feeds both stations, reaches the end line and
// flies to the cake; a snapshot step records the ending while it runs.
TEST_F(SimCommandTest, LevelOnePlayedToItsEndCompletesThroughTheCakeEnding) {
    // The plain level set: its level 1 is donuts alone, so the timing does not follow the shipped
    // levels' gates and hazards.
    SimRun r = Sim(18.0, R"({"steps": [{"at": 3.0, "drag": 0.5}, {"at": 14.0, "snapshot": "eating"}]})",
                   "--levels " + std::string(FROSTALOO_FIXTURE_DIR) + "/plain-levels");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& during = r.dump["snapshots"]["eating"];
    ASSERT_TRUE(during.is_object());
    EXPECT_EQ(during["ending"]["running"], "Level_Complete_Init");
    EXPECT_EQ(during["ending"]["mouth"], "TestCube");
    EXPECT_GT(during["ending"]["blocks"].size(), 0u);
    EXPECT_FALSE(during["GameConstants"]["IsPlayerMoving"].get<bool>()) << "the run stops as the cake ending starts";
    const json& finish = r.dump["finish"];
    EXPECT_TRUE(finish["finishlineCrossed"].get<bool>());
    EXPECT_EQ(finish["endLine"], "Untagged");
    for (const json& st : finish["stations"]) EXPECT_EQ(st["tag"], "Untagged") << st["name"];
    EXPECT_EQ(finish["xCount"], 5) << "two donuts at each station";
    EXPECT_EQ(r.dump["saved"]["Level"], 2);
    bool win = false;
    for (const json& n : r.dump["ui"]) win = win || n["path"] == "Canvas/ui_winMultiplier";
    EXPECT_TRUE(win);
    int successes = 0;
    for (const json& h : r.dump["haptics"]) successes += h["kind"] == "Success" ? 1 : 0;
    EXPECT_EQ(successes, 1) << "CompleteLevel runs once";
}

// Labels and buttons of the daily panel shown in one dump or snapshot, by object name.
std::map<std::string, json> DailyPanel(const json& dump) {
    std::map<std::string, json> out;
    const std::string prefix = "Canvas/DailyReward/ui_dailyRewardPanel/";
    for (const json& n : dump["ui"]) {
        const std::string path = n["path"];
        if (path.rfind(prefix, 0) == 0) out[path.substr(path.rfind('/') + 1)] = n.value("texts", json::array());
    }
    return out;
}

// A week of daily rewards in one run: a first claim, a day later after a pause, a 49-hour gap,
// then get now (rewarded ad) and a doubled claim. The prizes are 100, 200, ... (entry d - 1).
TEST_F(SimCommandTest, DailyRewardPaysOnceADayAndStartsAgainAfterAGap) {
    std::ifstream in(std::string(FROSTALOO_ASSET_DIR) + "/../tests/app/daily_reward_week.json");
    ASSERT_TRUE(in) << "tests/app/daily_reward_week.json";
    std::stringstream script;
    script << in.rdbuf();
    SimRun r = Sim(53.0, script.str());
    ASSERT_EQ(r.status, 0) << r.err;
    const json& snaps = r.dump["snapshots"];

    // Fresh start: ready; the box opens and the claim buttons come 1.1 s after the panel.
    EXPECT_TRUE(snaps["opening"]["dailyReward"]["readyToClaim"].get<bool>());
    EXPECT_EQ(DailyPanel(snaps["opening"]).count("Claim"), 0u) << "1.0 s after DAILY";
    auto open = DailyPanel(snaps["open"]);
    EXPECT_EQ(open.count("Claim"), 1u);
    EXPECT_EQ(open.count("DoubleClaim"), 1u);
    EXPECT_EQ(open["Amount"][0], "100");

    // The claim paid rewards[0] and was recorded; reopened, the countdown and get now.
    const json& countdown = snaps["countdown"];
    EXPECT_EQ(countdown["saved"]["Coins"], 200);
    EXPECT_EQ(countdown["saved"]["LastReward"], 1);
    EXPECT_EQ(countdown["saved"]["RewardDay"], 1);
    EXPECT_EQ(countdown["saved"]["LastRewardTime"], "2027-01-04T09:00:05.3333334+00:00");
    auto waiting = DailyPanel(countdown);
    EXPECT_EQ(waiting["textTimeDue"][0], "Come back in 23:59:55 for your next reward");
    EXPECT_EQ(waiting.count("GetNow"), 1u);
    EXPECT_EQ(waiting.count("Claim"), 0u);

    // +24 h while paused, seen at the resume: day 2 pays rewards[1].
    EXPECT_EQ(snaps["day2"]["saved"]["Coins"], 400);
    EXPECT_EQ(snaps["day2"]["saved"]["LastReward"], 2);
    // A 49-hour gap: the streak starts again, rewards[0] as day 1.
    EXPECT_EQ(snaps["gap"]["saved"]["Coins"], 500);
    EXPECT_EQ(snaps["gap"]["saved"]["LastReward"], 1);
    EXPECT_EQ(snaps["gap"]["saved"]["RewardDay"], 1);

    // Get now: a day on the offset, the box opens a second after the ad, then double pays twice.
    EXPECT_EQ(snaps["getnow"]["dailyReward"]["debugTime"], 24.0);
    EXPECT_EQ(DailyPanel(snaps["getnow"])["Amount"][0], "200");
    const json& doubled = snaps["double"]["saved"];
    EXPECT_EQ(doubled["Coins"], 900);
    EXPECT_EQ(doubled["DebugTime"], 24);
    std::vector<std::string> claims;
    for (const json& e : r.dump["analytics"])
        if (e["service"] == "first" && e["name"] == "Daily_Prize") claims.push_back(e["fields"][0]["value"]);
    EXPECT_EQ(claims, (std::vector<std::string>{"Prize", "Prize", "Prize", "Double_Prize", "Prize"}));
}

// After the eighth (last) prize, skipping the wait with get now starts the list again.
TEST_F(SimCommandTest, GetNowAfterTheEighthClaimReadsNoPrizePastTheList) {
    SimRun r = Sim(14.0, R"({"saved": {"LastReward": 8, "RewardDay": 8,
                                        "LastRewardTime": "2027-01-04T08:00:00.0000000+00:00"},
                             "steps": [{"at": 3.5, "click": "Canvas/GameplayUI/button_dailyReward"},
                                       {"at": 4.0, "click": "Canvas/DailyReward/ui_dailyRewardPanel/GetNow"},
                                       {"at": 13.5, "snapshot": "opened"}]})");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& opened = r.dump["snapshots"]["opened"];
    EXPECT_EQ(opened["dailyReward"]["debugTime"], 24.0);
    EXPECT_EQ(opened["dailyReward"]["lastReward"], 0) << "the day after the list starts it again";
    auto panel = DailyPanel(opened);
    EXPECT_EQ(panel["Amount"][0], "100");
    EXPECT_EQ(panel.count("Claim"), 1u);
    for (const json& l : r.dump["log"])
        if (l["level"] == "error") EXPECT_EQ(l["text"].get<std::string>().find("daily"), std::string::npos) << l["text"];
}

// The prize is paid at the claim, with the claim: a phone dying while the coins fly keeps both.
TEST_F(SimCommandTest, AKillDuringTheCoinFlightKeepsThePrizeAndItsClaim) {
    const std::string data = (dir / "data").string();
    const char* claim = R"({"steps": [{"at": 4.0, "click": "Canvas/GameplayUI/button_dailyReward"},
                                       {"at": 5.3, "click": "Canvas/DailyReward/ui_dailyRewardPanel/Claim"}]})";
    // Killed 1.2 s into the flight: the coins are still on their way to the counter.
    SimRun killed = Sim(20.0, claim, "--data-dir " + data + " --kill-at 6.5");
    EXPECT_EQ(killed.status, 128 + SIGKILL) << "the shell reports the run died by SIGKILL";
    EXPECT_TRUE(killed.dump.is_null());

    SimRun again = Sim(4.0, R"({"clock": {"start": "2027-01-04T09:10:00.0000000+00:00"}})", "--data-dir " + data);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.dump["saved"]["Coins"], 200);
    EXPECT_EQ(again.dump["saved"]["LastReward"], 1);
    EXPECT_EQ(again.dump["dailyReward"]["availableReward"], 0);
    EXPECT_FALSE(again.dump["dailyReward"]["readyToClaim"].get<bool>());
}

// Five donuts in a line, then a cherry, a lower juice, a shape gate, two creams around a plate;
// the gates with no guard of their own would pay twice for a donut whose spin or pop of scale
// swept it back into the gate. The dump is read once the whole chain is past the last gate.
TEST_F(SimCommandTest, GatesDecorateEveryChainDonutOnceAndPayIntoTheLevelsCash) {
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "levels" / "01-gates.json") << R"({"floor": {"length": 250}, "objects": [
        {"template": "Dounut_Round", "position": [0, 0.45, 15]}, {"template": "Dounut_Round", "position": [0, 0.45, 20]},
        {"template": "Dounut_Round", "position": [0, 0.45, 25]}, {"template": "Dounut_Round", "position": [0, 0.45, 30]},
        {"template": "ToppingGate", "position": [0, 0, 45], "components": {"TriggerToppings": {"childIndex": 5}}},
        {"template": "JuiceGate", "position": [0, 0, 55]},
        {"template": "ShapeGate", "position": [0, 0, 65], "components": {"TriggerShapeChange": {"shapeIndex": 4}}},
        {"template": "CreamGate", "position": [0, 0, 75], "components": {"TriggerCream": {"creamIndex": 3}}},
        {"template": "PlateGate", "position": [0, 0, 85]}, {"template": "CreamGate", "position": [0, 0, 95]},
        {"template": "Finish", "position": [0, 0, 210]}, {"template": "CakeGoal", "position": [0, 0, 240]}]})";
    SimRun r = Sim(9.1, R"({"saved": {"Shape": 2}, "steps": [{"at": 3.0, "drag": 0.2}]})",
                   "--levels " + (dir / "levels").string());
    ASSERT_EQ(r.status, 0) << r.err;
    const json& chain = r.dump["BodyParts"];
    ASSERT_EQ(chain.size(), 5u) << "the starting donut and the four on the track";
    ASSERT_GT(r.dump["head"]["position"][2].get<double>(), 96.0) << "the whole chain lies ahead of the head";
    for (const json& d : chain) {
        SCOPED_TRACE(d.dump());
        EXPECT_EQ(d["name"], "Dounut_Heart(Clone)") << "the saved shape, through the gate";
        EXPECT_EQ(d["tag"], "Untagged");
        EXPECT_TRUE(d["is_attached"].get<bool>());
        EXPECT_FALSE(d["once_gate"].get<bool>());
        EXPECT_TRUE(d["DonutLayer"]["hasCherry"].get<bool>());
        EXPECT_TRUE(d["DonutLayer"]["hasBottomJuice"].get<bool>());
        EXPECT_TRUE(d["DonutLayer"]["hasStrawberryCream"].get<bool>());
        EXPECT_TRUE(d["DonutLayer"]["hasPlate"].get<bool>());
        // The copy counts afresh: 1, then 4 shown children when made, then those, both juice layers
        // and the cherry when dressed; then the creams 2 each and the plate 1.
        EXPECT_EQ(d["m_price"], 1 + 4 + 7 + 2 + 1 + 2);
    }
    // Each donut joined worth 9 and paid 2 (cherry) + 1 (juice) + 1 (shape) + 2 + 2 (creams) + 1 (plate).
    EXPECT_EQ(r.dump["m_cash"], 1 + 5 * (9 + 9));
}

TEST_F(SimCommandTest, TheGeneratePreviewBuildsARecordOfTheLevelDataFile) {
    SimRun r = Sim(0.2, R"({"generate": 4})");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["scene"], 4);
    EXPECT_EQ(r.dump["GameConstants"]["level"].size(), 12u);
    for (const json& l : r.dump["log"]) EXPECT_NE(l["level"], "error") << l["text"];
}

}  // namespace
