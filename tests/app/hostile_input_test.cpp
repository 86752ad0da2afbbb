// Hostile files given to every reader of outside JSON: each minimised input gets exactly one
// line, naming the file and the place, and nothing reaches the game. The inputs are the ones the
// readers used to abort on (an uncaught exception: exit 134), to misread (-1 for a number past
// int64, infinity for a float past its range, the last of two equal keys), or to read until the
// memory or the stack ran out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/level_map.h"
#include "app/replay.h"
#include "app/sim_script.h"
#include "content/level_files.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/input_actions.h"
#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/sim/sim_config.h"
#include "platform/text_escape.h"
#include "startup/save_data_progress.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each reader as the game calls it, on a file; the one line it refuses with, or "" when it
// accepts the file.
enum class Reader { Script, Level, LevelData, Services, AdUnits, Remote, InputMap, Recording, HeadPath };

std::string Refusal(Reader reader, const std::string& file) {
    std::string error;
    switch (reader) {
        case Reader::Script: {
            app::SimScript script;
            return app::LoadSimScript(file, script, error) ? "" : error;
        }
        case Reader::Level: {
            // The folder as the game loads it: the file is the only level.
            return LevelFiles::Load(fs::path(file).parent_path().string(), error) ? "" : error;
        }
        case Reader::LevelData: {
            std::string text;
            InputFileError fileError;
            if (!ReadInputFile(file, text, fileError)) return fileError.message;
            GameConstants parsed;
            return ParseLevelData(text, file, parsed, error) ? "" : error;
        }
        case Reader::Services: {
            bool ok = sim::ConfigureServicesFromFile(file, "", error);
            Services::Reset();
            return ok ? "" : error;
        }
        case Reader::AdUnits: {
            AdConfig config;
            return LoadAdConfig(file, config, error) ? "" : error;
        }
        case Reader::Remote: {
            bool ok = sim::ConfigureServices(json{{"remote_file", file}}, nullptr, "", error);
            Services::Reset();
            return ok ? "" : error;
        }
        case Reader::Recording: {
            app::Recording recording;
            return app::LoadRecording(file, recording, error) ? "" : error;
        }
        case Reader::HeadPath: {
            std::vector<app::MapPoint> points;
            return app::LoadHeadPath(file, points, error) ? "" : error;
        }
        case Reader::InputMap: try {
                LoadInputMap(file);
                return "";
            } catch (const InputMapError& e) {
                return e.what();
            }
    }
    return "?";
}

// The base fixture keeps the log quiet and puts the level files, the services and the rest of
// the process state back after each case.
class HostileInputTest : public fl::testing::GameTest {
protected:
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    // The line, with this test's file path written as "F".
    std::string Line(Reader reader, const std::string& text) {
        Write(text);
        const std::string line = Refusal(reader, file);
        std::string out;
        for (size_t from = 0;;) {
            const size_t at = line.find(file, from);
            out.append(line, from, at == std::string::npos ? std::string::npos : at - from);
            if (at == std::string::npos) return out;
            out += 'F';
            from = at + file.size();
        }
    }

    fl::testing::TempDir tmp{"frostaloo-hostile"};
    std::string dir = tmp.path, file = tmp.File("01-in.json");
};

std::string Nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// A recording this build would replay, with `patch` merged over it (JSON merge patch).
std::string RecordingWith(const json& patch) {
    json r = {{"frostaloo_recording", 1},
              {"version", Application::version()},
              {"seed", 1},
              {"screen", {540, 960}},
              {"memory_mb", 4096},
              {"levels", ""},
              {"levels_hash", app::LevelSetHash("")},
              {"saved", json::array()},
              {"turns", json::array({{{"dt", 0.0166}}})}};
    r.merge_patch(patch);
    return r.dump();
}

// Every level ends at a finish and a goal; a file the reader accepts needs both.
const std::string kEnds = R"({"template": "Finish", "position": [0, 0, 50]}, {"template": "CakeGoal", "position": [0, 0, 88]})";

// A level of `objects` (a JSON list without its brackets) and its two ends after them.
std::string LevelWith(const std::string& objects) {
    return R"({"floor": {"length": 100}, "objects": [)" + objects + (objects.empty() ? "" : ", ") + kEnds + "]}";
}

// One object whose children nest `depth` objects deep.
std::string LevelNested(int depth) {
    std::string text;
    for (int i = 1; i < depth; ++i) text += R"({"template": "Empty", "children": [)";
    text += R"({"template": "Empty"})";
    for (int i = 1; i < depth; ++i) text += "]}";
    return LevelWith(text);
}

