// `frostaloo sim --replay` on recordings written by hand: the turns' input steers as the window's
// would, every callback waits for the turn the recording gives it, and a malformed recording is
// refused naming the turn. (A recording of a real play session is the display suite's.)
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kExe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";

struct Replay {
    int status = -1;
    std::string err;
    json dump;
};

class ReplayCommandTest : public ::testing::Test {
protected:
    Replay Run(const json& recording) {
        const std::string rec = tmp.File("rec.json"), dump = tmp.File("dump.json"), err = tmp.File("err.txt");
        std::ofstream(rec) << recording.dump();
        fs::remove(dump);
        const int raw =
            std::system((kExe.string() + " sim --replay " + rec + " --dump " + dump + " 2> " + err).c_str());
        Replay r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream e(err);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        if (std::ifstream d(dump); d) r.dump = json::parse(d, nullptr, false);
        return r;
    }

    // `seconds` of 1/60 s frames on the shipped levels, as this build would record them.
    json Recording(double seconds) {
        json turns = json::array();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) turns.push_back({{"dt", 1.0f / 60.0f}});
        json r = {{"frostaloo_recording", 1},
                  {"version", Version()},
                  {"seed", 1},
                  {"screen", {540, 960}},
                  {"memory_mb", 4096},
                  {"levels", ""},
                  {"levels_hash", "unknown"},
                  {"script", {{"saved", {{"Level", 4}}}}},
                  {"services", nullptr},
                  {"ads", nullptr},
                  {"saved", json::array()},
                  {"turns", turns}};
        // The refusal of a wrong level hash names this build's.
        const Replay probe = Run(r);
        const std::string key = ", now ";
        const size_t at = probe.err.find(key);
        EXPECT_NE(at, std::string::npos) << probe.err;
        if (at != std::string::npos) r["levels_hash"] = probe.err.substr(at + key.size(), 16);
        return r;
    }
    static std::string Version() {
        std::string out;
        if (FILE* p = popen((kExe.string() + " --version").c_str(), "r")) {
            char buf[128] = {};
            if (fgets(buf, sizeof buf, p)) out = buf;
            pclose(p);
        }
        out = out.substr(out.find(' ') + 1);  // "frostaloo 0.1.0"
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }

    fl::testing::TempDir tmp{"frostaloo-replaytest"};
};

TEST_F(ReplayCommandTest, TheRecordedPointerInputStartsAndSteersTheRun) {
    json rec = Recording(5);
    // A finger down in the lower third at 3.1 s, 120 pixels to the right over six frames, up.
    json& turns = rec["turns"];
    turns[186]["input"] = json::array({{{"press", {270, 700}}}});
    for (int k = 1; k <= 6; ++k) turns[186 + k]["input"] = json::array({{{"move", {270 + 20 * k, 700}}}});
    turns[193]["input"] = json::array({{{"release", {390, 700}}}});
    const Replay moved = Run(rec);
    ASSERT_EQ(moved.status, 0) << moved.err;
    for (int k = 186; k <= 193; ++k) turns[k].erase("input");
    const Replay still = Run(rec);
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_GT(moved.dump["head"]["position"][0].get<double>(), 0.5);
    EXPECT_GT(moved.dump["head"]["position"][2].get<double>(), 10.0) << "the first drag starts the run";
    EXPECT_EQ(still.dump["head"]["position"][2].get<double>(), 0.0);
}

TEST_F(ReplayCommandTest, ACallbackWaitsForTheTurnTheRecordingHandsItOverIn) {
    // The dependency check answers at 0.5 s; the recording hands nothing over before turn 90.
    json rec = Recording(1);
    Replay held = Run(rec);
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(held.dump["Data"]["firebaseLoaded"], false);

    // The answer is two callbacks (the service's report and the game's hand-over of it); given
    // to turn 90, a second late, both run there and the run agrees with its recording.
    rec = Recording(2);
    rec["turns"][90]["handed_over"] = 2;
    const Replay late = Run(rec);
    EXPECT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(late.dump["Data"]["firebaseLoaded"], true);
}

