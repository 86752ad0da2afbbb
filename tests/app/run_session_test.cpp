// A run set up as `frostaloo play` and `frostaloo sim` set it up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run_session.h"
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

}  // namespace
}  // namespace fl
