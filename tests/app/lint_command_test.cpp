// `frostaloo lint` as a designer runs it: the real executable over the shipped set and over small
// broken levels, its exit status, its lines and its JSON, and the maps it draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Goes two folders up from the fixtures, so /src/tests/fixtures gives /src. The define must not
// end in a slash, which would use up one of the two steps.
const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

// A status of -1 means that the command could not be started or did not exit normally; real exit
// codes are 0 and up.
struct LintRun {
    int status = -1;
    std::string out;
};

// Runs the linter through the shell and returns its exit code with both output streams joined. The
// shell splits `args` at spaces, so one string can carry several options. With --json, the cases
// parse this joined text as it stands, so a stray line on stderr would break the parse.
LintRun Lint(const std::string& args) {
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    const std::string cmd = exe.string() + " lint " + args + " 2>&1";
    LintRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    // The pipe is drained before pclose waits for the child; the other way round, a child with
    // more output than the pipe holds would block.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A PNG's width and height from its header; {0, 0} when the file is no PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20, 4 bytes each.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // A file shorter than 24 bytes, or one that cannot be opened, leaves the stream failed and so
    // counts as no PNG.
    if (!in || !std::equal(sig, sig + 8, h)) return {0, 0};
    // PNG stores numbers with the highest byte first: bytes 0, 0, 2, 8 read as 2 * 256 + 8 = 520.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// A level that gives no finding: its shape gate before its first donut, a free lane past its one
// block, the finish ten seconds of running away. Each broken case adds or changes one thing.
json CleanLevel() {
    // The order of the objects matters: the broken cases change them by index (0 the gate, 1 and 2
    // the donuts, 3 the block, 4 the finish, 5 the cake) and expect those indexes in the findings.
    // A new object belongs at the end, and would then shift the objects[6] that the cases expect
    // for what they add.
    return json::parse(R"({
      "floor": {"length": 260},
      "objects": [
        {"template": "ShapeGate", "position": [0, 0, 12]},
        {"template": "Dounut_Round", "position": [0, 0.45, 20]},
        {"template": "Dounut_Round", "position": [2, 0.45, 30]},
        {"template": "CubeBlock", "position": [-3, 0, 80]},
        {"template": "Finish", "position": [0, 0, 200]},
        {"template": "CakeGoal", "position": [0, 0, 238]}
      ]})");
}

// Makes the missing folders first. The stream is a temporary, so the file is closed at the end of
// the statement and complete before the linter reads it.
void Write(const fs::path& path, const json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << j.dump(2);
}

TEST(LintCommandTest, TheShippedSetHasNoErrorAndItsLastLevelIsHarderThanTheFirst) {
    const LintRun r = Lint("--json " + (kSource / "assets/levels").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const json j = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["errors"], 0);
    // Every warning a shipped level drew was fixed in the level, so none is left to explain.
    EXPECT_EQ(j["warnings"], 0);
    // Repeats each finding as its own failure, so that a wrong count above comes with the lines
    // that explain it.
    for (const json& f : j["findings"]) ADD_FAILURE() << f["line"];

    // Bonus levels are left out, so first and last below are the ends of the normal set, in the
    // order the report lists them.
    std::vector<json> normal;
    for (const json& l : j["levels"]) {
        EXPECT_TRUE(l["loaded"].get<bool>()) << l["file"];
        if (!l["bonus"].get<bool>()) normal.push_back(l["metrics"]);
    }
    // Stops here with fewer than two levels: front() needs one, and a single level could never be
    // harder than itself.
    ASSERT_GE(normal.size(), 2u);
    const json& first = normal.front();
    const json& last = normal.back();
    EXPECT_GE(first["gates"].get<int>(), 1);
    EXPECT_EQ(first["hazards"].get<int>(), 0) << "nothing can hurt on level 1";
    EXPECT_LT(last["narrowestLane"].get<double>(), first["narrowestLane"].get<double>());
    EXPECT_GT(last["hazards"].get<int>(), first["hazards"].get<int>());
    EXPECT_GT(last["trackLength"].get<double>(), first["trackLength"].get<double>());
}

