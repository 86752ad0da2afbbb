// The README's screenshots as a player sees them, made by the documented command
// (scripts/screenshots.sh: the game in real windows under Xvfb, each shot's screen UI through the
// layout check) and checked by their pixels: each moment's key object is there, in its region.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Png {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    // Pixels in [x0, x1) x [y0, y1) (fractions of the image) that `match` takes.
    int Count(double x0, double y0, double x1, double y1, const std::function<bool(int, int, int)>& match) const {
        int n = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x) {
                const unsigned char* p = pixels.get() + (static_cast<size_t>(y) * width + x) * 4;
                n += match(p[0], p[1], p[2]);
            }
        return n;
    }
};

Png Load(const std::string& path) {
    Png png;
    int channels = 0;
    png.pixels.reset(stbi_load(path.c_str(), &png.width, &png.height, &channels, 4));
    return png;
}

class ReadmeScreenshotsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new fl::testing::TempDir("frostaloo-shots");
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
            skip = "Xvfb is not installed";
            return;
        }
        const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        const std::string cmd = "FROSTALOO=" + exe.string() + " " FROSTALOO_SOURCE_DIR "/scripts/screenshots.sh " +
                                dir->path + " >/dev/null";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        if (!skip.empty()) GTEST_SKIP() << skip;
    }
    // Made when the suite runs (a listing of the cases makes none).
    static inline fl::testing::TempDir* dir = nullptr;
    static inline std::string skip;
};

TEST_F(ReadmeScreenshotsTest, TheStartScreenShowsTheFirstDonutAndTheSwipeHint) {
    const Png start = Load(dir->File("start-screen.png"));
    ASSERT_TRUE(start.pixels) << "no start-screen.png";
    EXPECT_EQ(start.width, 540);
    EXPECT_EQ(start.height, 960);
    // Baked dough: red over green over blue, well apart, where the head waits.
    const auto dough = [](int r, int g, int b) { return r > 170 && r - g > 15 && r - g < 100 && g - b > 25; };
    EXPECT_GT(start.Count(0.35, 0.42, 0.65, 0.54, dough), 300) << "the first donut at the head";
    // The hint's letters, pure white (the lane's stripes are pinker).
    const auto white = [](int r, int g, int b) { return r >= 248 && g >= 248 && b >= 248; };
    EXPECT_GT(start.Count(0.15, 0.72, 0.85, 0.8, white), 300) << "SWIPE TO PLAY";
}

TEST_F(ReadmeScreenshotsTest, TheGatesShotShowsTheJuiceGatesSignOverTheLane) {
    const Png gates = Load(dir->File("gates.png"));
    ASSERT_TRUE(gates.pixels) << "no gates.png";
    // The orange juice gate's sign, beam and band, above the chain.
    const auto juice = [](int r, int g, int b) { return r > 130 && r - g > 70 && b < 150 && r - b > 40; };
    EXPECT_GT(gates.Count(0.1, 0.1, 0.9, 0.35, juice), 2000) << "the juice gate";
    const auto dough = [](int r, int g, int b) { return r > 170 && r - g > 15 && r - g < 100 && g - b > 25; };
    EXPECT_GT(gates.Count(0.3, 0.2, 0.7, 0.55, dough), 400) << "the chain running through it";
}

TEST_F(ReadmeScreenshotsTest, TheCutShotShowsTheSlidingBlockAndTheLoss) {
    const Png cut = Load(dir->File("hazard-cut.png"));
    ASSERT_TRUE(cut.pixels) << "no hazard-cut.png";
    // The slider's yellow stripes among the chain's donuts.
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 90; };
    EXPECT_GT(cut.Count(0.3, 0.1, 0.75, 0.22, yellow), 150) << "the sliding block";
    // The cut in red: the burst where the donut was and the pop-up with the cash it took.
    const auto red = [](int r, int g, int b) { return r > 200 && g < 70 && b < 70; };
    EXPECT_GT(cut.Count(0.3, 0.1, 0.8, 0.32, red), 60) << "the cut's red: its burst and the loss";
}

TEST_F(ReadmeScreenshotsTest, TheFaceEatsInTheMiddleOfTheScreen) {
    const Png face = Load(dir->File("face-ending.png"));
    ASSERT_TRUE(face.pixels) << "no face-ending.png";
    EXPECT_EQ(face.width, 540);
    EXPECT_EQ(face.height, 960);
    // The face's warm skin, lit or shaded: red over green over blue by a few tens each (the sky,
    // the pink track and the white line have green or blue on top).
    const auto skin = [](int r, int g, int b) { return r > 90 && r - g >= 15 && r - g < 80 && g - b >= 15 && g - b < 70; };
    // The centre region: the middle third across, the middle half down.
    EXPECT_GT(face.Count(1 / 3.0, 0.25, 2 / 3.0, 0.75, skin), 800) << "face pixels in the centre region";
    EXPECT_LT(face.Count(0, 0, 1, 0.2, skin), 50) << "and not all over the screen";
}

TEST_F(ReadmeScreenshotsTest, TheWinScreenShowsThePointerAndBothAmounts) {
    const Png win = Load(dir->File("win-screen.png"));
    ASSERT_TRUE(win.pixels) << "no win-screen.png";
    // The needle, dark on the meter's band.
    const auto needle = [](int r, int g, int b) { return r < 70 && g < 70 && b < 80; };
    EXPECT_GT(win.Count(0.03, 0.375, 0.97, 0.47, needle), 400) << "the pointer";
    // The multiplied amount in its zone's colour, above the meter.
    const auto zone = [](int r, int g, int b) {
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        return hi - lo > 150;
    };
    EXPECT_GT(win.Count(0.3, 0.28, 0.82, 0.365, zone), 300) << "the multiplied amount";
    // The plain amount, white on the lowest button.
    const auto white = [](int r, int g, int b) { return r > 235 && g > 235 && b > 235; };
    EXPECT_GT(win.Count(0.3, 0.755, 0.7, 0.805, white), 150) << "the plain amount";
}

}  // namespace
