// The shipped levels as a player meets them: every gate and hazard template stands in some
// level, and each level played with its drag script from docs/examples decorates at every gate,
// touches every hazard and logs no error line beyond those the game writes on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/hazard_pieces.h"
#include "content/level_files.h"
#include "content/templates.h"
#include "intended_error_lines.h"
#include "support/game_test.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"

namespace fl {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kSource = fs::path(FROSTALOO_FIXTURE_DIR).parent_path().parent_path();

double Z(const json& donut) { return donut["position"][2].get<double>(); }

void Collect(const std::vector<LevelObjectDesc>& objects, std::set<std::string>& out) {
    for (const LevelObjectDesc& o : objects) {
        out.insert(o.templateName);
        Collect(o.children, out);
    }
}

TEST(ShippedLevelsTest, EveryGateAndHazardTemplateStandsInSomeShippedLevel) {
    testing::QuietLog quiet;
    std::string error;
    ASSERT_TRUE(LevelFiles::Load((kSource / "assets/levels").string(), error)) << error;
    std::set<std::string> used;
    for (const LevelFile& level : LevelFiles::Normal()) Collect(level.objects, used);
    std::vector<std::string> track = Templates::GateNames();
    for (const HazardTemplate& h : HazardTemplates()) track.push_back(h.prefab.name());
    for (const std::string& name : track) EXPECT_TRUE(used.count(name)) << name << " is in no shipped level";
    LevelFiles::Unload();
}

// How many gates and how many hazards or pick-ups the level file of level number `n` places.
void CountTrack(int n, int& gates, int& hazards) {
    testing::QuietLog quiet;
    std::string error;
    ASSERT_TRUE(LevelFiles::Load((kSource / "assets/levels").string(), error)) << error;
    ASSERT_LE(n, static_cast<int>(LevelFiles::Normal().size()));
    std::set<std::string> hazardNames;
    for (const HazardTemplate& h : HazardTemplates()) hazardNames.insert(h.prefab.name());
    std::vector<const LevelObjectDesc*> todo;
    for (const LevelObjectDesc& o : LevelFiles::Normal()[n - 1].objects) todo.push_back(&o);
    gates = hazards = 0;
    while (!todo.empty()) {
        const LevelObjectDesc* o = todo.back();
        todo.pop_back();
        gates += Templates::IsGate(o->templateName) ? 1 : 0;
        hazards += hazardNames.count(o->templateName) ? 1 : 0;
        for (const LevelObjectDesc& c : o->children) todo.push_back(&c);
    }
    LevelFiles::Unload();
}

class ShippedLevelRun : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelRun, DecoratesAtEveryGateAndTouchesEveryHazard) {
    const int n = GetParam();
    int fileGates = 0, fileHazards = 0;
    CountTrack(n, fileGates, fileHazards);
    const fs::path exe = fs::path(FROSTALOO_TEST_BINARY).parent_path() / "frostaloo";
    ASSERT_TRUE(fs::exists(exe));
    char scriptName[32];
    std::snprintf(scriptName, sizeof scriptName, "level-%02d.json", n);
    const fs::path script = kSource / "docs/examples" / scriptName;
    // A folder of this case's own: a fixed name under /tmp is shared by every checkout on the
    // machine, and two runs of the same level at once overwrote each other's dump.
    const testing::TempDir tmp("frostaloo-shipped");
    ASSERT_FALSE(tmp.path.empty());
    const fs::path dir = tmp.path;
    const fs::path dumpPath = dir / "dump.json";
    // Long enough for the longest level to reach its win screen, which waits for a press, so the
    // dump still shows this level's track.
    const std::string cmd = exe.string() + " sim --seconds 80 --script " + script.string() + " --dump " +
                            dumpPath.string() + " --levels " + (kSource / "assets/levels").string() + " > /dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
    std::ifstream in(dumpPath);
    const json dump = json::parse(in);

    const json& track = dump["track"];
    ASSERT_TRUE(track.is_object());
    EXPECT_EQ(dump["GameManager"]["m_currentLevel"], n);
    EXPECT_TRUE(dump["head"]["finishlineCrossed"].get<bool>()) << "the run never reached the finish";
    int gates = 0, hazards = 0;
    for (const json& o : track["objects"]) {
        if (o.contains("decorated")) {
            ++gates;
            EXPECT_GE(o["decorated"].get<int>(), 1) << o["name"] << " decorated nothing";
        }
        if (o.contains("touches")) {
            ++hazards;
            EXPECT_GE(o["touches"].get<int>(), 1) << o["name"] << " at " << o["position"] << " was never touched";
        }
    }
    for (const json& g : track["destroyed"]) {
        ++hazards;
        EXPECT_GE(g["touches"].get<int>(), 1) << g["name"];
    }
    // Every gate and hazard of the file is in the dump (a destroyed one under "destroyed").
    EXPECT_EQ(gates, fileGates);
    EXPECT_EQ(hazards, fileHazards);
    EXPECT_TRUE(dump["WinMultiplier"]["shown"].get<bool>()) << "the level is won";
    for (const json& l : dump["log"])
        if (l["level"] == "error") {
            EXPECT_TRUE(testing::IsIntendedErrorLine(l["text"])) << l["text"] << " at " << l["time"];
        }
}

