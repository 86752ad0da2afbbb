// Track contents as a player meets them through `frostaloo sim`: the real executable, a drag
// script, the dump it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/sim_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

// Runs the sim on a script file against a levels folder; the dump, or null when it failed.
json Sim(const fs::path& script, const fs::path& levels, double seconds) {
    fl::testing::SimRunner sim;
    sim.levels = levels.string();
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    fl::testing::SimResult r = sim.Run(seconds, text.str());
    return r.status == 0 ? r.dump : json(nullptr);
}

double Z(const json& entry) { return entry["position"][2].get<double>(); }

// docs/examples/middle-cut.json on a level of six loose donuts and one block beside the lane:
// the head swerves into the block's lane as the chain passes it, so a donut in the middle of the
// chain hits it with two behind, then swerves back and picks the thrown donuts up again.
TEST(TrackSimRun, AMiddleCutThrowsTheDonutsBehindAheadAndTheyRejoinAtTheTail) {
    const json dump = Sim(kSource / "docs/examples/middle-cut.json", kSource / "tests/fixtures/cut-level", 10.5);
    ASSERT_TRUE(dump.is_object());
    const json& before = dump["snapshots"]["before"];
    const json& cut = dump["snapshots"]["cut"];
    const json& landed = dump["snapshots"]["landed"];

    // The one cut of the run, at an index with at least two donuts behind it.
    int cuts = 0, index = -1;
    double cutTime = 0;
    for (const json& l : dump["log"]) {
        const std::string text = l["text"];
        if (text.rfind("Collide ", 0) != 0) continue;
        ++cuts;
        index = std::stoi(text.substr(8));
        cutTime = l["time"];
    }
    ASSERT_EQ(cuts, 1);
    ASSERT_GT(cutTime, before["time"].get<double>());
    ASSERT_LT(cutTime, cut["time"].get<double>());
    const json& chain = before["BodyParts"];
    ASSERT_GE(index, 1);
    ASSERT_LE(index + 2, static_cast<int>(chain.size()) - 1) << "fewer than two donuts behind the one hit";

    // DroppedParts: the hit donut (gone), then the ones behind it in chain order.
    const json& dropped = cut["DroppedParts"];
    const size_t thrown = chain.size() - static_cast<size_t>(index);
    ASSERT_EQ(dropped.size(), thrown);
    EXPECT_TRUE(dropped[0].is_null());
    EXPECT_EQ(cut["BodyParts"].size(), static_cast<size_t>(index));
    int lost = 0;
    for (size_t k = static_cast<size_t>(index); k < chain.size(); ++k) lost += chain[k]["m_price"].get<int>();
    EXPECT_EQ(cut["m_cash"].get<int>(), before["m_cash"].get<int>() - lost) << "the hit donut's price counts too";

    // Once the throw has landed: loose donuts 8 to 19 ahead of where they were, at height 0.4.
    // Between the snapshot and the cut a donut moves at most 20 units/s.
    const double slack = 20.0 * (cutTime - before["time"].get<double>()) + 1e-3;
    const json& lying = landed["DroppedParts"];
    ASSERT_EQ(lying.size(), thrown);
    for (size_t k = 1; k < thrown; ++k) {
        const json& was = chain[static_cast<size_t>(index) + k];
        const json& now = lying[k];
        SCOPED_TRACE("dropped entry " + std::to_string(k));
        ASSERT_TRUE(now.is_object());
        EXPECT_EQ(now["tag"], "Coin");
        EXPECT_FALSE(now["is_attached"].get<bool>());
        EXPECT_NEAR(now["position"][1].get<double>(), 0.4, 1e-4);
        const double ahead = Z(now) - Z(was);
        EXPECT_GE(ahead, 8.0 - 1e-3);
        EXPECT_LE(ahead, 19.0 + slack);
        EXPECT_EQ(now["m_price"], was["m_price"]);
    }

    // The cut's pulse and sound, at the cut.
    auto near = [&](const json& e) { return std::abs(e["time"].get<double>() - cutTime) < 1e-6; };
    int warnings = 0, knives = 0;
    for (const json& h : dump["haptics"]) warnings += h["kind"] == "Warning" && near(h);
    for (const json& s : dump["sounds"]) knives += s["clip"] == "s_knifeCut" && near(s);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(knives, 1);

    // Picked up again: they join at the tail, and only the hit donut's empty entry stays behind.
    const json& end = dump["BodyParts"];
    ASSERT_EQ(end.size(), chain.size() - 1);
    for (size_t k = static_cast<size_t>(index); k < end.size(); ++k) {
        EXPECT_TRUE(end[k]["is_attached"].get<bool>());
        EXPECT_EQ(end[k]["tag"], "Untagged");
    }
    ASSERT_EQ(dump["DroppedParts"].size(), 1u);
    EXPECT_TRUE(dump["DroppedParts"][0].is_null());
    EXPECT_EQ(dump["m_cash"].get<int>(), before["m_cash"].get<int>() - chain[static_cast<size_t>(index)]["m_price"].get<int>());
}

