/*
 * Checks how LevelGenerator turns a level record into a track. Most tests use the small fixture
 * scene: they put hand-made records into GameConstants, call GenerateLevel and then read back
 * which pieces are shown, where machines, obstacles, donuts and gates stand, and what was logged.
 * Between them they cover a full build, a rebuild over an earlier one, level numbers past the end
 * and records with bad indices. The last test runs the shipped data file through the preview
 * scene.
 */
#include "level/level_generator.h"

#include <gtest/gtest.h>

#include <set>

#include "content/scenes.h"
#include "generator_fixture.h"
#include "platform/resources.h"
#include "startup/save_data_progress.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saved_settings.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

using testing_fixture::BuildGeneratorScene;

class LevelGeneratorTest : public testing::GameTest {
protected:
    void SetUp() override {
        gen = BuildGeneratorScene(world);
        Frames(1);
    }

    void SetRecords(std::vector<Levels> records) { GameConstants::Instance().level = std::move(records); }
    // Reads the child's own active flag, whatever the state of its holder. The fixture creates
    // floor and machine pieces hidden, so a shown one was switched on by a build.
    static bool Shown(const Ref<GameObject>& holder, int child) {
        return holder->transform().GetChild(child)->gameObject().activeSelf();
    }
    // Matches part of a name, so "Gate_" counts copies of both gate templates and "Dounut_5" finds
    // "Dounut_5(Clone)". Objects waiting to be destroyed are left out.
    int Named(std::string_view part) const {
        int n = 0;
        for (auto& o : world.objects())
            if (!o->destroyPending() && o->name.find(part) != std::string::npos) ++n;
        return n;
    }

    LevelGenerator* gen = nullptr;
};

// A record that touches each kind of part. Lists pair up by index: _machine[i] stands at spawn
// point _machinePoints[i], and obstacles and gates work the same way with their own point lists.
// _bodyPos has no partner, as the saved "Shape" picks the donut template.
Levels Record(int no) {
    Levels r;
    r._levelNo = no;
    r._floor = {1, 0, 2};                // A1, B0, and B2 as the second piece on holder B
    r._machine = {0, 0, 1};             // two machines of kind 0
    r._machinePoints = {0, 1, 2};
    r._obstacle = {0, 0};
    r._obstaclePoints = {1, 0};
    r._bodyPos = {2, 0};
    r._gate = {1};
    r._gatePoints = {2};
    return r;
}

