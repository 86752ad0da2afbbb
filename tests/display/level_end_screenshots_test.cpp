// The level-end screenshots as a player would see them, made by the documented command
// (scripts/level-end-screenshots.sh: the game in real windows under Xvfb) and checked by their
// pixels: the eating face fills the middle of the screen, and the win screen shows its pointer
// and both amounts.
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

class LevelEndScreenshotsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new fl::testing::TempDir("frostaloo-shots");
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
            skip = "xvfb-run is not installed";
            return;
        }
        const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        const std::string cmd = "FROSTALOO=" + exe.string() + " " FROSTALOO_SOURCE_DIR "/scripts/level-end-screenshots.sh " +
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

TEST_F(LevelEndScreenshotsTest, TheFaceEatsInTheMiddleOfTheScreen) {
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

TEST_F(LevelEndScreenshotsTest, TheWinScreenShowsThePointerAndBothAmounts) {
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
