// The bot as a tester runs it, through the real executable: every shipped level won from fresh
// saved settings, with a chain at the finish line and at least the cash docs/levels.md lists for it;
// thirty levels in a row on seed 7 with no error line the game does not write on purpose.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/level_files.h"
#include "intended_error_lines.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

struct SimRun {
    int status = -1;
    std::string out;
    json dump;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The "least cash at the finish" column of the level table in docs/levels.md, by level file.
std::map<std::string, int> LeastCashFigures() {
    std::map<std::string, int> out;
    std::istringstream doc(ReadFile(kSource / "docs/levels.md"));
    std::string line;
    int column = -1;
    auto cells = [](const std::string& row) {
        std::vector<std::string> c;
        std::stringstream ss(row);
        std::string cell;
        while (std::getline(ss, cell, '|')) {
            const auto a = cell.find_first_not_of(" `"), b = cell.find_last_not_of(" `");
            c.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        return c;  // c[0] is what comes before the first bar
    };
    while (std::getline(doc, line)) {
        if (line.rfind("|", 0) != 0) {
            column = -1;
            continue;
        }
        const std::vector<std::string> c = cells(line);
        if (column < 0) {
            for (size_t i = 0; i < c.size(); ++i)
                if (c[i] == "Least cash at the finish") column = static_cast<int>(i);
            continue;
        }
        if (static_cast<int>(c.size()) > column && c[1].find(".json") != std::string::npos)
            out[c[1]] = std::atoi(c[static_cast<size_t>(column)].c_str());
    }
    return out;
}

bool HoldsTemplate(const std::vector<LevelObjectDesc>& objects, const std::string& name) {
    for (const LevelObjectDesc& o : objects)
        if (o.templateName == name || HoldsTemplate(o.children, name)) return true;
    return false;
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
        std::string error;
        ASSERT_TRUE(LevelFiles::Load((kSource / "assets/levels").string(), error)) << error;
        figures = LeastCashFigures();
    }
    void TearDown() override { LevelFiles::Unload(); }

    // A fresh data folder each run: fresh saved settings.
    SimRun Sim(const std::string& args, const std::string& script = "{}") {
        fl::testing::TempDir dir("frostaloo-autoplay");
        const std::string scriptPath = dir.File("script.json"), dumpPath = dir.File("dump.json");
        std::ofstream(scriptPath) << script;
        const std::string cmd = exe.string() + " sim --autoplay " + args + " --script " + scriptPath + " --dump " +
                                dumpPath + " --data-dir " + dir.File("data") + " > " + dir.File("out.txt") +
                                " 2>/dev/null";
        SimRun r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(dir.File("out.txt"));
        if (std::ifstream d(dumpPath); d) r.dump = json::parse(d, nullptr, false);
        return r;
    }

    // A level won: its ending ran with donuts left and the cash reached its figure.
    void ExpectWon(const json& rec, const LevelFile& file, const std::string& key) {
        SCOPED_TRACE(key);
        const bool face = HoldsTemplate(file.objects, "FaceEnd");
        EXPECT_EQ(rec["name"], file.name);
        EXPECT_EQ(rec["ending"], face ? "face" : "cake");
        EXPECT_GE(rec["chainAtFinish"].get<int>(), 1) << "the ending ran on an empty chain";
        ASSERT_TRUE(figures.count(key)) << "docs/levels.md has no least cash for " << key;
        EXPECT_GE(rec["cashAtFinish"].get<int>(), figures[key]);
    }

    static void ExpectOnlyIntendedErrorLines(const json& dump) {
        for (const json& l : dump["log"])
            if (l["level"] == "error") {
                EXPECT_TRUE(fl::testing::IsIntendedErrorLine(l["text"])) << l["text"];
            }
    }

    fs::path exe;
    std::map<std::string, int> figures;
};

// With rewarded ads that never load no bonus is offered, so level k is the level file at index
// k - 1; each must reach its win screen (the game's own "Level_End" for it says so).
TEST_F(AutoplayTest, EveryShippedLevelIsWonFromFreshSettings) {
    const std::vector<LevelFile>& levels = LevelFiles::Normal();
    const int n = static_cast<int>(levels.size());
    const SimRun r = Sim("--levels-to-play " + std::to_string(n), R"({"ads": {"rewarded": {"load": "fail"}}})");
    ASSERT_EQ(r.status, 0) << r.out;
    const json& bot = r.dump["autoplay"];
    ASSERT_EQ(bot["won"], n) << bot.dump(1);
    EXPECT_EQ(bot["lost"], 0);
    ASSERT_EQ(bot["levels"].size(), static_cast<size_t>(n));
    std::set<int> ended;
    for (const json& e : r.dump["analytics"])
        if (e.value("name", "") == "Level_End") ended.insert(e["fields"][0]["value"].get<int>());
    for (int k = 1; k <= n; ++k) {
        const json& rec = bot["levels"][static_cast<size_t>(k - 1)];
        EXPECT_EQ(rec["level"], k);
        EXPECT_EQ(rec["index"], k - 1);
        EXPECT_TRUE(ended.count(k)) << "no win screen for level " << k;
        const LevelFile& file = levels[static_cast<size_t>(k - 1)];
        ExpectWon(rec, file, fs::path(file.path).filename().string());
    }
    ExpectOnlyIntendedErrorLines(r.dump);
}

// Each bonus level, the only one its folder offers: the bot takes the offer on level 5.
TEST_F(AutoplayTest, EachBonusLevelIsWonWhenItIsTheOneOnOffer) {
    ASSERT_FALSE(LevelFiles::Bonus().empty());
    for (const LevelFile& bonus : LevelFiles::Bonus()) {
        const std::string key = "bonus/" + fs::path(bonus.path).filename().string();
        fl::testing::TempDir set("frostaloo-autoplay-set");
        fs::create_directories(fs::path(set.path) / "bonus");
        for (const LevelFile& l : LevelFiles::Normal())
            fs::create_symlink(fs::absolute(l.path), fs::path(set.path) / fs::path(l.path).filename());
        fs::create_symlink(fs::absolute(bonus.path), fs::path(set.path) / key);
        const SimRun r = Sim("--levels-to-play 5 --levels " + set.path);
        ASSERT_EQ(r.status, 0) << key << "\n" << r.out;
        const json& levels = r.dump["autoplay"]["levels"];
        ASSERT_EQ(levels.size(), 5u) << key << "\n" << r.out;
        const json& rec = levels[4];
        EXPECT_EQ(rec["level"], 5);
        EXPECT_TRUE(rec["bonus"].get<bool>()) << key;
        ExpectWon(rec, bonus, key);
    }
}

// Past the last level file the game draws an index from 2 to N - 1 for every level; the bot
// wins them all too and the log holds only the lines the game writes on purpose.
TEST_F(AutoplayTest, ThirtyLevelsInARowOnSeedSeven) {
    const int n = static_cast<int>(LevelFiles::Normal().size());
    const SimRun r = Sim("--levels-to-play 30 --seed 7");
    ASSERT_EQ(r.status, 0) << r.out;
    const json& bot = r.dump["autoplay"];
    EXPECT_EQ(bot["won"], 30);
    EXPECT_EQ(bot["lost"], 0);
    EXPECT_TRUE(bot["stuck"].is_null()) << bot["stuck"];
    int drawn = 0;
    for (const json& rec : bot["levels"]) {
        EXPECT_NE(rec["ending"], "fail") << rec.dump();
        EXPECT_GE(rec["chainAtFinish"].get<int>(), 1) << rec.dump();
        if (rec["level"].get<int>() <= n || rec["bonus"].get<bool>()) continue;
        ++drawn;
        EXPECT_GE(rec["index"].get<int>(), 2) << rec.dump();
        EXPECT_LT(rec["index"].get<int>(), n) << rec.dump();
    }
    EXPECT_GT(drawn, 0);
    EXPECT_NE(r.out.find("autoplay: 30 of 30 levels won"), std::string::npos) << r.out;
    ExpectOnlyIntendedErrorLines(r.dump);
}

// A face level whose lane a row of thieves closes fails on the first contact: with no rewarded
// ad there is no revive, and three lost attempts stop the run naming the level.
TEST_F(AutoplayTest, ALevelItCannotWinStopsTheRunNamingIt) {
    const std::string set = (fs::path(FROSTALOO_FIXTURE_DIR) / "autoplay-thief-wall").string();
    const SimRun r = Sim("--levels-to-play 2 --levels " + set, R"({"ads": {"rewarded": {"load": "fail"}}})");
    EXPECT_EQ(r.status, 1);
    const json& bot = r.dump["autoplay"];
    EXPECT_EQ(bot["stuck"], "level 2 lost 3 times in a row");
    ASSERT_EQ(bot["levels"].size(), 4u) << bot.dump(1);
    EXPECT_EQ(bot["levels"][0]["ending"], "cake");
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(bot["levels"][i]["level"], 2);
        EXPECT_EQ(bot["levels"][i]["ending"], "fail");
    }
}

