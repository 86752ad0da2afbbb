// The shipped levels as a player meets them: every gate and hazard template stands in some
// level, and each level played with its drag script from docs/examples decorates at every gate,
// touches every hazard and logs no error line beyond those the game writes on purpose.
#include <gtest/gtest.h>

#include <cstdio>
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

// How many gates and how many hazards or pick-ups the level file of level number `n` places.
void CountTrack(int n, int& gates, int& hazards) {
    testing::QuietLog quiet;
    std::string error;
    ASSERT_TRUE(LevelFiles::Load((kSource / "assets/levels").string(), error)) << error;
    ASSERT_LE(n, static_cast<int>(LevelFiles::Normal().size()));
    std::set<std::string> hazardNames;
    for (const HazardTemplate& h : HazardTemplates()) hazardNames.insert(h.prefab.name());
    std::vector<const LevelObjectDesc*> todo;
    for (const LevelObjectDesc& o : LevelFiles::Normal()[n - 1].objects) todo.push_back(&o);
    gates = hazards = 0;
    while (!todo.empty()) {
        const LevelObjectDesc* o = todo.back();
        todo.pop_back();
        gates += Templates::IsGate(o->templateName) ? 1 : 0;
        hazards += hazardNames.count(o->templateName) ? 1 : 0;
        for (const LevelObjectDesc& c : o->children) todo.push_back(&c);
    }
    LevelFiles::Unload();
}

class ShippedLevelRun : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelRun, DecoratesAtEveryGateAndTouchesEveryHazard) {
    const int n = GetParam();
    int fileGates = 0, fileHazards = 0;
    CountTrack(n, fileGates, fileHazards);
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    ASSERT_TRUE(fs::exists(exe));
    char scriptName[32];
    std::snprintf(scriptName, sizeof scriptName, "level-%02d.json", n);
    const fs::path script = kSource / "docs/examples" / scriptName;
    const fs::path dir = fs::temp_directory_path() / ("frostaloo-shipped-" + std::to_string(n));
    fs::create_directories(dir);
    const fs::path dumpPath = dir / "dump.json";
    // Long enough for the longest level to reach its win screen, which waits for a press, so the
    // dump still shows this level's track.
    const std::string cmd = exe.string() + " sim --seconds 80 --script " + script.string() + " --dump " +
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
    // Every gate and hazard of the file is in the dump (a destroyed one under "destroyed").
    EXPECT_EQ(gates, fileGates);
    EXPECT_EQ(hazards, fileHazards);
    EXPECT_TRUE(dump["WinMultiplier"]["shown"].get<bool>()) << "the level is won";
    for (const json& l : dump["log"])
        if (l["level"] == "error") {
            EXPECT_TRUE(testing::IsIntendedErrorLine(l["text"])) << l["text"] << " at " << l["time"];
        }
}

// Level numbers 1 to the number of shipped level files.
std::vector<int> ShippedNumbers() {
    std::vector<int> out;
    for (const auto& e : fs::directory_iterator(kSource / "assets/levels"))
        if (e.path().extension() == ".json") out.push_back(static_cast<int>(out.size()) + 1);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachLevel, ShippedLevelRun, ::testing::ValuesIn(ShippedNumbers()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
}  // namespace fl
