// The shipped levels as a player meets them: every gate and hazard template stands in some
// level, and each level played with its drag script from docs/examples decorates at every gate,
// touches every hazard and logs no error line beyond those the game writes on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "content/hazard_pieces.h"
#include "content/level_files.h"
#include "content/templates.h"
#include "intended_error_lines.h"
#include "support/game_test.h"

namespace fl {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

void Collect(const std::vector<LevelObjectDesc>& objects, std::set<std::string>& out) {
    for (const LevelObjectDesc& o : objects) {
        out.insert(o.templateName);
        Collect(o.children, out);
    }
}

TEST(ShippedLevelsTest, EveryGateAndHazardTemplateStandsInSomeShippedLevel) {
    testing::QuietLog quiet;
    std::string error;
    ASSERT_TRUE(LevelFiles::Load((kSource / "assets/levels").string(), error)) << error;
    std::set<std::string> used;
    for (const LevelFile& level : LevelFiles::Normal()) Collect(level.objects, used);
    std::vector<std::string> track = Templates::GateNames();
    for (const HazardTemplate& h : HazardTemplates()) track.push_back(h.prefab.name());
    for (const std::string& name : track) EXPECT_TRUE(used.count(name)) << name << " is in no shipped level";
    LevelFiles::Unload();
}

class ShippedLevelRun : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelRun, DecoratesAtEveryGateAndTouchesEveryHazard) {
    const int n = GetParam();
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    ASSERT_TRUE(fs::exists(exe));
    const fs::path script = kSource / "docs/examples" / ("level-0" + std::to_string(n) + ".json");
    const fs::path dir = fs::temp_directory_path() / ("frostaloo-shipped-" + std::to_string(n));
    fs::create_directories(dir);
    const fs::path dumpPath = dir / "dump.json";
    // Long enough for the longest level to reach its finish, short of the next level.
    const std::string cmd = exe.string() + " sim --seconds 42 --script " + script.string() + " --dump " +
                            dumpPath.string() + " --levels " + (kSource / "assets/levels").string() + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::ifstream in(dumpPath);
    const json dump = json::parse(in);
    fs::remove_all(dir);

    const json& track = dump["track"];
    ASSERT_TRUE(track.is_object());
    EXPECT_EQ(dump["GameManager"]["m_currentLevel"], n);
    int gates = 0, hazards = 0;
    for (const json& o : track["objects"]) {
        if (o.contains("decorated")) {
            ++gates;
            EXPECT_GE(o["decorated"].get<int>(), 1) << o["name"] << " decorated nothing";
        }
        if (o.contains("touches")) {
            ++hazards;
            EXPECT_GE(o["touches"].get<int>(), 1) << o["name"] << " at " << o["position"] << " was never touched";
        }
    }
    for (const json& g : track["destroyed"]) {
        ++hazards;
        EXPECT_GE(g["touches"].get<int>(), 1) << g["name"];
    }
    EXPECT_GE(gates, 3);
    EXPECT_GE(hazards, 3);
    for (const json& l : dump["log"])
        if (l["level"] == "error") {
            EXPECT_TRUE(testing::IsIntendedErrorLine(l["text"])) << l["text"] << " at " << l["time"];
        }
}

INSTANTIATE_TEST_SUITE_P(EachLevel, ShippedLevelRun, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
}  // namespace fl