// The same wall with a rewarded ad ready: the bot takes the revive and the run ends at the face.
TEST_F(AutoplayTest, ARevivedRunGoesOnToItsEnding) {
    const std::string set = (fs::path(FROSTALOO_FIXTURE_DIR) / "autoplay-thief-wall").string();
    const SimRun r = Sim("--levels-to-play 2 --levels " + set);
    ASSERT_EQ(r.status, 0) << r.out;
    const json& last = r.dump["autoplay"]["levels"].back();
    EXPECT_EQ(last["level"], 2);
    EXPECT_EQ(last["ending"], "face");
    EXPECT_EQ(last["revives"], 1);
}

// A revive whose rewarded ad pays nothing (closed early, or it fails to show) leaves the fail
// screen up without the offer: the bot restarts, as a player would, instead of waiting on it.
TEST_F(AutoplayTest, AReviveThatPaysNothingIsFollowedByARestart) {
    const std::string set = (fs::path(FROSTALOO_FIXTURE_DIR) / "autoplay-thief-wall").string();
    for (const char* show : {"closed_early", "fail"}) {
        SCOPED_TRACE(show);
        const SimRun r =
            Sim("--levels-to-play 2 --levels " + set, std::string(R"({"ads": {"rewarded": {"show": ")") + show + R"("}}})");
        EXPECT_EQ(r.status, 1);
        const json& bot = r.dump["autoplay"];
        EXPECT_EQ(bot["stuck"], "level 2 lost 3 times in a row");
        ASSERT_EQ(bot["levels"].size(), 4u) << bot.dump(1);
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(bot["levels"][i]["ending"], "fail");
    }
}

// A bonus offer whose ad closes early stays up: the bot skips it and plays on.
TEST_F(AutoplayTest, ABonusOfferWhoseAdPaysNothingIsSkipped) {
    const SimRun r = Sim("--levels-to-play 6", R"({"ads": {"rewarded": {"show": "closed_early"}}})");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const json& l : r.dump["autoplay"]["levels"]) EXPECT_FALSE(l["bonus"].get<bool>()) << l.dump();
    EXPECT_NE(r.out.find("autoplay: 6 of 6 levels won"), std::string::npos) << r.out;
}

// Refused before anything runs, naming the option.
TEST_F(AutoplayTest, LevelsToPlayNeedsTheBotAndOneLevelAtLeast) {
    fl::testing::TempDir dir("frostaloo-autoplay-args");
    for (const char* args : {" sim --levels-to-play 3", " sim --autoplay --levels-to-play 0"}) {
        const int raw = std::system((exe.string() + args + " > /dev/null 2> " + dir.File("err.txt")).c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) != 0) << args;
        EXPECT_NE(ReadFile(dir.File("err.txt")).find("--levels-to-play"), std::string::npos) << args;
    }
}

}  // namespace
}  // namespace fl
