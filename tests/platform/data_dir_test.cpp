/*
 * Checks which folder is chosen for the game's data: a folder given as an option comes first, a
 * simulation without one gets a new temporary folder, and normal play goes by the environment. The
 * tests change variables of the whole process, so the fixture saves them before each case and
 * restores them after it.
 */
#include "platform/data_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Each case points HOME and XDG_DATA_HOME at a folder of its own and puts them back afterwards.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"})
            if (const char* v = getenv(name)) saved_.emplace_back(name, v);
    }
    void TearDown() override {
        // Cleared first because saved_ holds only variables that were set, so one that was unset
        // before the test would otherwise stay behind.
        unsetenv("XDG_DATA_HOME");
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }
    fl::testing::TempDir dir;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DataDirTest, OptionFolderIsCreatedAndWinsInSimToo) {
    const std::string want = dir.path + "/a/b";
    for (bool sim : {false, true}) {
        // The trailing slash is dropped from the result. The first pass has to create both levels,
        // and the second finds them in place.
        EXPECT_EQ(ResolveDataDir(want + "/", sim), want);
        EXPECT_TRUE(fs::is_directory(want));
    }
    EXPECT_EQ(SettingsPathIn(want), want + "/settings.sqlite");
}

TEST_F(DataDirTest, PlayUsesXdgDataHomeElseHome) {
    setenv("HOME", (dir.path + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.path + "/xdg").c_str(), 1);
    EXPECT_EQ(ResolveDataDir(std::nullopt, false), dir.path + "/xdg/frostaloo");
    setenv("XDG_DATA_HOME", "relative/xdg", 1);  // ignored, as XDG asks
    EXPECT_EQ(ResolveDataDir(std::nullopt, false), dir.path + "/home/.local/share/frostaloo");
    EXPECT_TRUE(fs::is_directory(dir.path + "/home/.local/share/frostaloo"));
}

TEST_F(DataDirTest, SimGetsAFreshFolderAwayFromThePlayersStore) {
    setenv("HOME", (dir.path + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.path + "/xdg").c_str(), 1);
    const std::string a = ResolveDataDir(std::nullopt, true);
    const std::string b = ResolveDataDir(std::nullopt, true);
    for (const auto& d : {a, b}) {
        EXPECT_TRUE(d.starts_with("/tmp/frostaloo-sim-")) << d;
        EXPECT_TRUE(fs::is_directory(d) && fs::is_empty(d)) << d;
    }
    EXPECT_NE(a, b);
    // Both variables point at folders that don't exist yet, so a simulation that had prepared the
    // player's store would show up here.
    EXPECT_FALSE(fs::exists(dir.path + "/xdg"));
    EXPECT_FALSE(fs::exists(dir.path + "/home"));
    // These lie outside the fixture's own folder, so the test removes them itself.
    fs::remove_all(a);
    fs::remove_all(b);
}


}  // namespace
}  // namespace fl