TEST_F(LevelGeneratorTest, BuildsEveryPartOfTheRecordAtItsPoints) {
    SetRecords({Record(1)});
    gen->GenerateLevel(1);

    // Entry i of _floor picks a child of holder i, except that the last goes to the second-to-last
    // entry's holder. For {1, 0, 2}: child 1 on holder 0, child 0 on holder 1, then child 2 on
    // holder 1 as well.
    EXPECT_FALSE(Shown(gen->Floor[0], 0));
    EXPECT_TRUE(Shown(gen->Floor[0], 1));
    EXPECT_TRUE(Shown(gen->Floor[1], 0));
    EXPECT_FALSE(Shown(gen->Floor[1], 1));
    EXPECT_TRUE(Shown(gen->Floor[1], 2));  // the last entry lands on the second-to-last holder

    // Two machines of one kind take children 0 and 1 of its holder.
    Transform& kind0 = gen->Machine[0]->transform();
    EXPECT_TRUE(kind0.GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(kind0.GetChild(1)->gameObject().activeSelf());
    EXPECT_EQ(kind0.GetChild(0)->position(), Vec3(0, 0, 5));
    EXPECT_EQ(kind0.GetChild(1)->position(), Vec3(0.1f, 0, 10));
    // Holds how many copies of a kind are in use: two of kind 0 and one of kind 1. The count
    // before a placement is the child the next machine takes.
    EXPECT_EQ(gen->machineIndex, (std::vector<int>{2, 1}));

    // x = 0 keeps no rotation; x = 0.1 turns the machine by 180 degrees about y.
    Vec3 atZero = kind0.GetChild(0)->eulerAngles();
    Vec3 atRight = kind0.GetChild(1)->eulerAngles();
    EXPECT_NEAR(atZero.y, 0.0f, 1e-3f);
    EXPECT_NEAR(atRight.y, 180.0f, 1e-3f);
    EXPECT_NEAR(gen->Machine[1]->transform().GetChild(0)->eulerAngles().y, 0.0f, 1e-3f);  // x = -0.5

    Transform& obstacles = gen->Obstacle->transform();
    ASSERT_EQ(obstacles.childCount(), 2);
    // _obstaclePoints is {1, 0}, so the first obstacle stands on the second point, at z = 12, and
    // the second on the first, at z = 7.
    EXPECT_EQ(obstacles.GetChild(0)->position(), Vec3(-1, 0, 12));
    EXPECT_EQ(obstacles.GetChild(1)->position(), Vec3(1, 0, 7));

    // Loose donuts: template 5 (saved "Shape" absent reads 5 here), tagged "Coin", no parent.
    auto coins = world.FindGameObjectsWithTag("Coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[0]->name, "Dounut_5(Clone)");
    // _bodyPos {2, 0} picks body points 2 and 0, in that order.
    EXPECT_EQ(coins[0]->transform().position(), Vec3(-0.5f, 0, 4));
    EXPECT_EQ(coins[1]->transform().position(), Vec3(0, 0, 2));
    EXPECT_EQ(coins[0]->transform().parent(), nullptr);

    ASSERT_EQ(gen->gates.size(), 1u);
    EXPECT_EQ(gen->gates[0]->name, "Gate_Star(Clone)");
    EXPECT_EQ(gen->gates[0]->transform().position(), Vec3(-0.5f, 0, 15));  // gates stand on spawn points
    EXPECT_FALSE(Log::Contains("LevelGenerator"));
}

TEST_F(LevelGeneratorTest, ASecondBuildClearsTheFirstButKeepsItsLooseDonuts) {
    Levels small = Record(2);
    // The record starts as a copy of Record(2), so its obstacle and gate point lists still have
    // entries. With no obstacles or gates to place, they have no effect.
    small._floor = {0, 1};
    small._machine = {1};
    small._machinePoints = {0};
    small._obstacle = {};
    small._bodyPos = {1};
    small._gate = {};
    SetRecords({Record(1), small});
    gen->GenerateLevel(1);
    Frames(1);
    // Saved between the two builds, so that donuts of the first and second build carry different
    // names and can be counted apart.
    WriteSaved(keys::Shape, 2);
    gen->GenerateLevel(2);
    Frames(1);

    // Two entries: both pieces go on holder 0, and holder 1 is cleared.
    EXPECT_TRUE(Shown(gen->Floor[0], 0));
    // With {0, 1} the last entry is entry 1, and the second-to-last holder is holder 0, so it
    // shows children 0 and 1 there.
    EXPECT_TRUE(Shown(gen->Floor[0], 1));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(gen->Floor[1], i));
    EXPECT_FALSE(Shown(gen->Machine[0], 0));
    EXPECT_FALSE(Shown(gen->Machine[0], 1));
    EXPECT_TRUE(Shown(gen->Machine[1], 0));
    EXPECT_EQ(gen->Obstacle->transform().childCount(), 0);
    EXPECT_EQ(Named("Gate_"), 0);
    EXPECT_TRUE(gen->gates.empty());
    EXPECT_EQ(Named("Dounut_5"), 2);  // from the first build, still lying on the track
    EXPECT_EQ(Named("Dounut_2"), 1);  // saved "Shape" picks the template
}

TEST_F(LevelGeneratorTest, ALevelPastTheEndDrawsAnEarlierRecordButNeverTheLast) {
    std::vector<Levels> ten;
    for (int i = 1; i <= 10; ++i) {
        Levels r;
        r._levelNo = i;
        // Two entries are the fewest that build without a complaint; a single one is logged as an
        // error.
        r._floor = {0, 0};
        r._machine = r._machinePoints = r._bodyPos = {};
        ten.push_back(r);
    }
    SetRecords(ten);
    std::set<int> built;
    // Seeding makes the draws repeatable. With an even choice among nine records, the chance that
    // 300 draws miss a given one is (8/9)^300, far below one in a billion.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Random::InitState(seed);
        gen->GenerateLevel(12);
        built.insert(gen->builtRecord()._levelNo);
    }
    EXPECT_EQ(built, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    gen->GenerateLevel(10);  // asked for directly, the last record is built
    EXPECT_EQ(gen->builtRecord()._levelNo, 10);
}

TEST_F(LevelGeneratorTest, IndicesTheSceneCannotServeAreLoggedAndSkipped) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. An edit spoils
        // one list of a fresh Record(1), so the message can be tied to that list.
        void (*edit)(Levels&);
        const char* logged;
    };
    // The limits come from the fixture. Floor holder 0 has 2 pieces, so piece 5 is missing; four
    // floor entries reach for holder 2 when only 0 and 1 exist. Copies are numbered from 0, so a
    // third machine of kind 0 asks for copy 2 of a holder with 2 children.
    const Case cases[] = {
        {"floor piece", [](Levels& r) { r._floor = {5, 0}; }, "_floor[0] = 5"},
        {"floor holder", [](Levels& r) { r._floor = {0, 0, 0, 0}; }, "_floor[2] needs floor holder 2"},
        {"one floor entry", [](Levels& r) { r._floor = {0}; }, "_floor has 1 entries"},
        {"machine kind", [](Levels& r) { r._machine = {7, 0, 1}; }, "_machine[0] = 7"},
        {"spawn point", [](Levels& r) { r._machinePoints = {0, 9, 2}; }, "_machinePoints[1]"},
        {"short point list", [](Levels& r) { r._machinePoints = {0, 1}; }, "_machinePoints[2]"},
        {"third copy", [](Levels& r) { r._machine = {0, 0, 0}; }, "copy 2 of machine kind 0"},
        {"obstacle template", [](Levels& r) { r._obstacle = {0, -1}; }, "_obstacle[1] = -1"},
        {"obstacle point", [](Levels& r) { r._obstaclePoints = {1, 3}; }, "_obstaclePoints[1]"},
        {"body point", [](Levels& r) { r._bodyPos = {2, 3}; }, "_bodyPos[1] = 3"},
        {"gate template", [](Levels& r) { r._gate = {2}; }, "_gate[0] = 2"},
        {"gate point", [](Levels& r) { r._gatePoints = {}; }, "_gatePoints[0]"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a message left by an earlier one cannot satisfy this check.
        Log::Clear();
        Levels r = Record(1);
        c.edit(r);
        SetRecords({r});
        gen->GenerateLevel(1);
        Frames(1);
        EXPECT_TRUE(Log::Contains(c.logged)) << c.what;
        // One broken entry costs only that entry: the rest of the track is there.
        EXPECT_GE(world.FindGameObjectsWithTag("Coin").size(), 1u) << c.what;
    }

    Log::Clear();
    // The fixture has six donut templates, 0 to 5, so 6 is the first value past the end.
    WriteSaved(keys::Shape, 6);
    SetRecords({Record(1)});
    gen->GenerateLevel(1);
    EXPECT_TRUE(Log::Contains("saved \"Shape\" = 6"));

    Log::Clear();
    // Level numbers start at 1, so 0 is refused with a message.
    gen->GenerateLevel(0);
    EXPECT_TRUE(Log::Contains("level 0 does not exist"));
    // With no records there is nothing to build or to draw from, and the call must log this and
    // return.
    SetRecords({});
    gen->GenerateLevel(1);
    EXPECT_TRUE(Log::Contains("no level records"));
}