// The level shipped for measuring the frame (assets/bench-levels) with
// docs/examples/fifty-donut-run.json: the chain holds 50 donuts a few seconds after the first
// drag and still holds them when a 20-second measurement ends, so every frame measured draws the
// same chain.
TEST(TrackSimRun, TheBenchLevelKeepsAFiftyDonutChainForTwentySeconds) {
    const json dump = Sim(kSource / "docs/examples/fifty-donut-run.json", kSource / "assets/bench-levels", 23.1);
    ASSERT_TRUE(dump.is_object());
    for (const char* name : {"gathered", "end"}) {
        const json& snap = dump["snapshots"][name];
        ASSERT_TRUE(snap.is_object()) << name;
        EXPECT_EQ(snap["BodyParts"].size(), 50u) << name;
        EXPECT_FALSE(snap["head"]["finishlineCrossed"].get<bool>()) << name;
        for (const json& donut : snap["BodyParts"]) EXPECT_TRUE(donut["is_attached"].get<bool>()) << name;
    }
}

// docs/examples/two-magnets.json on a level with two magnet pick-ups 20 units apart in the lane
// and loose donuts 3.5 to either side, out of the chain's reach and in the magnet volume's. Each
// row plays it with another rewarded-ad outcome.
struct MagnetRow {
    const char* name;
    const char* ads;     // the script's "ads"
    bool stopsForAd;     // the chain stands while an ad card is up
    bool magnet;         // the magnet runs at some point
};

void PrintTo(const MagnetRow& row, std::ostream* os) { *os << row.name; }

class TwoMagnets : public ::testing::TestWithParam<MagnetRow> {};