TEST(LintCommandTest, MapsEveryLevelOfAFolderAsAPngTheLengthOfItsTrack) {
    fl::testing::TempDir tmp("frostaloo-lintmap");
    const fs::path levels = fs::path(tmp.path) / "levels";
    Write(levels / "01-short.json", CleanLevel());
    json longer = CleanLevel();
    // 520 is twice the 260 of the clean level, and nothing else differs between the two.
    longer["floor"]["length"] = 520;
    Write(levels / "02-long.json", longer);
    Write(levels / "bonus/01-treat.json", CleanLevel());
    const fs::path maps = fs::path(tmp.path) / "maps";
    const LintRun r = Lint(levels.string() + " --map " + maps.string());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto a = PngSize((maps / "01-short.png").string());
    const auto b = PngSize((maps / "02-long.png").string());
    // A level in a subfolder gets the folder's name in front of its map's, so bonus/01-treat and a
    // normal 01-treat would not share a file.
    const auto bonus = PngSize((maps / "bonus-01-treat.png").string());
    ASSERT_GT(a.first, 0) << r.out;
    ASSERT_GT(bonus.first, 0) << r.out;
    // Twice the floor past the start: about twice the picture, at one scale for every map.
    EXPECT_GT(b.first, a.first * 17 / 10);
    // The track runs along the width; both floors are equally wide, so the heights must match.
    EXPECT_EQ(a.second, b.second);
}

TEST(LintCommandTest, DrawsAHeadPathGivenAsPointsOrASimDump) {
    fl::testing::TempDir tmp("frostaloo-lintpath");
    const fs::path level = fs::path(tmp.path) / "levels/01-a.json";
    Write(level, CleanLevel());
    // A point may have two numbers or three, and both forms stand in this one list.
    Write(fs::path(tmp.path) / "points.json", json::parse("[[0, 0], [2, 40], [-3, 90.5, 100]]"));
    Write(fs::path(tmp.path) / "dump.json",
          json::parse(R"({"snapshots": {"b": {"clock": 5, "head": {"position": [1, 0.5, 90]}},
                                         "a": {"clock": 3, "head": {"position": [0, 0.5, 40]}}}})"));
    // The first point is valid and the second starts with a text, so the message must name
    // path[1], counted from 0.
    Write(fs::path(tmp.path) / "bad.json", json::parse(R"({"path": [[0, 0], ["x", 1]]})"));
    for (const char* input : {"points.json", "dump.json"}) {
        const std::string png = tmp.File(std::string(input) + ".png");
        const LintRun r = Lint(level.string() + " --map " + png + " --path " + tmp.File(input));
        EXPECT_EQ(r.status, 0) << input << ": " << r.out;
        // Only the presence of a picture is checked here, not the line drawn on it.
        EXPECT_GT(PngSize(png).first, 0) << input;
    }
    const LintRun bad = Lint(level.string() + " --map " + tmp.File("x.png") + " --path " + tmp.File("bad.json"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("bad.json: path[1]"), std::string::npos) << bad.out;
}

// One broken level per row: what is changed, and the one finding it must give.
struct Broken {
    const char* name;
    const char* file;  // the case's level, the only one in its folder
    std::function<void(json&)> change;
    const char* severity;
    const char* rule;
    const char* where;  // the object and field named
    const char* message;  // a part of the message
};

class LintBrokenLevel : public ::testing::TestWithParam<Broken> {};

