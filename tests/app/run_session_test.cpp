// A run set up as `frostaloo play` and `frostaloo sim` set it up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run_session.h"
#include "platform/data_dir.h"
#include "platform/saved_settings.h"
#include "platform/resources.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// No fixture world: the session makes its own. The log stays quiet, the state is put back.
class RunSessionTest : public ::testing::Test {
protected:
    RunSessionTest() { fl::testing::ResetGameState(); }
    ~RunSessionTest() override { fl::testing::ResetGameState(); }

    fl::testing::QuietLog quiet;
    fl::testing::TempDir tmp{"frostaloo-run-session"};
};

// Play without a script takes the player's services file from the asset folder the run uses
// (FROSTALOO_ASSETS), as it finds its remote values and ad units there.
TEST_F(RunSessionTest, PlayReadsTheServicesFileFromTheRunsAssetFolder) {
    const std::string root = tmp.File("assets");
    fs::create_directories(root + "/config");
    for (const char* f : {"ads.json", "remote.json"})
        fs::copy_file(std::string(FROSTALOO_ASSET_DIR) + "/config/" + f, root + "/config/" + f);
    std::ofstream(root + "/config/services.json") << R"({"services": {"fetch": "throttled"}, "ads": {}})";
    Resources::SetRoot(root);

    app::AppOptions options;
    options.dataDir = tmp.File("data");
    options.levelsDir = std::string(FROSTALOO_ASSET_DIR) + "/levels";
    app::RunSession session(options, app::RunMode::Play);
    std::string error;
    ASSERT_TRUE(session.LoadScript(error)) << error;
    ASSERT_TRUE(session.Start(app::RunDevice{}, error)) << error;
    EXPECT_EQ(session.servicesConfig(), nlohmann::json({{"fetch", "throttled"}}));
}

// A play script's saved values set up something to look at; without --data-dir they go to a fresh
// folder of the run's own, and the player's store (under XDG_DATA_HOME) keeps its progress.
TEST_F(RunSessionTest, PlayScriptSavedValuesNeverReachThePlayersStore) {
    const std::string home = tmp.File("xdg");
    fs::create_directories(home);
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string restore = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string script = tmp.File("level-5.json");
    std::ofstream(script) << R"({"saved": {"Level": 5, "Coins": 4321}})";

    struct Case {
        const char* script;
        bool scratch;
    };
    for (const Case c : {Case{script.c_str(), true}, Case{"", false}}) {
        std::string made;
        {
            app::AppOptions options;
            options.scriptPath = c.script;
            options.levelsDir = std::string(FROSTALOO_ASSET_DIR) + "/levels";
            app::RunSession session(options, app::RunMode::Play);
            std::string error;
            ASSERT_TRUE(session.LoadScript(error)) << error;
            ASSERT_TRUE(session.Start(app::RunDevice{}, error)) << error;
            EXPECT_EQ(session.scratchData(), c.scratch) << c.script;
            EXPECT_EQ(session.dataDir().rfind(home, 0) == 0, !c.scratch) << session.dataDir();
            if (c.scratch) EXPECT_FALSE(fs::exists(home + "/frostaloo")) << "the player's store was touched";
            if (session.scratchData()) made = session.dataDir();
        }
        if (!made.empty()) fs::remove_all(made);  // play's own exit does this (SimDataFolder)
    }
    if (oldXdg)
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Only a sim run's own temporary folder, removed when the run ends, skips waiting on the disk; a
// named data folder (the kill trials and crash tests use one) keeps every write durable. Either
// way what was written is in the file for the next run to read.
TEST_F(RunSessionTest, OnlyASimRunsOwnFolderSkipsTheDiskFlush) {
    struct Case {
        app::RunMode mode;
        bool named;
        bool synced;
    };
    for (const Case c : {Case{app::RunMode::Sim, false, false}, Case{app::RunMode::Sim, true, true},
                         Case{app::RunMode::Play, true, true}}) {
        std::string dir;
        {
            app::AppOptions options;
            if (c.named) options.dataDir = tmp.File(c.mode == app::RunMode::Sim ? "sim-data" : "play-data");
            options.levelsDir = std::string(FROSTALOO_ASSET_DIR) + "/levels";
            app::RunSession session(options, c.mode);
            std::string error;
            ASSERT_TRUE(session.LoadScript(error)) << error;
            ASSERT_TRUE(session.Start(app::RunDevice{}, error)) << error;
            dir = session.dataDir();
            EXPECT_EQ(SavedSettings::Current().syncsToDisk(), c.synced) << dir;
            EXPECT_TRUE(SavedSettings::Current().SetInt("Coins", 4321));
            SavedSettings::Install(nullptr);
        }
        EXPECT_EQ(OpenSqliteSettings(SettingsPathIn(dir))->GetInt("Coins", 0), 4321) << dir;
        if (!c.named) fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace fl
