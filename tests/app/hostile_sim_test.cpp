// `frostaloo sim` on hostile scripts, stores and settings, as the executable runs them: refusals
// end with status 2 and one line before anything runs; everything else runs to its end, leaves
// nothing behind in the temporary folder and writes a dump that parses.
#include <gtest/gtest.h>
#include <sqlite3.h>  // only to hand-edit a store the game must cope with
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/run_folders.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct Outcome {
    int status = -1;
    std::string err;
    json dump;  // discarded when the dump is missing or does not parse
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int ErrorLinesWith(const json& dump, const std::string& needle) {
    int n = 0;
    for (const json& l : dump["log"]) n += l["level"] == "error" && l["text"].get<std::string>().find(needle) != std::string::npos;
    return n;
}

class HostileSimTest : public ::testing::Test {
protected:

    // Runs the executable with `args` after "sim"; the script text (if any) goes in a file first.
    Outcome Sim(const std::string& script, std::vector<std::string> args) {
        const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        const fs::path errFile = dir / "stderr.txt", dumpFile = dir / "dump.json";
        fs::remove(dumpFile);
        std::vector<std::string> argv = {exe.string(), "sim"};
        if (std::find(args.begin(), args.end(), "--dump") == args.end())
            argv.insert(argv.end(), {"--dump", dumpFile.string()});
        if (!script.empty()) {
            std::ofstream(dir / "script.json", std::ios::binary) << script;
            argv.insert(argv.end(), {"--script", (dir / "script.json").string()});
        }
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t pid = fork();
        if (pid == 0) {
            FILE* err = freopen(errFile.c_str(), "w", stderr);
            (void)err;
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            execv(raw[0], raw.data());
            _exit(127);
        }
        Outcome o;
        int status = 0;
        waitpid(pid, &status, 0);
        o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.err = Slurp(errFile);
        if (fs::exists(dumpFile)) o.dump = json::parse(Slurp(dumpFile), nullptr, false);
        return o;
    }

    fl::testing::TempDir tmp{"frostaloo-hostile-sim"};
    const fs::path dir = tmp.path;
};

TEST_F(HostileSimTest, RefusedRunsEndWithStatusTwoAndOneLineBeforeAnythingRuns) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {"a number past a double", R"({"steps":[{"at":1e400,"back":true}]})", {}, "number out of range at byte 21"},
        {"a script nested 100,000 deep", "{\"saved\":{\"Coins\":" + std::string(100000, '[') + std::string(100000, ']') + "}}",
         {}, "nested more than 32 deep"},
        {"a script that is a device", "", {"--script", "/dev/zero"}, "/dev/zero: is not a regular file"},
        {"a banner that fails and retries at once",
         R"({"ads":{"banner":{"load":"fail","load_seconds":0,"refresh_seconds":0}}})", {},
         "ads.banner.refresh_seconds: must be a number of seconds > 0"},
        {"a dump into a folder that does not exist", "{}", {"--dump", "/no/such/folder/dump.json"},
         "--dump /no/such/folder/dump.json: the folder /no/such/folder does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Sim(c.script, c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_TRUE(o.dump.is_null());
    }
}

// Play writes its dump and its recording when the session ends: a folder that is not there is
// refused before the window opens (without a display, play would otherwise end on the window).
TEST_F(HostileSimTest, PlayRefusesADumpOrRecordingIntoAFolderThatDoesNotExist) {
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    for (const std::string option : {"--dump", "--record"}) {
        SCOPED_TRACE(option);
        const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + exe.string() + " " + option +
                                " /no/such/folder/out.json 2> " + (dir / "stderr.txt").string();
        const int raw = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
        const std::string err = Slurp(dir / "stderr.txt");
        EXPECT_EQ(err, "frostaloo: " + option + " /no/such/folder/out.json: the folder /no/such/folder does not exist\n");
    }
}

// The generator preview logs where the level data would be kept: "Data Loaded.<folder>/data.json".
fs::path DataFolderOf(const json& dump) {
    for (const json& l : dump["log"]) {
        const std::string text = l["text"];
        if (text.rfind("Data Loaded.", 0) == 0) return fs::path(text.substr(12)).parent_path();
    }
    return {};
}

TEST_F(HostileSimTest, ARunLeavesNoTemporaryFolderUnlessAskedToKeepIt) {
    Outcome o = Sim(R"({"generate": 1})", {"--seconds", "1"});
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path used = DataFolderOf(o.dump);
    ASSERT_EQ(used.string().rfind("/tmp/frostaloo-sim-", 0), 0u) << used;
    EXPECT_FALSE(fs::exists(used));

    o = Sim(R"({"generate": 1})", {"--seconds", "1", "--keep-data"});
    ASSERT_EQ(o.status, 0) << o.err;
    const fs::path kept = DataFolderOf(o.dump);
    EXPECT_NE(o.err.find(kept.string()), std::string::npos) << o.err;  // said where it is
    EXPECT_TRUE(fs::exists(kept / "settings.sqlite"));
    fs::remove_all(kept);
}