TEST_P(LintBrokenLevel, NamesTheFileTheObjectAndTheField) {
    const Broken& c = GetParam();
    fl::testing::TempDir tmp("frostaloo-lintcase");
    const fs::path dir = fs::path(tmp.path) / "levels";
    // Each case starts from its own copy, so no change carries over into the next one.
    json level = CleanLevel();
    c.change(level);
    const fs::path file = dir / c.file;
    Write(file, level);
    const LintRun r = Lint("--json " + dir.string());
    const bool error = std::string(c.severity) == "error";
    // Only an error makes the exit status 1; a level with just a warning still ends with 0.
    EXPECT_EQ(r.status, error ? 1 : 0) << r.out;
    const json j = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << r.out;
    // Exactly one finding is allowed, so a change must not set off a second rule by accident. This
    // has to stop the case, since the first finding is read next.
    ASSERT_EQ(j["findings"].size(), 1u) << j["findings"].dump(2);
    const json& f = j["findings"][0];
    EXPECT_EQ(f["severity"], c.severity);
    EXPECT_EQ(f["rule"], c.rule);
    EXPECT_EQ(f["file"], file.string());
    EXPECT_EQ(f["where"], c.where);
    EXPECT_NE(f["message"].get<std::string>().find(c.message), std::string::npos) << f["message"];
    EXPECT_EQ(f["line"].get<std::string>().rfind(std::string(c.severity) + ": " + file.string() + ": ", 0), 0u)
        << f["line"];

    // The same line without --json.
    const LintRun text = Lint(dir.string());
    EXPECT_NE(text.out.find(f["line"].get<std::string>()), std::string::npos) << text.out;
}

// Appends at the end: the clean level has objects 0 to 5, so the first one added is objects[6] and
// a second is objects[7].
void Add(json& level, const char* object) { level["objects"].push_back(json::parse(object)); }

// Each row runs as a separate test, named by the function at the end. The names must therefore be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LintBrokenLevel,
    ::testing::Values(
        Broken{"UnknownTemplate", "01-a.json", [](json& l) { Add(l, R"({"template": "Dounut_Square"})"); }, "error",
               "load", "objects[6].template", "unknown template \"Dounut_Square\""},
        Broken{"WrongFieldType", "01-a.json",
               [](json& l) { l["objects"][1]["components"] = json::parse(R"({"PickupMovement": {"t": "fast"}})"); },
               "error", "load", "objects[1] (Dounut_Round).components.PickupMovement.t", "expected a number"},
        Broken{"FaceAtAnEvenIndex", "01-a.json", [](json& l) { l["objects"][5]["template"] = "FaceEnd"; }, "error",
               "set", "objects", "child index 0"},
        Broken{"NoFinish", "01-a.json", [](json& l) { l["objects"].erase(4); }, "error", "set", "objects",
               "exactly one finish"},
        Broken{"DonutOffTheFloor", "01-a.json",
               [](json& l) {
                   l["objects"][2]["position"] = {7.5, 0.45, 30};
               },
               "warning", "outside-floor", "objects[2] (Dounut_Round).position", "outside the floor"},
        Broken{"PickUpPastTheEnd", "01-a.json",
               [](json& l) { Add(l, R"({"template": "CashPickup", "position": [0, 1, 275]})"); }, "warning",
               "outside-floor", "objects[6] (CashPickup).position", "outside the floor"},
        Broken{"SwingOffTheFloor", "01-a.json",
               [](json& l) {
                   // The expected -8.8 lies 0.8 beyond posX: the rule measures to the donut's
                   // edge, not to its centre. The same 0.8 turns z 20 into 19.2 in the last row.
                   l["objects"][2]["components"] =
                       json::parse(R"({"PickupMovement": {"m_stop": true, "posX": -8, "l": 10}})");
               },
               "warning", "outside-floor", "objects[2] (Dounut_Round).components.PickupMovement.posX",
               "swings from x -8.8"},
        Broken{"TwoGatesInOnePlace", "01-a.json",
               [](json& l) { Add(l, R"({"template": "CreamGate", "position": [0, 0, 12.5]})"); }, "warning", "overlap",
               "objects[6] (CreamGate).position", "the gate objects[0] (ShapeGate)"},
        Broken{"HazardOnTheFinish", "01-a.json",
               [](json& l) { Add(l, R"({"template": "Fire", "position": [2, 0, 205]})"); }, "warning", "overlap",
               "objects[6] (Fire).position", "stands on the finish objects[4] (Finish)"},
        Broken{"DonutInsideAHazard", "01-a.json",
               [](json& l) { Add(l, R"({"template": "Dounut_Round", "position": [-3, 0.45, 80]})"); }, "warning",
               "overlap", "objects[6] (Dounut_Round).position", "inside the hazard objects[3] (CubeBlock)"},
        Broken{"RowWithoutAFreeLane", "01-a.json",
               [](json& l) {
                   // The three stand at z 80, 80.3 and 80.4, so the rule must take near neighbours
                   // as one row. Across the floor they sit at x -3.4, -0.2 and 3.2, which leaves a
                   // widest gap of 1.4, just 0.2 short of the need. The finding names the first of
                   // the row.
                   l["objects"][3]["position"] = {-3.4, 0, 80};
                   Add(l, R"({"template": "CubeBlock", "position": [-0.2, 0, 80.3]})");
                   Add(l, R"({"template": "Crate", "position": [3.2, 0, 80.4]})");
               },
               "warning", "no-free-lane", "objects[3] (CubeBlock).position", "widest gap 1.4, the chain needs 1.6"},
        Broken{"FinishTooClose", "01-a.json",
               [](json& l) {
                   // The clean level reaches its finish at z 200 in ten seconds, 20 units a
                   // second, so a finish at 60 is 3 s away. The block moves to stay ahead of the
                   // finish, and the cake stays 38 behind it (98 - 60, as 238 - 200), so only the
                   // short track is reported.
                   l["objects"][3]["position"] = {-3, 0, 40};
                   l["objects"][4]["position"] = {0, 0, 60};
                   l["objects"][5]["position"] = {0, 0, 98};
               },
               "warning", "short-track", "objects[4] (Finish).position", "3 s of running"},
        Broken{
            "MovingHazardLeavesTheFloor", "01-a.json",
            [](json& l) {
                // The centre reaches 3 + 3 = 6 and the expected 6.9 adds the 0.9 from there to the
                // cube's edge, so the reach counts, not the resting place.
                Add(l,
                    R"({"template": "MovingCube", "position": [3, 0, 120], "components": {"SideMover": {"range": 3}}})");
            },
            "warning", "moving-off-floor", "objects[6] (MovingCube).components.SideMover.range", "to 6.9"},
        Broken{"NoShapeGateBeforeTheDonuts", "01-a.json",
               [](json& l) {
                   // The gate is moved, not removed: at z 50 it still exists but comes after the
                   // donuts at 20 and 30, which must count as having none in time.
                   l["objects"][0]["position"] = {0, 0, 50};
               },
               "warning", "no-shape-gate", "objects", "before the first donut (z 19.2)"}),
    [](const ::testing::TestParamInfo<Broken>& i) { return std::string(i.param.name); });

