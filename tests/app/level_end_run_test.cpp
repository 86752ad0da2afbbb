// A whole level as a player plays it, through `frostaloo sim` from boot: level 1 with one drag,
// the finish stations, the end line and the cake, the win screen, the pointer stopped, the
// unlock panel skipped, and level 2 started by a drag (docs/examples/level-one-to-two.json).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The cases share one finished run: SetUpTestSuite plays the game once and parses its dump, and
// each case only reads that result through D(). The cases can therefore run in any order, but a
// change to the script or to the run's length reaches them all.
class LevelEndRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tmp = new fl::testing::TempDir("frostaloo-level-end-run");
        const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
        const fs::path script = fs::path(FROSTALOO_SOURCE_DIR) / "docs/examples/level-one-to-two.json";
        const std::string out = tmp->File("dump.json");
        const std::string cmd = exe.string() + " sim --seconds 30 --script " + script.string() + " --dump " + out +
                                " --data-dir " + tmp->File("data") + " 2>/dev/null";
        // std::system returns a wait status, not an exit code, so it is unpacked first; a run that
        // ended on a signal fails here too.
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
        std::ifstream in(out);
        *dump = json::parse(in, nullptr, false);
        // The parse above is told not to throw, so a missing or cut-off dump comes back as a
        // discarded value and is caught here.
        ASSERT_FALSE(dump->is_discarded());
    }
    static void TearDownTestSuite() { delete tmp; tmp = nullptr; }

    // The reference is const, so indexing it cannot add a key: a name passed to [] must already
    // exist in the dump.
    static const json& D() { return *dump; }
    static std::vector<double> SoundStarts(const char* clip) {
        std::vector<double> out;
        for (const json& s : D()["sounds"])
            if (s["clip"] == clip && s["kind"] == "start") out.push_back(s["time"]);
        return out;
    }

    // Made when the suite runs (a listing of the cases makes none).
    static inline fl::testing::TempDir* tmp = nullptr;
    static inline json* dump = new json();
};

TEST_F(LevelEndRunTest, TheWinPaysTheStoppedPointersAmountAndLevelTwoStarts) {
    const json& press = D()["snapshots"]["press"];
    ASSERT_TRUE(press["WinMultiplier"]["shown"].get<bool>());
    const int multiplier = press["WinMultiplier"]["multiplyVal"];
    const int cash = press["m_cash"];
    // The wallet starts from 100, so a level cash of 50 with the pointer on 3 must leave 250. Both
    // factors come from the snapshot taken at the press.
    EXPECT_EQ(D()["saved"]["Coins"], 100 + multiplier * cash);
    EXPECT_EQ(D()["saved"]["Level"], 2);
    EXPECT_EQ(D()["GameManager"]["m_currentLevel"], 2);
    EXPECT_TRUE(D()["GameConstants"]["IsPlayerMoving"].get<bool>()) << "level 2 runs after its drag";
    EXPECT_EQ(D()["ads"]["interstitial"]["shows"].size(), 1u) << "one interstitial with the win screen";
}

// Sums the prices of the entries still in the chain and, if asked, counts them. Null entries are
// skipped in both, so prices 5, null, 7 give 12 and two donuts.
static int ChainValue(const json& snapshot, int* donuts = nullptr) {
    int value = 0, count = 0;
    for (const json& b : snapshot["BodyParts"])
        if (!b.is_null()) {
            value += b["m_price"].get<int>();
            ++count;
        }
    if (donuts) *donuts = count;
    return value;
}

// Every donut the chain carries into the finish is handed over once: four at the two stations,
// the rest into the cake, each paying its price into the level's cash.
TEST_F(LevelEndRunTest, EveryDonutOfTheFinishIsHandedOverOnceAndTheCakePaysTheRest) {
    int atFinish = 0, atCake = 0;
    ChainValue(D()["snapshots"]["finish"], &atFinish);
    const json& cake = D()["snapshots"]["cake"];
    const int cakeValue = ChainValue(cake, &atCake);
    // More than four are needed: with exactly four the stations would empty the chain and the cake
    // checks below would compare nothing with nothing.
    ASSERT_GT(atFinish, 4);
    EXPECT_EQ(atCake, atFinish - 4) << "two donuts at each station";
    EXPECT_EQ(D()["snapshots"]["press"]["m_cash"], cake["m_cash"].get<int>() + cakeValue);
    // The sound is counted over the whole run, so this also needs a script that sells nothing at a
    // gate, where the same clip plays.
    EXPECT_EQ(SoundStarts("s_pass").size(), static_cast<size_t>(atFinish)) << "one per donut handed over";
    EXPECT_EQ(SoundStarts("s_levelComplete").size(), 2u) << "the win and the way on";
    int success = 0;
    for (const json& h : D()["haptics"]) success += h["kind"] == "Success";
    EXPECT_EQ(success, 1) << "the level completes once";
}

TEST_F(LevelEndRunTest, TheUnlockPanelShowedFortyPercentAndKeptIt) {
    // The dump holds a decimal number; reading it as a float allows an exact comparison with the
    // float literal.
    EXPECT_EQ(D()["saved"]["Render"].get<float>(), 0.595000386f);
    const json& unlock = D()["snapshots"]["unlock"]["UnlockShape"];
    EXPECT_TRUE(unlock["shown"].get<bool>());
    EXPECT_TRUE(unlock["skipButton"].get<bool>());
    // This reads the state at the end of the run, while the two checks above read the snapshot
    // taken with the panel open.
    EXPECT_FALSE(D()["UnlockShape"]["shown"].get<bool>());
}

TEST_F(LevelEndRunTest, TheAnalyticsTellTheLevelsInOrder) {
    std::vector<std::string> seen;
    for (const json& e : D()["analytics"]) {
        // Fields are read by position, so the order in which an event writes them is part of what
        // this case checks.
        if (e["kind"] == "event" && (e["name"] == "Level_Start" || e["name"] == "Level_End"))
            seen.push_back(e["name"].get<std::string>() + " " + std::to_string(e["fields"][0]["value"].get<int>()));
        if (e["kind"] == "progression" && e["fields"][0]["value"] == "Completed")
            seen.push_back("completed " + e["fields"][2]["value"].get<std::string>());
    }
    // Comparing the whole list also catches a repeated event or a second Level_End before the run
    // stops.
    EXPECT_EQ(seen, (std::vector<std::string>{"Level_Start 1", "Level_End 1", "completed 1", "Level_Start 2"}));
}

}  // namespace