// A run killed by --kill-at runs no destructor, so its folder must go (or be named) before.
TEST_F(HostileSimTest, AKilledRunLeavesNoTemporaryFolderUnlessAskedToKeepIt) {
    fl::testing::TempDir made("frostaloo-sim");
    std::ofstream(made.File("settings.sqlite")) << "open store";
    fl::app::SimDataFolder folder{fl::app::AppOptions{}};
    folder.Adopt(made.path);
    folder.BeforeKill();
    EXPECT_FALSE(fs::exists(made.path));

    Outcome o = Sim("", {"--seconds", "3", "--kill-at", "1", "--keep-data"});
    EXPECT_EQ(o.status, 128 + SIGKILL);
    const std::string said = "the run's data is kept in ";
    const size_t at = o.err.find(said);
    ASSERT_NE(at, std::string::npos) << o.err;
    const fs::path kept = o.err.substr(at + said.size(), o.err.find('\n', at) - at - said.size());
    EXPECT_TRUE(fs::exists(kept / "settings.sqlite")) << kept;
    fs::remove_all(kept);
}

TEST_F(HostileSimTest, ABannerThatAlwaysFailsWithTheSmallestDelaysStillLetsTheRunEnd) {
    Outcome o = Sim(R"({"ads":{"banner":{"load":"fail","load_seconds":0,"refresh_seconds":1e-9}}})", {"--seconds", "5"});
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_TRUE(o.dump.is_object());
    // At most one retry a frame since the SDK started the banner, not one per microsecond.
    EXPECT_LE(o.dump["ads"]["banner"]["requests"].size(), 5u * 60u);
}

TEST_F(HostileSimTest, CountersBelowTheirLeastSaneValueReadAsTheirDefaultsWithOneLineEach) {
    Outcome o = Sim(R"({"saved":{"Level":-2147483648,"BonuslvlPlayed":-2147483648}})", {"--seconds", "2.5"});
    ASSERT_EQ(o.status, 0) << o.err;  // under the sanitizers, an overflow would have ended it
    ASSERT_TRUE(o.dump.is_object());
    EXPECT_EQ(o.dump["GameManager"]["m_currentLevel"], 1);
    EXPECT_EQ(o.dump["GameManager"]["m_levelActive"], 0);
    EXPECT_EQ(ErrorLinesWith(o.dump, "\"Level\" holds -2147483648"), 1);
    EXPECT_EQ(ErrorLinesWith(o.dump, "\"BonuslvlPlayed\" holds -2147483648"), 1);
    EXPECT_EQ(o.dump["saved"]["Level"], -2147483648);  // the store keeps what it holds
}

TEST_F(HostileSimTest, BytesThatAreNotUtf8NeverCostTheDump) {
    // A store edited by hand, in a data folder whose name is not UTF-8 either (a Latin-1 home):
    // the store's lines about the bad rows quote that name.
    const fs::path data = dir / "caf\xe9";
    fs::create_directories(data);
    Outcome seeded = Sim(R"({"saved":{"Coins":4321}})", {"--seconds", "0", "--data-dir", data.string()});
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "settings.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES ('PlayerName', 'text', CAST(x'46726f7374e9' AS TEXT)),"
                           " (CAST(x'ff' AS TEXT), 'int', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Outcome o = Sim("{}", {"--seconds", "1", "--data-dir", data.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_TRUE(o.dump.is_object()) << "the dump does not parse";
    EXPECT_EQ(o.dump["saved"]["Coins"], 4321);
    EXPECT_FALSE(o.dump["saved"].contains("PlayerName"));
    EXPECT_EQ(ErrorLinesWith(o.dump, "'PlayerName' reads as its default because its text value is not UTF-8"), 1);
    EXPECT_EQ(ErrorLinesWith(o.dump, "'\\xff' reads as its default because its key is not UTF-8"), 1);
}

TEST_F(HostileSimTest, ARemoteIntegerPastInt64IsSavedAtTheInt32Maximum) {
    const fs::path remote = dir / "remote.json";
    std::ofstream(remote) << R"({"AdmobMemoryLimit": 18446744073709551615, "LevelPerAd": 1})";
    Outcome o = Sim(json{{"services", {{"remote_file", remote.string()}}}}.dump(), {"--seconds", "2"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.dump["saved"]["AdmobMemoryLimit"], 2147483647);
}

}  // namespace