// The level's cash from what the chain did, read from snapshots every 0.1 s up to the first
// hand-over at the finish: 1 + every join (the donut's value as it joined) + every decoration's
// pay + 2 per cash bill taken - the value of every donut lost to a cut or a thief. Donuts are
// followed by their `id`; a pass is a chain donut whose z crossed the gate's z (every gate spans
// the track), counted apart from the gate's own count.
struct GateKind {
    std::string flag;  // the DonutLayer flag it sets ("is_baked" for the fryer, "" for none)
    int price = 0, pay = 0;
};

GateKind KindOf(const json& object) {
    const std::string t = object["template"];
    const json c = object.value("components", json::object());
    if (t == "JuiceGate")
        return c["TriggerJuice"].value("childIndex", 3) == 5 ? GateKind{"hasTopJuice", 2, 2} : GateKind{"hasBottomJuice", 1, 1};
    if (t == "CreamGate") return {"", 2, 2};
    if (t == "FryerGate") return {"is_baked", 1, 1};
    if (t == "PlateGate") return {"", 1, 1};
    if (t == "ToppingGate") {
        static const GateKind kTop[] = {{}, {"hasBunties", 1, 1}, {"hasNuts", 2, 2}, {"hasStrawberry", 2, 1}, {"hasSprinkles", 1, 1},
                                        {"hasCherry", 2, 2}, {"hasBanana", 2, 2}, {"hasPine", 2, 2}};
        return kTop[c["TriggerToppings"].value("childIndex", 5)];
    }
    return {"-", 0, 0};  // not a decoration gate
}

bool Flag(const json& donut, const std::string& flag) {
    return flag == "is_baked" ? donut["is_baked"].get<bool>() : donut["DonutLayer"][flag].get<bool>();
}

class ShippedLevelCash : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelCash, CashAddsUpAndEveryDonutThatPassesAGateIsDecoratedOnce) {
    const int n = GetParam();
    json level;
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    for (const auto& e : fs::directory_iterator(kSource / "assets/levels"))
        if (e.path().filename().string().rfind(prefix, 0) == 0) level = json::parse(std::ifstream(e.path()));
    ASSERT_TRUE(level.is_object());
    struct Gate {
        double z;
        GateKind kind;
        std::string name;
    };
    std::vector<Gate> gates;
    std::vector<double> shapeGates, sellGates;
    for (const json& o : level["objects"]) {
        const std::string t = o["template"];
        const double z = o["position"][2];
        if (t == "ShapeGate") shapeGates.push_back(z);
        else if (t == "SellGate") sellGates.push_back(z);
        else if (GateKind k = KindOf(o); k.flag != "-") gates.push_back({z, k, t});
    }

    // The level's drag script with a snapshot every 0.1 s, for as long as the slowest chain (every
    // gate slows it, to 12 at the least) takes to reach the end line; the run goes on to the win
    // screen, which waits for a press.
    double finishZ = 0;
    for (const json& o : level["objects"])
        if (o["template"] == "Finish") finishZ = o["position"][2];
    // Snapshots every 0.1 s, and every frame on the dough levels: there a loose dough donut
    // lying just before the glaze gate joins and is turned within a few steps, and a snapshot
    // between the two is what tells the join from the turn.
    const int index = n - 1;
    const bool glazeLevel = index == 2 || index == 3 || index == 6 || index == 7;
    const double every = glazeLevel ? 1.0 / 60 : 0.1;
    const int count = static_cast<int>((finishZ + 20) / 12.0 / every);
    char scriptName[32];
    std::snprintf(scriptName, sizeof scriptName, "level-%02d.json", n);
    json script = json::parse(std::ifstream(kSource / "docs/examples" / scriptName));
    for (int i = 0; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%05d", i);
        script["steps"].push_back({{"at", 3.0 + every * i}, {"snapshot", name}});
    }
    fl::testing::SimRunner sim;
    sim.levels = (kSource / "assets/levels").string();
    const json dump = sim.Run(80, script.dump()).dump;
    ASSERT_TRUE(dump.is_object());

