// Where a level's cash comes from and where it goes, through `frostaloo sim` from boot on two
// small levels (tests/fixtures/level-end-cash, script docs/examples/sell-gate-to-win.json):
// level 1 sells its one decorated donut at a sell gate and takes the plain amount at the win;
// level 2 only picks donuts up, hands four to the stations and delivers the rest into the cake.
// Every figure is summed from the donuts' prices in the snapshots and the sounds, never from the
// cash counter itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/sim_run.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class LevelEndCashRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runner = new fl::testing::SimRunner();
        runner->levels = std::string(FROSTALOO_FIXTURE_DIR) + "/level-end-cash";
        std::ifstream in(fs::path(FROSTALOO_SOURCE_DIR) / "docs/examples/sell-gate-to-win.json");
        std::stringstream script;
        script << in.rdbuf();
        *dump = runner->Run(30, script.str()).dump;
        ASSERT_TRUE(dump->is_object());
    }
    static void TearDownTestSuite() {
        delete runner;
        runner = nullptr;
    }

    static const json& D() { return *dump; }
    static const json& Snap(const char* name) { return D()["snapshots"][name]; }
    static double TimeOf(const char* snapshot) { return Snap(snapshot)["time"].get<double>(); }
    static int Coins(const json& snapshot) { return snapshot["saved"]["Coins"].get<int>(); }

    // The live chain entries of a snapshot.
    static std::vector<json> Chain(const json& snapshot) {
        std::vector<json> out;
        for (const json& b : snapshot["BodyParts"])
            if (!b.is_null()) out.push_back(b);
        return out;
    }
    static int Prices(const std::vector<json>& donuts, size_t from = 0, size_t to = SIZE_MAX) {
        int sum = 0;
        for (size_t i = from; i < donuts.size() && i < to; ++i) sum += donuts[i]["m_price"].get<int>();
        return sum;
    }
    // Start times of `clip` in (after, until].
    static std::vector<double> Starts(const char* clip, double after, double until) {
        std::vector<double> out;
        for (const json& s : D()["sounds"]) {
            const double t = s["time"];
            if (s["clip"] == clip && s["kind"] == "start" && t > after && t <= until) out.push_back(t);
        }
        return out;
    }

    // Made when the suite runs (a listing of the cases makes none).
    static inline fl::testing::SimRunner* runner = nullptr;
    static inline json* dump = new json();
};

// The sale pays the donut's price into the level's cash and into the wallet at once; the win
// then pays the level's cash, which still holds that price, so the sold donut is paid twice.
TEST_F(LevelEndCashRunTest, ASoldDonutPaysTheWalletAtTheGateAndAgainAtTheWin) {
    const std::vector<json> before = Chain(Snap("beforeSale"));
    ASSERT_EQ(before.size(), 1u);
    const int price = before[0]["m_price"];
    const json& layer = before[0]["DonutLayer"];
    EXPECT_TRUE(layer["hasBottomJuice"].get<bool>()) << "decorated on the way to the gate";
    EXPECT_TRUE(Chain(Snap("afterSale")).empty());
    EXPECT_EQ(Snap("afterSale")["m_cash"], Snap("beforeSale")["m_cash"].get<int>() + price);
    EXPECT_EQ(Coins(Snap("beforeSale")), 100);
    EXPECT_EQ(Coins(Snap("afterSale")), 100 + price) << "the wallet is paid at the gate";
    EXPECT_EQ(Starts("s_pass", TimeOf("beforeSale"), TimeOf("afterSale")).size(), 1u);

    const json& win = Snap("win1");
    ASSERT_TRUE(win["WinMultiplier"]["shown"].get<bool>());
    EXPECT_EQ(win["m_cash"], Snap("afterSale")["m_cash"]) << "an empty chain: nothing more to pay";
    // GetCoins pays the plain level cash: the price is in it again.
    EXPECT_EQ(Coins(Snap("finish2")), 100 + price + win["m_cash"].get<int>());
}

