// Track contents as a player meets them through `frostaloo sim`: the real executable, a drag
// script, the dump it writes.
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

const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

// Runs the sim on a script file against a levels folder; the dump, or null when it failed.
json Sim(const fs::path& script, const fs::path& levels, double seconds) {
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    fl::testing::TempDir tmp("frostaloo-track-sim");
    const std::string dump = tmp.File("dump.json");
    const std::string cmd = exe.string() + " sim --seconds " + std::to_string(seconds) + " --script " + script.string() +
                            " --levels " + levels.string() + " --dump " + dump + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) return nullptr;
    std::ifstream in(dump);
    return json::parse(in, nullptr, false);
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

}  // namespace