TEST_P(TwoMagnets, TheChainIsNeverLeftStoppedAndTheMagnetRunsOnlyWhenEarned) {
    const MagnetRow& row = GetParam();
    std::ifstream in(kSource / "docs/examples/two-magnets.json");
    json script = json::parse(in);
    if (*row.ads) script["ads"] = json::parse(row.ads);
    fl::testing::SimRunner sim;
    sim.levels = (kSource / "tests/fixtures/magnet-level").string();
    const json dump = sim.Run(32.5, script.dump()).dump;
    ASSERT_TRUE(dump.is_object());

    bool stopped = false, magnetic = false;
    double on = -1, off = -1;
    size_t chainAtOff = 0;
    const json* last = nullptr;
    const json* previous = nullptr;
    for (const auto& [name, snap] : dump["snapshots"].items()) {
        const json& head = snap["head"];
        const bool moving = snap["GameConstants"]["IsPlayerMoving"];
        const bool mag = head["isMagnetic"];
        const double time = snap["time"];
        stopped |= !moving;
        magnetic |= mag;
        EXPECT_EQ(head["magnet"]["enabled"], mag) << name << ": the volume is on exactly while the magnet runs";
        if (mag && on < 0) on = time;
        if (!mag && on >= 0 && off < 0) {
            off = time;
            chainAtOff = snap["BodyParts"].size();
        }
        if (off >= 0) EXPECT_EQ(snap["BodyParts"].size(), chainAtOff) << name << ": a donut joined after the magnet ended";
        // The icon drains 1/30 every half second of game time.
        if (previous && mag && (*previous)["head"]["isMagnetic"] && time - (*previous)["time"].get<double>() > 0.49 &&
            time - (*previous)["time"].get<double>() < 0.51)
            EXPECT_NEAR((*previous)["head"]["magnetPowerup"]["fill"].get<double>() - head["magnetPowerup"]["fill"].get<double>(),
                        1.0 / 30, 1e-5)
                << name;
        if (time - (previous ? (*previous)["time"].get<double>() : 0) > 0.3 || !previous) previous = &snap;
        last = &snap;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(stopped, row.stopsForAd);
    EXPECT_EQ(magnetic, row.magnet);
    // However the ads went, the run goes on and nothing waits for an ad any more.
    EXPECT_TRUE((*last)["GameConstants"]["IsPlayerMoving"].get<bool>());
    EXPECT_FALSE((*last)["GameConstants"]["magnetAd"].get<bool>());
    EXPECT_GT((*last)["head"]["position"][2].get<double>(), 200.0);
    if (row.magnet) {
        ASSERT_GE(on, 0);
        ASSERT_GE(off, 0) << "the magnet never ended";
        EXPECT_NEAR(off - on, 15.0, 0.3);
        EXPECT_GE(chainAtOff, 10u) << "loose donuts in the volume's reach join";
    } else {
        EXPECT_EQ((*last)["BodyParts"].size(), 1u) << "no magnet, no donut out of the chain's reach";
    }
}

INSTANTIATE_TEST_SUITE_P(
    AdOutcomes, TwoMagnets,
    ::testing::Values(MagnetRow{"NoAdLoaded", R"({"rewarded": {"load": "fail"}})", false, true},
                      MagnetRow{"Rewarded", "", true, true},
                      MagnetRow{"ClosedEarly", R"({"rewarded": {"show": "closed_early"}})", true, false},
                      MagnetRow{"FailsToShow", R"({"rewarded": {"show": "fail"}})", false, false}),
    [](const ::testing::TestParamInfo<MagnetRow>& i) { return std::string(i.param.name); });

// A broken level file stops the game before anything runs: one line naming the file, the object
// and the field, and no dump. (Every refusal the loader makes has its own row in
// tests/content/level_files_test.cpp; these show that the sim, like play, does not start.)
TEST(TrackSimRun, ABrokenLevelFileStopsTheGameBeforeItStarts) {
    struct Row {
        const char* object;
        const char* mentions;
    };
    const Row rows[] = {
        {R"({"template": "JuiceGate", "position": [0, 0, 30], "components": {"TriggerJuice": {"childIndex": 4}}})",
         "objects[0] (JuiceGate).components.TriggerJuice.childIndex"},
        {R"({"template": "ToppingGate", "position": [0, 0, 30], "components": {"TriggerToppings": {"childIndex": 8}}})",
         "objects[0] (ToppingGate).components.TriggerToppings.childIndex"},
        {R"({"template": "CubeBlock", "position": [0, 0, 30], "name": "Block"})", "objects[0] (CubeBlock).name"},
        {R"({"template": "SprinkleGate", "position": [0, 0, 30]})", "objects[0].template"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        fl::testing::TempDir levels("frostaloo-bad-level");
        std::ofstream(levels.File("01-broken.json"))
            << R"({"name": "Level01_Broken", "floor": {"length": 100}, "objects": [)" << row.object
            << R"(, {"template": "Finish", "position": [0, 0, 60]}, {"template": "CakeGoal", "position": [0, 0, 90]}]})";
        fl::testing::SimRunner sim;
        sim.levels = levels.path;
        sim.expectSuccess = false;
        const fl::testing::SimResult r = sim.Run(3, R"({"steps": [{"at": 2.5, "drag": 1}]})");
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(r.dump.is_null() || r.dump.is_discarded()) << "nothing ran, so no dump";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("01-broken.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(row.mentions), std::string::npos) << r.err;
    }
}

}  // namespace
