// Play's summary line, from the game run in a real window under Xvfb: the run's frames count from
// the first drag that sets the head moving, the start screen's frames before it are reported
// apart, and the per-frame phase file says the same frame by frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
// Its own X server: `xvfb-run -a` can pick a display number a suite started alongside also picks.
const fs::path kPrivateX = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path() / "scripts/on-private-x.sh";

class PlaySummaryLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    }
    // Plays level 1 with one drag at `dragAt` game seconds (none when negative) up to the
    // screenshot at `until`, writing the phase file; returns the log, or "" if play failed.
    std::string Play(double dragAt, double until) {
        const std::string script = dir.path + "/script.json";
        std::ofstream(script) << R"({"saved": {"Level": 1}, "steps": [)"
                              << (dragAt >= 0 ? R"({"at": )" + std::to_string(dragAt) + R"(, "drag": 0.01, "over": 0.1})"
                                              : std::string())
                              << "]}";
        const std::string log = dir.path + "/play.log";
        const std::string cmd = "FROSTALOO_FRAME_PHASES=" + phases() + " " + kPrivateX.string() + " " + kExe.string() +
                                " --size 540x960 --script " + script + " --screenshot " + dir.path +
                                "/shot.png --screenshot-at " + std::to_string(until) + " >/dev/null 2>" + log;
        const int raw = std::system(cmd.c_str());
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return "";
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string phases() const { return dir.path + "/phases.tsv"; }
    // Lines of the phase file whose phase column is `phase`.
    int PhaseLines(char phase) const {
        std::ifstream in(phases());
        std::string line;
        std::getline(in, line);  // the header
        int n = 0;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string frame, time, p;
            fields >> frame >> time >> p;
            n += p.size() == 1 && p[0] == phase;
        }
        return n;
    }

    fl::testing::TempDir dir{"frostaloo-summary-line"};
};

const std::regex kSummary(R"(play: ([0-9]+) frames, median frame work [0-9.]+ ms; start screen: ([0-9]+) frames, )"
                          R"(main-thread CPU per frame median [0-9.]+ ms; run: ([0-9]+) frames, main-thread CPU per )"
                          R"(frame median [0-9.]+ ms, p95 [0-9.]+ ms, [0-9]+ draw calls per frame)");

TEST_F(PlaySummaryLineTest, TheRunCountsFromTheFirstDragAndTheStartScreenApart) {
    // The gameplay scene comes at about 2.03 s of game time; the screenshot runs the sim's
    // fixed 1/60 s frames, so the frames on each side of the drag at 3 s are about 58 and 60.
    const std::string log = Play(3.0, 4.0);
    ASSERT_FALSE(log.empty()) << "play did not run";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, kSummary)) << log;
    const int startScreen = std::stoi(m[2]), run = std::stoi(m[3]);
    EXPECT_NEAR(startScreen, 58, 3);
    EXPECT_NEAR(run, 60, 3);
    EXPECT_EQ(PhaseLines('S'), startScreen);
    EXPECT_EQ(PhaseLines('R'), run);
    EXPECT_EQ(PhaseLines('B') + startScreen + run, std::stoi(m[1])) << "every shown frame has its line";
}

TEST_F(PlaySummaryLineTest, WithoutADragTheRunNeverStarts) {
    const std::string log = Play(-1, 3.5);
    ASSERT_FALSE(log.empty()) << "play did not run";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, kSummary)) << log;
    EXPECT_GT(std::stoi(m[2]), 60) << "the start screen's frames";
    EXPECT_EQ(std::stoi(m[3]), 0);
}

}  // namespace