    // Snapshots up to the first hand-over: no donut given to a customer yet.
    std::vector<const json*> snaps;
    for (const auto& [name, snap] : dump["snapshots"].items()) {
        bool handedOver = snap["head"]["finishlineCrossed"].get<bool>() || snap["GameConstants"]["_distributecounter"] != 0;
        for (const json& st : snap["finish"]["stations"]) handedOver |= st["tag"] != "Finish";
        if (handedOver) break;
        snaps.push_back(&snap);
    }
    ASSERT_GT(snaps.size(), 20u);
    const json& last = *snaps.back();

    int joins = 0, pays = 0, losses = 0, sales = 0, shapePasses = 0;
    for (const json& d : (*snaps[0])["BodyParts"])
        if (!d.is_null()) joins += d["m_price"].get<int>();
    std::map<double, int> passes;
    std::map<std::pair<int, double>, json> before;  // (id, gate z) -> the donut before the gate
    auto byId = [](const json& chain) {
        std::map<int, std::pair<size_t, const json*>> out;
        for (size_t i = 0; i < chain.size(); ++i)
            if (!chain[i].is_null()) out[chain[i]["id"].get<int>()] = {i, &chain[i]};
        return out;
    };
    constexpr double kWindow = 1.5;  // half the gate's depth and the donut's, and a little more
    for (size_t s = 1; s < snaps.size(); ++s) {
        const json& a = *snaps[s - 1];
        const json& b = *snaps[s];
        const auto A = byId(a["BodyParts"]);
        const auto B = byId(b["BodyParts"]);
        const double ta = a["time"], tb = b["time"];
        bool lossEvent = false;  // a cut or a thief's grab in this interval
        for (const json& l : dump["log"]) {
            const double t = l["time"];
            const std::string text = l["text"];
            if (t > ta && t <= tb + 1e-9 && (text.rfind("Collide ", 0) == 0 || text == "Hand")) lossEvent = true;
        }
        // Each sale plays the pass clip (the stations, which play it too, come after the window).
        int salesHeard = 0;
        for (const json& c : dump["sounds"]) {
            const double t = c["time"];
            if (t > ta && t <= tb + 1e-9 && c["clip"] == "s_pass" && c["kind"] == "start") ++salesHeard;
        }
        std::set<int> thrown;  // thrown off by a cut: they lie on the track again
        for (const json& d : b["DroppedParts"])
            if (!d.is_null()) thrown.insert(d["id"].get<int>());
        std::vector<int> gone;
        for (const auto& [id, e] : A)
            if (!B.count(id)) gone.push_back(id);
        for (const auto& [id, e] : B) {
            if (A.count(id)) continue;
            const double z = Z(*e.second);
            // A shape gate's copy takes the place of the donut it replaced, and pays 1.
            auto replaced = std::find_if(gone.begin(), gone.end(), [&](int g) {
                return A.at(g).first == e.first && std::abs(Z(*A.at(g).second) - z) < 3;
            });
            const bool atShapeGate =
                std::any_of(shapeGates.begin(), shapeGates.end(), [&](double gz) { return std::abs(gz - z) < 4; });
            if (replaced != gone.end() && atShapeGate) {
                ++shapePasses;
                pays += 1;
                for (const Gate& g : gates)
                    if (auto it = before.find({*replaced, g.z}); it != before.end()) {
                        before[{id, g.z}] = it->second;
                        before.erase(it);
                    }
                gone.erase(replaced);
            } else {
                joins += (*e.second)["m_price"].get<int>();
            }
        }
        // A donut gone from the chain was thrown off by a cut (it is among the dropped ones), sold
        // at a sell gate (as many as the pass clip says, the ones nearest ahead of a sell gate),
        // lost to the cut's block or a thief, or taken by a shop stall, which costs no cash. A cut
        // and a sale can fall in one interval, and a donut can reach a gate from some way back.
        auto toSellGate = [&](int g) {
            double best = 1e9;
            for (double sz : sellGates) best = std::min(best, std::abs(sz - Z(*A.at(g).second)));
            return best;
        };
        std::vector<int> untracked;
        for (int g : gone) {
            const int price = (*A.at(g).second)["m_price"].get<int>();
            if (thrown.count(g)) losses += price;
            else untracked.push_back(g);
            for (const Gate& gate : gates) before.erase({g, gate.z});
        }
        std::sort(untracked.begin(), untracked.end(), [&](int x, int y) { return toSellGate(x) < toSellGate(y); });
        for (size_t k = 0; k < untracked.size(); ++k) {
            const int price = (*A.at(untracked[k]).second)["m_price"].get<int>();
            if (static_cast<int>(k) < salesHeard) sales += price;
            else if (lossEvent) losses += price;
        }
        // A thrown donut lying at a sell gate can join and be sold within one interval: it leaves
        // the dropped ones without showing in the chain. It paid its price twice, or, cut again,
        // nothing.
        int unheard = salesHeard - static_cast<int>(untracked.size());
        for (const json& d : a["DroppedParts"]) {
            if (d.is_null()) continue;
            const int id = d["id"].get<int>();
            if (thrown.count(id) || B.count(id) || A.count(id)) continue;
            const int price = d["m_price"].get<int>();
            joins += price;
            if (unheard-- > 0) sales += price;
            else losses += price;
        }
        for (const auto& [id, e] : B) {
            const json& now = *e.second;
            const double z = Z(now);
            if (auto was = A.find(id); was != A.end()) {
                // What this donut gained in the interval, explained by the gates it is at.
                const json& then = *was->second.second;
                const int rose = now["m_price"].get<int>() - then["m_price"].get<int>();
                int explained = 0;
                for (const Gate& g : gates) {
                    // At the gate at either snapshot, or rushed past it in between.
                    const bool crossed = std::min(z, Z(then)) < g.z && g.z < std::max(z, Z(then));
                    if (std::abs(g.z - z) >= 3 && std::abs(g.z - Z(then)) >= 3 && !crossed) continue;
                    if (g.kind.flag.empty()) {
                        const int times = rose > 0 ? rose / g.kind.price : 0;
                        pays += times * g.kind.pay;
                        explained += times * g.kind.price;
                    } else if (Flag(now, g.kind.flag) && !Flag(then, g.kind.flag)) {
                        pays += g.kind.pay;
                        explained += g.kind.price;
                    }
                }
                EXPECT_EQ(rose, explained) << id << " at z " << z << ", t " << tb << ": its price moved by more than its decorations";
            }
            for (const Gate& g : gates) {
                const std::pair<int, double> key{id, g.z};
                if (z < g.z - kWindow) {
                    before[key] = now;
                } else if (z > g.z + kWindow) {
                    auto it = before.find(key);
                    if (it == before.end()) continue;
                    ++passes[g.z];
                    const json& then = it->second;
                    SCOPED_TRACE(g.name + " at z " + std::to_string(g.z) + ", donut " + std::to_string(id) + ", t " + std::to_string(tb));
                    if (g.kind.flag.empty()) {
                        EXPECT_EQ(now["m_price"].get<int>() - then["m_price"].get<int>(), g.kind.price) << "decorated once per pass";
                    } else if (g.kind.flag != "hasTopJuice" &&
                               (g.kind.flag != "hasSprinkles" || now["name"].get<std::string>().find("Dough") != std::string::npos)) {
                        // Upper juice goes only to every fifth donut and the last; sprinkles only on dough.
                        EXPECT_TRUE(Flag(now, g.kind.flag)) << "passed without " << g.kind.flag;
                    }
                    before.erase(it);
                }
            }
        }
    }