// Level 2 has no gates, pick-ups or hazards: its cash at the win is the start value 1, each
// donut's price once when it joined, once at a station or once in the cake.
TEST_F(LevelEndCashRunTest, TheCashAtTheWinIsOnePlusEveryJoinStationAndCakePayment) {
    // The unlock panel's way on (LevelComplete) plays s_levelComplete as level 2 is prepared.
    const std::vector<double> completes = Starts("s_levelComplete", 0, TimeOf("finish2"));
    ASSERT_EQ(completes.size(), 2u) << "level 1's win and its way on";
    const double levelTwo = completes.back() - 1e-6;

    const std::vector<json> atFinish = Chain(Snap("finish2"));
    const std::vector<json> atCake = Chain(Snap("cake2"));
    ASSERT_EQ(Snap("finish2")["GameManager"]["m_currentLevel"], 2);
    ASSERT_EQ(atFinish.size(), 8u) << "the starting donut and the seven on the track";
    ASSERT_EQ(atCake.size(), 4u) << "two donuts at each station";

    const auto joins = Starts("s_stackAdd", levelTwo, TimeOf("finish2"));
    const auto handed = Starts("s_pass", TimeOf("finish2"), TimeOf("cake2"));
    const auto delivered = Starts("s_pass", TimeOf("cake2"), TimeOf("press2"));
    EXPECT_EQ(joins.size(), atFinish.size()) << "each chain donut joined once";
    EXPECT_EQ(handed.size(), atFinish.size() - atCake.size());
    EXPECT_EQ(delivered.size(), atCake.size());

    const int joinPaid = Prices(atFinish);  // no gate raised a price after its join
    // The stations take the front of the chain, its last entries.
    const int stationPaid = Prices(atFinish, atCake.size());
    const int cakePaid = Prices(atCake);
    EXPECT_EQ(Snap("finish2")["m_cash"], 1 + joinPaid);
    EXPECT_EQ(Snap("cake2")["m_cash"], 1 + joinPaid + stationPaid);
    const json& press = Snap("press2");
    ASSERT_TRUE(press["WinMultiplier"]["shown"].get<bool>());
    EXPECT_EQ(press["m_cash"], 1 + joinPaid + stationPaid + cakePaid);
    EXPECT_EQ(D()["saved"]["Coins"],
              Coins(Snap("finish2")) + press["WinMultiplier"]["multiplyVal"].get<int>() * press["m_cash"].get<int>());
    EXPECT_EQ(D()["saved"]["Level"], 3);
}

// The win pays at the press and the flight only shows the coins arriving: a phone dying while
// they fly (0.5 s after the press, 1.2 s before they land) keeps the level's cash and the next
// level number.
TEST_F(LevelEndCashRunTest, AKillDuringTheWinScreensCoinFlightKeepsThePayment) {
    fl::testing::SimRunner again;
    again.levels = runner->levels;
    const std::string data = (fs::path(again.tmp.path) / "data").string();
    std::ofstream(again.tmp.File("win.json")) << R"({"steps": [{"at": 3.0, "drag": 0.01, "over": 0.1},
        {"at": 10.0, "click": "Canvas/ui_winMultiplier/GetCoins"}]})";
    const std::string cmd = again.exe.string() + " sim --seconds 20 --kill-at 10.5 --levels " + again.levels +
                            " --script " + again.tmp.File("win.json") + " --data-dir " + data + " 2>/dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << cmd;
    EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGKILL) << "the shell reports the run died by SIGKILL";

    const json after = again.Run(3, "{}").dump;
    const int paid = Snap("win1")["m_cash"];
    EXPECT_EQ(after["saved"]["Coins"], Coins(Snap("afterSale")) + paid);
    EXPECT_EQ(after["saved"]["Level"], 2);
}

}  // namespace