// `count` objects in all, the two ends included.
std::string LevelOf(int count) {
    std::string objects;
    for (int i = 0; i < count - 2; ++i) objects += std::string(i ? "," : "") + R"({"template": "Dounut_Round"})";
    return LevelWith(objects);
}

TEST_F(HostileInputTest, EachMinimisedInputGetsItsOneLine) {
    struct Case {
        Reader reader;
        std::string input;
        std::string line;
    };
    const Case cases[] = {
        // Numbers past a double's range: the library's out-of-range error, caught and placed.
        {Reader::Script, R"({"steps":[{"at":1e400,"back":true}]})", "F: number out of range at byte 21"},
        {Reader::Level, R"({"floor":{"length":1e400},"objects":[]})", "F: number out of range at byte 24"},
        {Reader::LevelData, R"({"level":[{"_levelNo":1e400}]})", "F: number out of range at byte 27"},
        {Reader::Services, R"({"services":{"fetch_seconds":1e400}})",
         "service settings: F: number out of range at byte 34"},
        {Reader::AdUnits, R"({"sdk_key":1e400})", "F: number out of range at byte 16"},
        {Reader::Remote, R"({"LevelPerAd":-1e400})", "services.remote_file: F: number out of range at byte 20"},
        {Reader::InputMap, R"({"maps":[{"name":1e400}]})", "F: number out of range at byte 22"},
        // Integers past int64 read as -1 before.
        {Reader::Script, R"({"saved":{"Coins":18446744073709551615}})",
         "F: integer 18446744073709551615 is out of range at byte 38 (in saved.Coins)"},
        {Reader::LevelData, R"({"level":[{"_floor":[18446744073709551615]}]})",
         "F: integer 18446744073709551615 is out of range at byte 41 (in level[0]._floor[0])"},
        // A float past its range once narrowed to 32 bits.
        {Reader::Script, R"({"saved":{"Render":1e39}})", R"(F: saved."Render": 1e+39 does not fit a 32-bit float)"},
        {Reader::Script, R"({"steps":[{"at":1,"drag":-1e39}]})",
         "F: steps[0] (at 1 s).drag: -1e+39 does not fit a 32-bit float"},
        {Reader::Level, R"({"floor":{"length":100},"objects":[{"template":"Cube","position":[0,0,1e39]}]})",
         "F: objects[0] (Cube).position[2]: 1e+39 does not fit a 32-bit float"},
        // The same key twice: the library kept the last one.
        {Reader::Script, R"({"saved":{"Coins":1,"Coins":2}})", R"(F: key "Coins" appears twice at byte 27 (in saved))"},
        {Reader::Level, R"({"floor":{"length":5},"floor":{"length":6},"objects":[]})",
         R"(F: key "floor" appears twice at byte 29 (at the top level))"},
        // A price the donut's sums cannot carry.
        {Reader::Level, R"({"floor":{"length":100},"objects":[{"template":"Dounut_Round","components":{"SnakeBody":{"m_price":2147483647}}}]})",
         "F: objects[0] (Dounut_Round).components.SnakeBody.m_price: 2147483647 is outside 0 to 1000000"},
        {Reader::Level, R"({"floor":{"length":100},"objects":[{"template":"Dounut_Round","components":{"SnakeBody":{"m_price":-1}}}]})",
         "F: objects[0] (Dounut_Round).components.SnakeBody.m_price: -1 is outside 0 to 1000000"},
        // Names from the file are escaped and cut, so they cannot break the line or the terminal.
        {Reader::Script, "{\"x\\n\\u001b[2J\":1}", R"(F: unknown key "x\n\x1b[2J" (keys: saved, services, ads, clock, generate, steps))"},
        {Reader::Script, "{\"saved\":{\"" + std::string(200, 'K') + "\":1}}",
         "F: saved.\"" + std::string(80, 'K') + "...\": not a saved key of the game (keys are case-sensitive)"},
        {Reader::Level, "{\"floor\":{\"length\":5},\"objects\":[],\"\\u009b\":1}", R"(F: unknown field "\u009b")"},
        {Reader::InputMap, R"({"maps":[{"name":"m","actions":[{"name":"a\u001b/b"}]}]})",
         R"(F: maps[0] ('m').actions[0].name: 'a\x1b/b' contains '/', which separates map and action)"},
        {Reader::LevelData, "{\"level\":[\"\xff\"]}",
         R"(F: not valid JSON (does not parse at byte 12: line 1, column 12: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"\xff'))"},
        // The clock and the level's newer fields take the same care: an escape code in a time
        // text or a tag, an array where a time goes, an index past 32 bits that would wrap into
        // a valid one.
        {Reader::Script, R"({"steps":[{"at":1,"clock":"\u001b[2J"}]})",
         R"(F: steps[0] (at 1 s).clock: "\x1b[2J" is not a time such as "2027-01-04T09:00:00.0000000+00:00")"},
        {Reader::Script, R"({"clock":{"start":[1,2]}})",
         R"(F: clock.start: must be a time such as "2027-01-04T09:00:00.0000000+00:00", not an array)"},
        {Reader::Level, R"({"floor":{"length":100},"objects":[{"template":"Dounut_Round","tag":"\u001b]0;x"}]})",
         R"(F: objects[0] (Dounut_Round).tag: "\x1b]0;x" is not a tag the game uses)"},
        {Reader::Level, R"({"floor":{"length":100},"objects":[{"template":"JuiceGate","components":{"TriggerJuice":{"childIndex":4294967299}}}]})",
         "F: objects[0] (JuiceGate).components.TriggerJuice.childIndex: 4294967299 is outside -2147483648 to 2147483647"},
        // Recordings: the same reader, and numbers checked before they are narrowed (a screen of
        // 4294967312 used to pass as 16, a resize of 1e30 became an int the hard way).
        {Reader::Recording, R"({"frostaloo_recording":1,"seed":1e400})", "F: number out of range at byte 37"},
        {Reader::Recording, R"({"frostaloo_recording":1,"frostaloo_recording":2})",
         R"(F: key "frostaloo_recording" appears twice at byte 46 (at the top level))"},
        {Reader::Recording, R"({"frostaloo_recording":[[1]]})",
         "F: frostaloo_recording: format an array is not this game's format 1"},
        {Reader::Recording, R"({"frostaloo_recording":1,"version":"\u001b[2J"})",
         "F: version: recorded by frostaloo \\x1b[2J, this is frostaloo " + Application::version() +
             "; a replay on another version of the game would not play the same, so it is refused"},
        {Reader::Recording, RecordingWith({{"screen", {4294967312, 960}}}), "F: screen: not a screen size, not 4294967312"},
        {Reader::Recording, RecordingWith({{"turns", json::array({{{"dt", 0.01}, {"input", json::array({{{"resize", {1e30, 960}}}})}}})}}),
         "F: turns[0].input[0].resize[0]: expected a width of 16 to 16384, not 1e+30"},
        {Reader::Recording, RecordingWith({{"turns", json::array({{{"dt", 0.01}, {"input", json::array({{{"press", {1e39, 5}}}})}}})}}),
         "F: turns[0].input[0].press[0]: 1e+39 does not fit a 32-bit float"},
        {Reader::Recording, RecordingWith({{"saved", json::array({{{"key", "Coins"}, {"int", 4294967297}}})}}),
         "F: saved[0].int: 4294967297 is not a 32-bit integer"},
        {Reader::Recording, RecordingWith({{"device_clock", "\n"}}), R"(F: device_clock: "\n" is not system or world)"},
        {Reader::Recording, RecordingWith(json::object()), ""},
        // The head path the level map draws (points, or a sim dump's snapshots): a clock that is
        // not a number ended `frostaloo lint` with an uncaught exception.
        {Reader::HeadPath, R"({"snapshots":{"a":{"clock":"x","head":{"position":[0,0,1]}}}})",
         "F: type must be number, but is string"},
        {Reader::HeadPath, R"([[0,0],[1e39,5]])", "F: points[1]: expected [x, z] or [x, y, z]"},
        {Reader::HeadPath, R"([[0,1e400]])", "F: number out of range at byte 9"},
        // Values never printed whole into a line: an array or object by its type.
        {Reader::Script, R"({"generate":[1,2,3]})", "F: generate: must be a level number >= 1, not an array"},
        // Nesting: script values to 32, level objects to 64, anything to 256.
        {Reader::Script, "{\"saved\":{\"Coins\":" + Nested(30, "") + "}}",
         R"(F: saved."Coins": must be a 32-bit integer, not an array)"},
        {Reader::Script, "{\"saved\":{\"Coins\":" + Nested(31, "") + "}}",
         "F: nested more than 32 deep at byte 49 (in saved.Coins[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]"
         "[0][0][0][0][0][0][0]...)"},
        {Reader::LevelData, "{\"level\":" + Nested(kMaxJsonDepth - 1, "") + "}", "F: field level[0]: is not an object"},
        {Reader::LevelData, "{\"level\":" + Nested(kMaxJsonDepth, "") + "}",
         "F: nested more than 256 deep at byte 265 (in level[0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0][0]"
         "[0][0][0][0]...)"},
        {Reader::Level, LevelWith(R"({"template":"Dounut_Round","components":{"SnakeBody":{"m_price":1000000}}})"), ""},
        {Reader::Level, LevelNested(kMaxLevelDepth), ""},
        {Reader::Level, LevelOf(kMaxLevelObjects), ""},
        {Reader::Level, LevelOf(kMaxLevelObjects + 1), "F: objects[2000]: the level holds more than 2000 objects"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 120));
        EXPECT_EQ(Line(c.reader, c.input), c.line);
    }
}

TEST_F(HostileInputTest, DeepLevelsAreRefusedAtTheObjectThatNestsTooDeep) {
    std::string line = Line(Reader::Level, LevelNested(kMaxLevelDepth + 1));
    EXPECT_EQ(line.rfind("F: objects[0] (Empty).children[0] (Empty).children[0]", 0), 0u) << line;
    EXPECT_TRUE(line.ends_with(".children: objects nest more than 64 deep")) << line;
    // Far deeper than that, the reader stops the file before anything walks it.
    line = Line(Reader::Level, LevelNested(30000));
    EXPECT_EQ(line.rfind("F: nested more than 256 deep at byte ", 0), 0u) << line.substr(0, 200);
    EXPECT_LT(line.size(), 200u);
}

TEST_F(HostileInputTest, FilesThatAreNotRegularOrTooLargeAreRefusedUnread) {
    const std::string big = dir + "/02-big.json";
    std::ofstream(big) << "{}";
    fs::resize_file(big, kMaxInputFileBytes + 1);  // sparse: costs no disk
    fs::create_directory(dir + "/folder.json");
    struct Case {
        Reader reader;
        std::string path;
        std::string line;
    } cases[] = {
        {Reader::Script, "/dev/zero", "/dev/zero: is not a regular file"},
        {Reader::AdUnits, "/dev/zero", "/dev/zero: is not a regular file"},
        {Reader::Recording, "/dev/zero", "/dev/zero: is not a regular file"},
        {Reader::InputMap, dir + "/folder.json", dir + "/folder.json: is not a regular file"},
        {Reader::Script, big, big + ": is larger than 16 MiB, the most an input file may hold"},
        {Reader::Remote, big, "services.remote_file: " + big + ": is larger than 16 MiB, the most an input file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Refusal(c.reader, c.path), c.line);
    }
}

TEST(JsonInputTest, AFileOfExactlyTheCapIsRead) {
    fl::testing::TempDir folder("frostaloo-cap");
    const std::string path = folder.File("cap.json");
    std::ofstream(path) << "{}";
    fs::resize_file(path, kMaxInputFileBytes);
    std::string text;
    InputFileError error;
    EXPECT_TRUE(ReadInputFile(path, text, error)) << error.message;
    EXPECT_EQ(text.size(), kMaxInputFileBytes);
}

TEST(JsonInputTest, RemoteIntegersPastInt64AreHeldAtTheInt32MaximumAndEverythingElseIsRefused) {
    json j;
    std::string error;
    JsonLimits remote;
    remote.hugeIntegers = HugeIntegers::ClampToInt32Max;
    ASSERT_TRUE(ParseJson(R"({"AdmobMemoryLimit": 18446744073709551615, "LevelPerAd": 9223372036854775807})",
                          "remote.json", j, error, remote))
        << error;
    EXPECT_EQ(j["AdmobMemoryLimit"], 2147483647);
    EXPECT_EQ(j["LevelPerAd"], 9223372036854775807);  // in range: the game clamps it itself
    EXPECT_FALSE(ParseJson(R"([9223372036854775808])", "x.json", j, error));
    EXPECT_EQ(error, "x.json: integer 9223372036854775808 is out of range at byte 20 (in [0])");
}

TEST(TextEscapeTest, ControlCodesQuotesAndBadBytesBecomeEscapesAndLongTextIsCut) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain name", "plain name"},
        {"Frostaloo \xe2\x9d\x84", "Frostaloo \xe2\x9d\x84"},  // UTF-8 stays as it is
        {"a\nb\tc\r\"\\", R"(a\nb\tc\r\"\\)"},
        {"\x1b[31mred\x7f", R"(\x1b[31mred\x7f)"},
        {"\xc2\x9b" "2J", R"(\u009b2J)"},           // a C1 control, UTF-8 encoded
        {"\xff\xc3(\xed\xa0\x80", R"(\xff\xc3(\xed\xa0\x80)"},  // stray, cut, surrogate
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeText(c.in), c.out) << c.in;
    EXPECT_TRUE(IsUtf8("Frostaloo \xe2\x9d\x84"));
    EXPECT_FALSE(IsUtf8("\xc0\xaf"));  // an overlong '/'
    EXPECT_FALSE(IsUtf8("\xf4\x90\x80\x80"));  // past U+10FFFF
}

}  // namespace
}  // namespace fl
