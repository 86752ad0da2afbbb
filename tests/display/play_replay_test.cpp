// A play session recorded in a real window under Xvfb and replayed headless: a real pointer drag
// (xdotool), the script's drags and clicks, the daily reward claimed on the phone's own clock,
// the magnet's rewarded ad shown and its reward handed over from the service thread, a pause and
// resume. The replay's dump must agree with the one
// play wrote in every game section. (Refused recordings are tests/app/replay_command_test.cpp's.)
#include <gtest/gtest.h>
#include <sys/wait.h>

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
const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

int Shell(const std::string& cmd) {
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

json Read(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in, nullptr, false);
}

std::string Text(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines the play window's device writes and the headless replay has no device for: the haptic
// pulses play feels and names (both dumps hold them in "haptics"), the window's v-sync, the sound
// device, and the screenshot that ends the session.
bool DeviceLine(const json& line) {
    const std::string t = line["text"];
    for (const char* p : {"haptic: ", "v-sync ", "audio: ", "screenshot written: "})
        if (t.rfind(p, 0) == 0) return true;
    return false;
}

json GameLog(const json& log) {
    json out = json::array();
    for (const json& l : log)
        if (!DeviceLine(l)) out.push_back(l);
    return out;
}

class PlayReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Shell("command -v Xvfb >/dev/null 2>&1") != 0) {
            skip = "Xvfb is not installed";
            return;
        }
        if (Shell("command -v xdotool >/dev/null 2>&1") != 0) {
            skip = "xdotool is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        const fs::path d = dir->path;
        // Level 4. At the start screen: the settings panel (haptics switched off), the daily
        // reward claimed (a read of the phone's own clock, saved with the claim). Then the run
        // starts at the first drag; the magnet at z 88 asks for a rewarded ad, whose card pauses
        // the app for its five seconds and grants the reward as it closes; then a pause.
        std::ofstream(d / "script.json") << R"({"saved": {"Level": 4}, "steps": [
            {"at": 2.2, "click": "Canvas/GameplayUI/ui_settingButton"},
            {"at": 2.4, "click": "Canvas/ui_SettingPanel/hapticImage"},
            {"at": 2.6, "click": "Canvas/ui_SettingPanel/Close"},
            {"at": 2.8, "click": "Canvas/GameplayUI/button_dailyReward"},
            {"at": 4.5, "click": "Canvas/DailyReward/ui_dailyRewardPanel/Claim"},
            {"at": 6.0, "click": "Canvas/DailyReward/ui_dailyRewardPanel/CloseWindow"},
            {"at": 6.5, "drag": 0.01, "over": 0.1},
            {"at": 7.5, "drag": 1.0, "over": 0.3},
            {"at": 8.1, "drag": -1.0, "over": 0.3},
            {"at": 17.0, "pause": true},
            {"at": 17.5, "pause": false}]})";
        // A real finger drag to the right in the window once the magnet has been met (the game's
        // clock never runs ahead of the wall's, so whenever the X server delivers it, it lands on
        // the ad card or on the track after it). The window may be opened again on a plainer
        // visual at start-up: the last one is the game's.
        std::ofstream(d / "session.sh")
            << "cd " << d << "\n"
            << kExe
            << " play --script script.json --record rec.json --dump play.json --screenshot shot.png "
               "--screenshot-at 17 --data-dir data > play.log 2>&1 &\n"
            << "P=$!\n"
            << "sleep 18\n"
            << "W=$(timeout 20 xdotool search --sync --onlyvisible --name '^Frostaloo$' | tail -1)\n"
            << "xdotool mousemove --window \"$W\" 270 700 mousedown 1\n"
            << "for x in 285 300 315 330 345 360; do sleep 0.03; xdotool mousemove --window \"$W\" $x 700; done\n"
            << "xdotool mouseup 1\n"
            << "wait $P\n";
        playStatus = Shell("timeout 120 " + (kSource / "scripts/on-private-x.sh").string() + " sh " +
                           (d / "session.sh").string());
        replayStatus = Shell(kExe.string() + " sim --replay " + (d / "rec.json").string() + " --dump " +
                             (d / "sim.json").string() + " 2> " + (d / "replay.err").string());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_EQ(playStatus, 0) << Text(fs::path(dir->path) / "play.log");
    }

    static inline fl::testing::TempDir* dir = new fl::testing::TempDir("frostaloo-replay");
    static inline std::string skip;
    static inline int playStatus = -1, replayStatus = -1;
};

// One case for the whole claim: a session takes some twenty seconds of real time.
TEST_F(PlayReplayTest, ARecordedSessionReplaysToTheSameDumpInEveryGameSection) {
    const json rec = Read(fs::path(dir->path) / "rec.json");
    ASSERT_TRUE(rec.is_object());
    int presses = 0, moves = 0, releases = 0, paused = 0, handed = 0, reads = 0;
    for (const json& t : rec["turns"]) {
        for (const json& e : t.value("input", json::array())) {
            presses += e.contains("press"), moves += e.contains("move"), releases += e.contains("release");
        }
        paused += t.value("kind", "frame") == "paused";
        handed += t.value("handed_over", 0);
        reads += static_cast<int>(t.value("clock_reads", json::array()).size());
    }
    EXPECT_EQ(presses, 1);
    EXPECT_GE(moves, 3);
    EXPECT_EQ(releases, 1);
    // The ad card's five seconds and the script's half-second pause.
    EXPECT_GE(paused, 40);
    EXPECT_GT(handed, 5);
    EXPECT_EQ(rec["screen"], json::array({540, 960}));
    // The daily reward read the phone's clock at its start and at the claim.
    EXPECT_EQ(rec["device_clock"], "system");
    EXPECT_GE(reads, 2);

    const json play = Read(fs::path(dir->path) / "play.json");
    ASSERT_TRUE(play.is_object());
    ASSERT_FALSE(play["ads"]["rewarded"]["shows"].empty()) << play["ads"].dump();
    EXPECT_EQ(play["ads"]["rewarded"]["shows"][0]["result"], "shown");
    bool rewarded = false, clicked = false;
    for (const json& l : play["log"]) {
        rewarded = rewarded || l["text"] == "Rewarded user: 1 Reward";
        clicked = clicked || l["text"] == "UI click 'Canvas/DailyReward/ui_dailyRewardPanel/Claim': clicked";
    }
    EXPECT_TRUE(rewarded) << "the reward callback was never handed over";
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(play["saved"].contains("LastRewardTime")) << "the claim saves the clock's time";
    EXPECT_EQ(play["saved"]["Haptic"], 0);

    ASSERT_EQ(replayStatus, 0) << Text(fs::path(dir->path) / "replay.err");
    const json sim = Read(fs::path(dir->path) / "sim.json");
    ASSERT_TRUE(sim.is_object());
    EXPECT_GT(play["time"].get<double>(), 16.9);
    for (auto it = play.begin(); it != play.end(); ++it) {
        ASSERT_TRUE(sim.contains(it.key())) << it.key();
        if (it.key() == "log")
            EXPECT_EQ(GameLog(*it), GameLog(sim["log"]));
        else
            EXPECT_EQ(*it, sim[it.key()]) << "section " << it.key();
    }
    EXPECT_EQ(play.size(), sim.size());
}

}  // namespace
