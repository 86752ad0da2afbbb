// A play session recorded in a real window under Xvfb and replayed headless: a real pointer drag
// (xdotool), the script's drags and click, the magnet's rewarded ad shown and its reward handed
// over from the service thread, a pause and resume. The replay's dump must agree with the one
// play wrote in every game section.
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
    // One session for the suite: it takes some twenty seconds of real time.
    static void SetUpTestSuite() {
        if (Shell("command -v xvfb-run >/dev/null 2>&1") != 0) {
            skip = "xvfb-run is not installed";
            return;
        }
        if (Shell("command -v xdotool >/dev/null 2>&1") != 0) {
            skip = "xdotool is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        const fs::path d = dir->path;
        // Level 4: the run starts at the first drag, the magnet at z 88 asks for a rewarded ad,
        // whose card pauses the app for its five seconds and grants the reward as it closes.
        std::ofstream(d / "script.json") << R"({"saved": {"Level": 4}, "steps": [
            {"at": 2.6, "click": "Canvas/GameplayUI/ui_settingButton"},
            {"at": 3.0, "drag": 0.01, "over": 0.1},
            {"at": 4.0, "drag": 1.0, "over": 0.3},
            {"at": 4.6, "drag": -1.0, "over": 0.3},
            {"at": 14.0, "pause": true},
            {"at": 14.5, "pause": false}]})";
        // A real finger drag in the window while it runs, whenever the X server delivers it.
        std::ofstream(d / "session.sh")
            << "cd " << d << "\n"
            << kExe
            << " play --script script.json --record rec.json --dump play.json --screenshot shot.png "
               "--screenshot-at 17 --data-dir data > play.log 2>&1 &\n"
            << "P=$!\n"
            << "W=$(timeout 20 xdotool search --sync --name '^Frostaloo$' | head -1)\n"
            << "sleep 4\n"
            << "xdotool mousemove --window \"$W\" 270 700 mousedown 1\n"
            << "for x in 285 300 315 330 345 360; do sleep 0.03; xdotool mousemove --window \"$W\" $x 700; done\n"
            << "xdotool mouseup 1\n"
            << "wait $P\n";
        playStatus = Shell("timeout 120 xvfb-run -a -s '-screen 0 1024x1280x24' sh " + (d / "session.sh").string());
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

TEST_F(PlayReplayTest, TheRecordingHoldsTheWindowInputThePauseAndTheHandOvers) {
    const json rec = Read(fs::path(dir->path) / "rec.json");
    ASSERT_TRUE(rec.is_object());
    int presses = 0, moves = 0, releases = 0, paused = 0, handed = 0;
    for (const json& t : rec["turns"]) {
        for (const json& e : t.value("input", json::array())) {
            presses += e.contains("press"), moves += e.contains("move"), releases += e.contains("release");
        }
        paused += t.value("kind", "frame") == "paused";
        handed += t.value("handed_over", 0);
    }
    EXPECT_EQ(presses, 1);
    EXPECT_GE(moves, 3);
    EXPECT_EQ(releases, 1);
    // The ad card's five seconds and the script's half-second pause.
    EXPECT_GE(paused, 40);
    EXPECT_GT(handed, 5);
    EXPECT_EQ(rec["screen"], json::array({540, 960}));

    const json play = Read(fs::path(dir->path) / "play.json");
    ASSERT_TRUE(play.is_object());
    ASSERT_FALSE(play["ads"]["rewarded"]["shows"].empty()) << play["ads"].dump();
    EXPECT_EQ(play["ads"]["rewarded"]["shows"][0]["result"], "shown");
    bool rewarded = false, clicked = false;
    for (const json& l : play["log"]) {
        rewarded = rewarded || l["text"] == "Rewarded user: 1 Reward";
        clicked = clicked || l["text"] == "UI click 'Canvas/GameplayUI/ui_settingButton': clicked";
    }
    EXPECT_TRUE(rewarded) << "the reward callback was never handed over";
    EXPECT_TRUE(clicked);
}

TEST_F(PlayReplayTest, TheReplayAgreesWithThePlaySessionInEveryGameSection) {
    ASSERT_EQ(replayStatus, 0) << Text(fs::path(dir->path) / "replay.err");
    const json play = Read(fs::path(dir->path) / "play.json");
    const json sim = Read(fs::path(dir->path) / "sim.json");
    ASSERT_TRUE(play.is_object());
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

TEST_F(PlayReplayTest, AReplayOfAnotherVersionOrOtherLevelsIsRefused) {
    const fs::path d = dir->path;
    json rec = Read(d / "rec.json");
    struct Case {
        const char* field;
        json value;
        const char* says;
    } cases[] = {
        {"version", "0.0.1-old", "version: recorded by frostaloo 0.0.1-old, this is frostaloo"},
        {"levels", (kSource / "tests/fixtures/plain-levels").string(), "levels_hash: the level files in"},
        {"frostaloo_recording", 2, "frostaloo_recording: format 2 is not this game's format 1"},
    };
    for (const Case& c : cases) {
        json changed = rec;
        changed[c.field] = c.value;
        std::ofstream(d / "changed.json") << changed.dump();
        fs::remove(d / "changed.dump");
        const int status = Shell(kExe.string() + " sim --replay " + (d / "changed.json").string() + " --dump " +
                                 (d / "changed.dump").string() + " 2> " + (d / "changed.err").string());
        EXPECT_EQ(status, 2) << c.field;
        const std::string err = Text(d / "changed.err");
        EXPECT_NE(err.find((d / "changed.json").string() + ": " + c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(d / "changed.dump")) << "nothing ran";
    }
}

}  // namespace
