/*
 * Checks the soak run at three levels: its verdict on hand-made report series, the seeded choice
 * of how each level is played, and a real 300-level run of the built executable. The first two
 * call the functions directly and need no game. The last starts a child process, then judges it by
 * exit code, printed text and JSON dump, so the executable must already be built beside the test
 * binary.
 */
#include "app/soak.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace fl::app {
namespace {

namespace fs = std::filesystem;

// Reports every 500 levels with one scene's objects following `objects` and memory `rssMiB`.
std::vector<SoakReport> Reports(const std::vector<size_t>& objects, const std::vector<long>& rssMiB) {
    // Both lists are read by the same index, so `rssMiB` needs at least as many entries as
    // `objects`.
    std::vector<SoakReport> out;
    for (size_t i = 0; i < objects.size(); ++i) {
        SoakReport r;
        r.levels = static_cast<int>(500 * (i + 1));
        r.rssKb = rssMiB[i] * 1024;
        // Scene 1 is the scene named in the failure text the rising cases expect.
        r.perScene[1].objects = objects[i];
        out.push_back(r);
    }
    return out;
}

// Objects going 900, 910, 920, 920, 930 rise in three of four spans and fail despite the flat one;
// 900, 940, 910, 945, 905 rises in two and passes. Memory is compared across the series: 100 to
// 112 MiB is 12 % and fails, 100 to 109 is 9 % and passes.
TEST(SoakTest, JudgeFailsMemoryPastTheLimitAndCountsThatKeepRisingButNotPlateaus) {
    struct Case {
        const char* what;
        std::vector<size_t> objects;
        std::vector<long> rss;
        const char* failure;  // a piece of the one failure line, or null for none
    } cases[] = {
        {"flat", {900, 900, 900, 900, 900}, {60, 60, 61, 60, 61}, nullptr},
        {"steps up once, then holds", {900, 950, 950, 950, 950}, {60, 62, 62, 62, 62}, nullptr},
        {"goes up and down", {900, 940, 910, 945, 905}, {60, 63, 61, 64, 62}, nullptr},
        {"one more object every report",
         {900, 901, 902, 903, 904},
         {60, 60, 60, 60, 60},
         "scene 1 objects kept rising"},
        {"rises in three spans of four", {900, 910, 920, 920, 930}, {60, 60, 60, 60, 60}, "objects kept rising"},
        {"memory 12 % up", {900, 900, 900, 900, 900}, {100, 104, 108, 110, 112}, "rss grew 12.0 %"},
        {"memory 9 % up", {900, 900, 900, 900, 900}, {100, 104, 108, 109, 109}, nullptr},
        {"too few reports to call a trend", {900, 901, 902}, {60, 60, 60}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> found = JudgeSoak(Reports(c.objects, c.rss));
        if (!c.failure) {
            // The message is evaluated only when the expectation fails, so `front()` is not called
            // on an empty list.
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        // Exactly one line: a series bad in one respect must not set off the other check too. It
        // also guards the index below.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find(c.failure), std::string::npos) << found[0];
    }
}

TEST(SoakTest, PlayIsDrawnFromTheSeedAloneAndARetryIsNeverThrown) {
    int thrown = 0, declined = 0, closedEarly = 0, showFails = 0, rewardedLoadFails = 0, interstitialFails = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The same seed, attempt and third argument twice: the two choices must agree.
        const SoakChoice a = ChooseSoakPlay(7, attempt, 0), b = ChooseSoakPlay(7, attempt, 0);
        ASSERT_EQ(a.plan.lose, b.plan.lose);
        ASSERT_EQ(a.rewardedShow, b.rewardedShow);
        EXPECT_FALSE(ChooseSoakPlay(7, attempt, 1).plan.lose) << "a level already lost is played to win";
        thrown += a.plan.lose, declined += !a.plan.revive;
        closedEarly += a.rewardedShow == 1, showFails += a.rewardedShow == 2;
        rewardedLoadFails += a.rewardedLoadFails;
        // An attempt where both the load and the show fail counts once, which keeps the total
        // within the 1000 attempts.
        interstitialFails += a.interstitialLoadFails || a.interstitialShowFails;
    }
    // Every way of playing comes round often, and never always.
    for (int n : {thrown, declined, closedEarly, showFails, rewardedLoadFails, interstitialFails}) {
        EXPECT_GT(n, 50);
        EXPECT_LT(n, 950);
    }
    int differ = 0;
    for (int attempt = 0; attempt < 100; ++attempt)
        differ += ChooseSoakPlay(7, attempt, 0).plan.lose != ChooseSoakPlay(8, attempt, 0).plan.lose;
    EXPECT_GT(differ, 10) << "another seed plays another run";
}

// A file that can't be opened gives an empty string, which then shows up as a failed text search
// or a dump that isn't an object.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The soak on its own small set (a cake level, a face level with a thief to lose on, twice, and a
// bonus level): a few hundred levels in seconds, with fails, revives, reloads and failing ads.
TEST(SoakTest, AShortSoakPlaysEveryKindOfLevelAndFindsNothingGrowing) {
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    ASSERT_TRUE(fs::exists(exe)) << exe << " is not built";
    fl::testing::TempDir dir("frostaloo-soak");
    const std::string dump = dir.File("dump.json"), out = dir.File("out.txt");
    // Memory is judged on the full run (make soak): a process this small moves by more than 10 %
    // while the allocator settles.
    const std::string cmd = exe.string() + " sim --levels " + FROSTALOO_FIXTURE_DIR + "/soak-levels" +
                            " --autoplay --levels-to-play 300 --soak --soak-report 50 --soak-rss-limit 60 --data-dir " +
                            dir.File("data") + " --dump " + dump + " > " + out + " 2>&1";
    // `system` returns a wait status, not the exit code; `WEXITSTATUS` means something only once
    // `WIFEXITED` holds.
    const int raw = std::system(cmd.c_str());
    const std::string text = ReadFile(out);
    ASSERT_TRUE(WIFEXITED(raw)) << text;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << text;
    EXPECT_NE(text.find("soak: passed: nothing grew"), std::string::npos) << text;
    // 300 levels at one report per 50 make 6. A line must have the prefix, the level count and the
    // memory figure, so the closing "soak: passed" line isn't counted.
    int reports = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        reports += line.rfind("soak: ", 0) == 0 && line.find(" levels (") != std::string::npos &&
                   line.find("rss ") != std::string::npos;
    EXPECT_EQ(reports, 6) << "one report every 50 levels:\n" << text;
    EXPECT_NE(text.find("scene 1: objects "), std::string::npos) << text;

    // With exceptions off, a missing or cut-off dump parses to a discarded value, which the object
    // check below turns into a plain failure.
    const nlohmann::json d = nlohmann::json::parse(ReadFile(dump), nullptr, false);
    ASSERT_TRUE(d.is_object());
    const nlohmann::json& bot = d["autoplay"];
    EXPECT_EQ(bot["won"], 300);
    EXPECT_GT(bot["lost"].get<int>(), 0) << "some levels were thrown and lost";
    // These sums cover only the level records still kept in the dump, not all 300 wins, because
    // older records are dropped.
    int revives = 0, bonus = 0;
    for (const nlohmann::json& l : bot["levels"]) revives += l["revives"].get<int>(), bonus += l["bonus"].get<bool>();
    EXPECT_GT(revives, 0);
    EXPECT_GT(bonus, 0);
    // The run's own records stayed within their windows, and the dump says what went.
    EXPECT_LE(d["sounds"].size(), Soak::kSoakRecordWindow);
    // Proves the window was really exceeded; without it, the size limit above would also pass on a
    // run too short to fill it.
    EXPECT_GT(d["dropped"]["sounds"].get<int>(), 0);
    EXPECT_LE(bot["levels"].size(), Soak::kSoakRecordWindow);
    EXPECT_GT(bot["recordsDropped"].get<int>(), 0);
}

}  // namespace
}  // namespace fl::app