TEST_F(ReplayCommandTest, ATurnThatCannotHandOverWhatWasRecordedIsADivergence) {
    json rec = Recording(1);
    rec["turns"][2]["handed_over"] = 3;
    const Replay r = Run(rec);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the replay left the recording"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("turn 2 (clock 0.033 s): handed over 0 service callbacks, the recording 3"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.dump.is_object()) << "the dump is still written";
}

TEST_F(ReplayCommandTest, ASessionOnThePhonesClockGetsBackWhatItReadInTheTurnItReadIt) {
    // Recorded on the system clock with no reading: the daily calendar's start asks for one.
    json rec = Recording(3);
    rec["device_clock"] = "system";
    const Replay missing = Run(rec);
    EXPECT_EQ(missing.status, 1);
    const std::string key = "read the device clock 1 times, the recording 0";
    const size_t at = missing.err.find(key);
    ASSERT_NE(at, std::string::npos) << missing.err;
    // "turn N (clock ...): read the device clock ..." names the turn that read it.
    const size_t turnAt = missing.err.rfind("turn ", at);
    const int turn = std::stoi(missing.err.substr(turnAt + 5));

    rec["turns"][turn]["clock_reads"] = json::array({"2030-05-05T10:00:00.0000000+02:00"});
    const Replay given = Run(rec);
    EXPECT_EQ(given.status, 0) << given.err;
    ASSERT_TRUE(given.dump["dailyReward"].is_object()) << given.dump["dailyReward"];
    // The calendar starts from the reading and runs on with the game from there.
    EXPECT_EQ(given.dump["dailyReward"]["now"].get<std::string>().rfind("2030-05-05T10:00:", 0), 0u)
        << given.dump["dailyReward"];
}

TEST_F(ReplayCommandTest, AMalformedRecordingIsRefusedNamingTheTurn) {
    const json good = Recording(1);
    struct Case {
        const char* says;
        json change;
    } cases[] = {
        {"turns[1].input[0]: unknown input \"tap\"", {{"/turns/1/input", json::array({{{"tap", {1, 2}}}})}}},
        {"turns[3].dt: expected a number", {{"/turns/3/dt", "fast"}}},
        {"turns[4].kind: \"sleeping\" is not frame, paused or asleep", {{"/turns/4/kind", "sleeping"}}},
        {"saved[0]: expected one of int, float, text", {{"/saved", json::array({{{"key", "Level"}, {"int", "x"}}})}}},
        {"turns[2].clock_reads[0]: expected a time such as", {{"/turns/2/clock_reads", json::array({"today"})}}},
        {"not a recording", {{"/frostaloo_recording", nullptr}}},
    };
    for (const Case& c : cases) {
        json bad = good;
        for (auto it = c.change.begin(); it != c.change.end(); ++it) {
            if (it->is_null() && it.key() == "/frostaloo_recording") {
                bad.erase("frostaloo_recording");
                continue;
            }
            bad[json::json_pointer(it.key())] = *it;
        }
        const Replay r = Run(bad);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(tmp.File("rec.json") + ": " + c.says), std::string::npos) << r.err;
        EXPECT_FALSE(r.dump.is_object()) << c.says << ": nothing ran";
    }
}

TEST_F(ReplayCommandTest, AReplayOfAnotherVersionFormatOrLevelSetIsRefused) {
    const json good = Recording(1);
    const std::string plain = (fs::path(FROSTALOO_FIXTURE_DIR) / "plain-levels").string();
    struct Case {
        const char* field;
        json value;
        std::string says;
    } cases[] = {
        {"version", "0.0.1-old",
         "version: recorded by frostaloo 0.0.1-old, this is frostaloo " + Version() +
             "; a replay on another version of the game would not play the same"},
        {"frostaloo_recording", 2, "frostaloo_recording: format 2 is not this game's format 1"},
        {"levels", plain, "levels_hash: the level files in " + plain + " are not the ones recorded"},
    };
    for (const Case& c : cases) {
        json bad = good;
        bad[c.field] = c.value;
        const Replay r = Run(bad);
        EXPECT_EQ(r.status, 2) << c.field;
        EXPECT_NE(r.err.find(tmp.File("rec.json") + ": " + c.says), std::string::npos) << r.err;
        EXPECT_FALSE(r.dump.is_object()) << c.field << ": nothing ran";
    }
}

}  // namespace