    int bills = 0;
    for (const json& g : last["track"]["destroyed"]) bills += g["tag"] == "Cash";
    EXPECT_EQ(last["m_cash"].get<int>(), 1 + joins + pays + sales + 2 * bills - losses)
        << "joins " << joins << ", decoration pays " << pays << ", sales " << sales << ", bills " << bills << ", losses "
        << losses << " at t "
        << last["time"];
    // Elsewhere the shape gate before the first donuts turns only the starting donut; on a dough
    // level the glaze gate turns every raw-dough donut that reaches it.
    if (glazeLevel)
        EXPECT_GE(shapePasses, 1) << "the glaze gate turned no dough";
    else
        EXPECT_EQ(shapePasses, 1) << "the shape gate before the first donuts turns the starting donut";
    // Every gate the chain got through counted at least the donuts that went all the way through.
    for (const json& o : last["track"]["objects"]) {
        if (!o.contains("decorated")) continue;
        const double z = o["position"][2];
        if (passes.count(z)) EXPECT_GE(o["decorated"].get<int>(), passes[z]) << o["name"] << " at z " << z;
    }
    EXPECT_FALSE(passes.empty());
    // Whatever slowed the chain, it is back at 20 by the end of the level.
    EXPECT_FLOAT_EQ(dump["head"]["playerSpeed"].get<float>(), 20.0f);
}

// Level numbers 1 to the number of shipped level files.
std::vector<int> ShippedNumbers() {
    std::vector<int> out;
    for (const auto& e : fs::directory_iterator(kSource / "assets/levels"))
        if (e.path().extension() == ".json") out.push_back(static_cast<int>(out.size()) + 1);
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachLevel, ShippedLevelCash, ::testing::ValuesIn(ShippedNumbers()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

INSTANTIATE_TEST_SUITE_P(EachLevel, ShippedLevelRun, ::testing::ValuesIn(ShippedNumbers()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
}  // namespace fl
