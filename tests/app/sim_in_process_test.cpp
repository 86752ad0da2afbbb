// The sim command run more than once in one process, as the benches, the fuzz targets and the
// kill trials run it: each run's dump holds only what that run made.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

using json = nlohmann::json;

// No fixture world: the command makes its own. The log stays quiet, the state is put back.
class SimInProcessTest : public ::testing::Test {
protected:
    ~SimInProcessTest() override { fl::testing::ResetGameState(); }

    json Run(const std::string& script, bool autoplay) {
        fl::testing::ResetGameState();
        app::AppOptions o;
        o.scriptPath = tmp.File("script.json");
        std::ofstream(o.scriptPath) << script;
        o.dumpPath = tmp.File("dump.json");
        o.dataDir = tmp.File("data-" + std::to_string(runs++));
        o.seconds = 3;
        o.secondsGiven = true;
        o.autoplay = autoplay;
        app::RunSim(o);
        std::ifstream in(o.dumpPath);
        return json::parse(in, nullptr, false);
    }

    fl::testing::QuietLog quiet;
    fl::testing::TempDir tmp{"frostaloo-sim-in-process"};
    int runs = 0;
};

// The bot's section read the first run's bot after it was gone (found by the sim script fuzz
// target under ASan), and the first run's snapshots came back in the second dump.
TEST_F(SimInProcessTest, ALaterRunsDumpHoldsNoBotOrSnapshotOfAnEarlierOne) {
    const json first = Run(R"({"steps": [{"at": 1, "snapshot": "early"}]})", true);
    ASSERT_TRUE(first.contains("autoplay")) << first.dump().substr(0, 200);
    ASSERT_TRUE(first["snapshots"].contains("early"));

    const json second = Run("{}", false);
    ASSERT_TRUE(second.is_object());
    EXPECT_FALSE(second.contains("autoplay"));
    EXPECT_FALSE(second.contains("snapshots"));
}

}  // namespace
}  // namespace fl