// The shipped level data file and the preview scene are written for each other: every record
// builds whole, with nothing skipped.
class LevelDataFitTest : public testing::GameTest {};

TEST_F(LevelDataFitTest, EveryShippedRecordBuildsInThePreviewSceneWithoutAnError) {
    // The root has to be set before the preview's first frame, which loads the level file from it.
    Resources::SetRoot(FROSTALOO_ASSET_DIR);
    BuildGeneratorPreview(world);
    Frames(1);  // the preview loads the file and builds record 1
    const size_t n = GameConstants::Instance().level.size();
    ASSERT_GE(n, 10u);
    auto* gen = world.FindObjectOfType<LevelGenerator>();
    ASSERT_NE(gen, nullptr);
    // Level i is record i - 1. Staying within 1 to n means the asked-for record itself is built,
    // with no random draw.
    for (size_t i = 1; i <= n; ++i) {
        Log::Clear();
        gen->GenerateLevel(static_cast<int>(i));
        Frames(1);
        const Levels& r = GameConstants::Instance().level[i - 1];
        // The text after << is evaluated only when the check fails. The log then holds at least
        // one line, so front() has something to return.
        EXPECT_FALSE(Log::Contains("LevelGenerator")) << "record " << i << ": " << Log::Lines().front().text;
        EXPECT_EQ(gen->gates.size(), r._gate.size()) << "record " << i;
        EXPECT_EQ(gen->Obstacle->transform().childCount(), static_cast<int>(r._obstacle.size())) << "record " << i;
        // Adding the copies used of all kinds gives the number of machines placed. It equals the
        // record's list only if no machine was skipped.
        int machines = 0;
        for (int used : gen->machineIndex) machines += used;
        EXPECT_EQ(machines, static_cast<int>(r._machine.size())) << "record " << i;
    }
}

}  // namespace
}  // namespace fl