TEST(LintCommandTest, AShapeGateIsNotAskedOfADoughLevel) {
    fl::testing::TempDir tmp("frostaloo-lintdough");
    const fs::path dir = fs::path(tmp.path) / "levels";
    json plain = CleanLevel();
    plain["objects"].erase(0);
    // Writes 01-x to 03-x, and only the third lacks its gate. Its place in the set is what spares
    // it: the case above draws the warning from a first level.
    for (int n = 1; n <= 3; ++n) Write(dir / ("0" + std::to_string(n) + "-x.json"), n == 3 ? plain : CleanLevel());
    const LintRun r = Lint(dir.string());
    EXPECT_EQ(r.status, 0);
    // The count of three shows that the gateless level was read as well, and not passed over.
    EXPECT_NE(r.out.find("3 levels: 0 errors, 0 warnings"), std::string::npos) << r.out;
}

// Status 2 is kept apart from 1, which means that levels were checked and an error was found. Each
// row also needs its own message, so a refusal for some other reason does not pass.
TEST(LintCommandTest, ABadArgumentIsExitTwoWithNothingChecked) {
    fl::testing::TempDir tmp("frostaloo-lintargs");
    const std::string shipped = (kSource / "assets/levels").string();
    struct Case {
        std::string args, says;
    } cases[] = {
        {tmp.File("missing.json"), "missing.json: neither a level file"},
        {shipped + " --map " + tmp.File("one.png"), "name a folder instead"},
        {shipped + " --path " + tmp.File("p.json"), "give --map too"},
        {"--colour " + shipped, "--colour"},
    };
    for (const Case& c : cases) {
        const LintRun r = Lint(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
