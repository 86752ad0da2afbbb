// Play's boot line, from the game run in a real window under Xvfb: the game is playable on the
// gameplay scene's first frame, right after the loading screen's hand-over, never before the
// bar's two seconds; a run that ends before that says so instead of giving a time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
// Its own X server: `xvfb-run -a` can pick a display number a suite started alongside also picks.
const fs::path kPrivateX = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path() / "scripts/on-private-x.sh";

// Runs play until the screenshot at `at` game seconds; returns its log (stderr), or "" if it failed.
std::string PlayUntil(double at, const fl::testing::TempDir& dir) {
    const std::string log = dir.path + "/play.log";
    const std::string cmd = kPrivateX.string() + " " + kExe.string() +
                            " --size 540x960 --data-dir " + dir.path + "/data --screenshot " + dir.path +
                            "/shot.png --screenshot-at " + std::to_string(at) + " >/dev/null 2>" + log;
    const int raw = std::system(cmd.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return "";
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PlayBootLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    }
    fl::testing::TempDir dir{"frostaloo-boot-line"};
};

TEST_F(PlayBootLineTest, PlayableOnTheFirstFrameAfterTheHandOver) {
    const std::string log = PlayUntil(2.5, dir);
    ASSERT_FALSE(log.empty()) << "play did not run";
    const std::regex line(R"(play: boot to playable ([0-9.]+) s \(from the kernel's process start\), first frame at )"
                          R"(([0-9.]+) s, hand-over frame #([0-9]+) [0-9.]+ ms, first playable frame #([0-9]+) )");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, line)) << log;
    const double playable = std::stod(m[1]), firstFrame = std::stod(m[2]);
    EXPECT_GE(playable, 2.0) << "the bar runs two seconds first";
    EXPECT_LT(firstFrame, playable);
    EXPECT_EQ(std::stoi(m[4]), std::stoi(m[3]) + 1);
}

TEST_F(PlayBootLineTest, ARunThatEndsOnTheLoadingScreenIsNotPlayable) {
    const std::string log = PlayUntil(1.0, dir);
    ASSERT_FALSE(log.empty()) << "play did not run";
    EXPECT_NE(log.find("play: not playable after "), std::string::npos) << log;
    EXPECT_EQ(log.find("play: boot to playable"), std::string::npos) << log;
}

}  // namespace
