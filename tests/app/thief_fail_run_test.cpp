// A thief on a face level, through `frostaloo sim` from boot: level 2 of the shipped set with a
// thief put in the lane the chain runs in. The thief's grab fails the level, the run stops under
// the fail screen, and the revive offer gives way to the game-over panel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class ThiefFailRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tmp = new fl::testing::TempDir("frostaloo-thief-run");
        // The shipped levels, with a thief in level 2's lane at z 45.
        const fs::path levels = fs::path(FROSTALOO_SOURCE_DIR) / "assets/levels";
        const fs::path copy = tmp->File("levels");
        fs::copy(levels, copy, fs::copy_options::recursive);
        const fs::path face = copy / "02-swing-lane.json";
        std::ifstream in(face);
        json level = json::parse(in);
        in.close();
        level["objects"].push_back({{"template", "Thief"}, {"position", {0.5, 0, 45}}});
        std::ofstream(face) << level.dump(2);

        std::ofstream(tmp->File("script.json")) << json{
            {"saved", {{"Level", 2}}},
            {"steps", {{{"at", 3.0}, {"drag", 0.5}, {"over", 0.3}}, {{"at", 5.5}, {"snapshot", "failed"}}}}};
        const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
        const std::string cmd = exe.string() + " sim --seconds 14 --levels " + copy.string() + " --script " +
                                tmp->File("script.json") + " --dump " + tmp->File("dump.json") + " --data-dir " +
                                tmp->File("data") + " 2>/dev/null";
        const int raw = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
        std::ifstream d(tmp->File("dump.json"));
        *dump = json::parse(d, nullptr, false);
        ASSERT_FALSE(dump->is_discarded());
    }
    static void TearDownTestSuite() {
        delete tmp;
        tmp = nullptr;
    }
    static const json& D() { return *dump; }
    // Made when the suite runs (a listing of the cases makes none).
    static inline fl::testing::TempDir* tmp = nullptr;
    static inline json* dump = new json();
};

TEST_F(ThiefFailRunTest, TheGrabFailsTheFaceLevelAndStopsTheRun) {
    const json& failed = D()["snapshots"]["failed"];
    ASSERT_TRUE(failed["FailLevel"]["shown"].get<bool>()) << "the thief has struck by 5.5 s";
    EXPECT_EQ(failed["FailLevel"]["panel"], "revivePanel") << "a rewarded ad is ready";
    EXPECT_FALSE(failed["GameConstants"]["IsPlayerMoving"].get<bool>());
    EXPECT_EQ(failed["head"]["position"], D()["head"]["position"]) << "the head stays where it failed";
    EXPECT_EQ(D()["saved"]["Restart"], 1) << "level 2 is index 1";
    EXPECT_EQ(D()["saved"]["Level"], 2);
    bool failedEvent = false;
    for (const json& e : D()["analytics"])
        failedEvent |= e["kind"] == "progression" && e["fields"][0]["value"] == "Failed" && e["fields"][2]["value"] == "2";
    EXPECT_TRUE(failedEvent);
}

TEST_F(ThiefFailRunTest, TheReviveOfferEndsOnTheGameOverPanelWithOneInterstitial) {
    EXPECT_EQ(D()["FailLevel"]["panel"], "gameOverPanel");
    EXPECT_EQ(D()["FailLevel"]["fillAmount"], 0.0);
    EXPECT_EQ(D()["ads"]["interstitial"]["shows"].size(), 1u);
    EXPECT_FALSE(D()["WinMultiplier"]["shown"].get<bool>()) << "the chain never reached the finish";
}

}  // namespace
