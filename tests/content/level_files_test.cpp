// Level files: the shipped set, their order, their errors and what a built level looks like.
#include "content/level_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chain/pickup_movement.h"
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "content/templates.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "support/game_test.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own to fill with level files. Load reads that folder and its
// results are then read through the static Normal() and Bonus() lists, so a test must load before
// it looks at them.
class LevelFilesTest : public testing::GameTest {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so different tests do not write into each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("frostaloo-levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, because a stray level file would change
        // the order or cause a refusal.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) {
        // Creates the parent as well, so a name such as "bonus/01-extra.json" makes the subfolder
        // on the way.
        fs::create_directories((dir / name).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before Load opens the file.
        std::ofstream(dir / name) << text;
    }
    // A level of those objects, ending at a finish and a cake (every level needs both).
    static std::string Level(const std::string& objects, const std::string& ends = kCakeEnds) {
        std::string all = objects;
        // The comma goes in only when there is something on both sides. Level("") gives just the
        // two ends, and passing "" as ends leaves the objects alone, which is how a level with no
        // finish is made. The ends come last, so the caller's first object stays objects[0].
        if (!ends.empty()) all += (all.empty() ? "" : ", ") + ends;
        return R"({"floor": {"length": 100}, "objects": [)" + all + "]}";
    }
    // `text` as the only level file is refused with one line naming the file and each of `mentions`.
    void ExpectRefused(const std::string& text, const std::vector<std::string>& mentions) {
        // Emptied on each call, so a loop over many cases leaves only the current text in the
        // folder and the error can come from nothing else.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("01-bad.json", text);
        std::string error;
        // Goes through Load rather than Parse, so the file name in the message comes from the
        // folder scan.
        EXPECT_FALSE(LevelFiles::Load(dir.string(), error)) << text;
        EXPECT_NE(error.find("01-bad.json"), std::string::npos) << error;
        for (const std::string& m : mentions) EXPECT_NE(error.find(m), std::string::npos) << error << " / " << m;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // The pair that is valid at any index, which is why it is the default.
    static inline const std::string kCakeEnds = R"({"template": "Finish"}, {"template": "CakeGoal"})";
    // Valid only at an odd index among the normal levels, and never in a bonus level.
    static inline const std::string kFaceEnds = R"({"template": "Finish"}, {"template": "FaceEnd"})";
    fs::path dir;
};

// Searches depth first, testing an object before its children, and returns the first exact match
// or null. It does not look at whether objects are active, so it works on a level that is still
// hidden.
GameObject* FindInTree(GameObject& root, const std::string& name) {
    if (root.name == name) return &root;
    for (int i = 0; i < root.transform().childCount(); ++i)
        if (GameObject* g = FindInTree(root.transform().GetChild(i)->gameObject(), name)) return g;
    return nullptr;
}

TEST_F(LevelFilesTest, ShippedLevelsLoadEachWithAFinishAndAGoalTheFaceAtOddIndices) {
    std::string error;
    ASSERT_TRUE(LevelFiles::Load("", error)) << error;
    // Fatal checks, so a set that is too small stops here rather than letting the loop below pass
    // over few or no levels.
    ASSERT_GE(LevelFiles::Normal().size(), 3u);
    ASSERT_GE(LevelFiles::Bonus().size(), 1u);
    int faces = 0;
    for (size_t i = 0; i < LevelFiles::Normal().size(); ++i) {
        GameObject* level = LevelFiles::Build(world, LevelFiles::Normal()[i], nullptr);
        EXPECT_NE(FindInTree(*level, "Floor"), nullptr);
        EXPECT_NE(FindInTree(*level, "TestCube"), nullptr) << LevelFiles::Normal()[i].path;
        // An object given no name in its level file carries its template's name with "(Clone)"
        // added, so this search relies on the shipped files leaving the finish unnamed. The same
        // goes for the face below.
        EXPECT_NE(FindInTree(*level, "Finish(Clone)"), nullptr) << LevelFiles::Normal()[i].path;
        // The head looks for the face only when it sets up an odd index.
        const bool face = FindInTree(*level, "FaceEnd(Clone)") != nullptr;
        // Indices count from 0, so the face may end the second level (index 1) or the fourth
        // (index 3) but not the first.
        if (face) EXPECT_EQ(i % 2, 1u) << LevelFiles::Normal()[i].path;
        faces += face ? 1 : 0;
    }
    // Without this the parity check above would also pass on a set with no face at all.
    EXPECT_GE(faces, 1) << "no level ends at the face";
}

TEST_F(LevelFilesTest, FilesAreOrderedByTheirNumberNotAlphabetically) {
    const std::string goal = R"({"template": "Cube", "name": "TestCube"})";
    // Sorting by text would give 01, 10, 2, while sorting by number gives 1, 2, 10. The files are
    // also written out of order, so creation order cannot produce the right answer by luck.
    Write("10-last.json", Level(""));
    Write("2-second.json", Level(goal));
    Write("01-first.json", Level(""));
    // A file without the .json ending is passed over, not refused.
    Write("notes.txt", "not a level");
    // Shares number 1 with a normal level. That is no clash, because bonus levels are kept in
    // their own list.
    Write("bonus/01-extra.json", Level(goal));
    std::string error;
    ASSERT_TRUE(LevelFiles::Load(dir.string(), error)) << error;
    ASSERT_EQ(LevelFiles::Normal().size(), 3u);
    // The level's name is the file name without its extension, with the number kept as written,
    // leading zero included.
    EXPECT_EQ(LevelFiles::Normal()[0].name, "01-first");
    EXPECT_EQ(LevelFiles::Normal()[1].name, "2-second");
    EXPECT_EQ(LevelFiles::Normal()[2].name, "10-last");
    EXPECT_EQ(LevelFiles::Bonus().size(), 1u);
}

TEST_F(LevelFilesTest, BadInputIsRefusedWithOneErrorNamingFileObjectAndField) {
    struct Case {
        std::string text;
        std::vector<std::string> mentions;
    };
    // Most cases go through Level and so have valid ends, leaving the bad object as the only
    // fault. The last three are raw texts: no floor, a floor length of the wrong type, and JSON
    // cut off in the middle. Two of those also have no finish or goal, yet the error must name the
    // floor.
    const Case cases[] = {
        {Level(R"({"template": "Dounut_Square"})"), {"objects[0]", "template", "Dounut_Square"}},
        {Level(R"({"template": "Dounut_Round", "components": {"Magnetic": {}}})"), {"objects[0]", "Magnetic"}},
        {Level(R"({"template": "Dounut_Round", "components": {"PickupMovement": {"speed": 2}}})"),
         {"objects[0] (Dounut_Round)", "PickupMovement.speed", "unknown field"}},
        {Level(R"({"template": "Dounut_Round", "components": {"PickupMovement": {"t": "fast"}}})"),
         {"objects[0] (Dounut_Round)", "PickupMovement.t", "expected a number"}},
        {Level(R"({"template": "Cube", "components": {"PickupMovement": {"t": 1}}})"), {"objects[0] (Cube)", "has no PickupMovement"}},
        {Level(R"({"template": "Empty", "children": [{"position": [0, 0, 1]}]})"), {"children[0]", "missing required field \"template\""}},
        {Level(R"({"template": "Cube", "position": [0, 1]})"), {"objects[0] (Cube).position", "three numbers"}},
        {Level(R"({"template": "Cube", "colour": "red"})"), {"objects[0]", "unknown field \"colour\""}},
        {Level(R"({"template": "Dounut_Round", "name": "Sweet"})"), {"objects[0] (Dounut_Round).name", "Dounut"}},
        {R"({"objects": []})", {"missing required field \"floor\""}},
        {R"({"floor": {"length": "long"}, "objects": []})", {"floor.length", "expected a number"}},
        {R"({"floor": {"length": 100}, "objects": [)", {"not valid JSON"}},
    };
    for (const Case& c : cases) ExpectRefused(c.text, c.mentions);
}

// Values of the right type can still be refused here, because the number or tag must be one the
// game can act on.
TEST_F(LevelFilesTest, GateFieldsTagsAndObstacleNamesOutsideTheGamesRulesAreRefused) {
    struct Case {
        std::string object;
        std::vector<std::string> mentions;
    };
    // Several numbers sit just past an edge: materials run 0 to 7, so 8 fails, and creams run 1 to
    // 3, so 4 fails. Shapes are a list with a gap, 0 to 7 and then 11, so 8 is refused although it
    // is below the largest. Tags have two separate rules: "Shape" is unknown altogether, while
    // "Coin" is known but lacks the "Gate" a gate's tag must contain.
    const Case cases[] = {
        {R"({"template": "SprinkleGate"})", {"objects[0].template", "SprinkleGate", "gate templates: JuiceGate", "StackVolume"}},
        {R"({"template": "JuiceGate", "components": {"TriggerJuice": {"childIndex": 4}}})",
         {"objects[0] (JuiceGate).components.TriggerJuice.childIndex", "4 is not a juice layer"}},
        {R"({"template": "JuiceGate", "components": {"TriggerJuice": {"materialIndex": 8}}})",
         {"TriggerJuice.materialIndex", "8 is not one of the donut materials (0 to 7)"}},
        {R"({"template": "ToppingGate", "components": {"TriggerToppings": {"childIndex": 0}}})",
         {"TriggerToppings.childIndex", "0 is not a topping"}},
        {R"({"template": "CreamGate", "components": {"TriggerCream": {"creamIndex": 4}}})",
         {"TriggerCream.creamIndex", "4 is not a cream (1 to 3)"}},
        {R"({"template": "ShapeGate", "components": {"TriggerShapeChange": {"shapeIndex": 8}}})",
         {"TriggerShapeChange.shapeIndex", "8 is not a donut template", "0, 1, 2, 3, 4, 5, 6, 7, 11"}},
        {R"({"template": "StackVolume", "components": {"TrggerIndex": {"indexval": 3}}})",
         {"TrggerIndex.indexval", "3 is not a stacked piece"}},
        {R"({"template": "JuiceGate", "components": {"TriggerCream": {"creamIndex": 1}}})",
         {"objects[0] (JuiceGate).components.TriggerCream", "has no TriggerCream"}},
        {R"({"template": "ShapeGate", "tag": "Shape"})", {"objects[0] (ShapeGate).tag", "\"Shape\" is not a tag the game uses"}},
        {R"({"template": "ShapeGate", "tag": "Coin"})", {"objects[0] (ShapeGate).tag", "must contain \"Gate\""}},
        {R"({"template": "StackVolume", "tag": "Gate"})", {"objects[0] (StackVolume).tag", "must stay \"ToppinOG\""}},
    };
    for (const Case& c : cases) ExpectRefused(Level(c.object), c.mentions);
}

TEST_F(LevelFilesTest, GatesTakeTheirFieldsAndShapeGatesTheirShapeTags) {
    // Values from the far end of the allowed sets: material 7 is the last one, and shape 11 is the
    // one beyond the gap. The tag "Gate_Starry" passes because it contains "Gate".
    Write("01-gates.json", Level(R"({"template": "JuiceGate", "components": {"TriggerJuice": {"childIndex": 5, "materialIndex": 7}}},
        {"template": "ShapeGate", "tag": "Gate_Starry", "components": {"TriggerShapeChange": {"shapeIndex": 11},
         "BoxCollider": {"size": [8, 3, 2]}}},
        {"template": "StackVolume", "components": {"TrggerIndex": {"indexval": 9, "playparticle": true}}})"));
    std::string error;
    ASSERT_TRUE(LevelFiles::Load(dir.string(), error)) << error;
    GameObject* level = LevelFiles::Build(world, LevelFiles::Normal()[0], nullptr);
    // The gates are children 1 to 3, in the order the file lists them. The finish and the cake
    // added by Level follow and are not looked at.
    const Transform& t = level->transform();  // 0 is the floor
    const auto* juice = t.GetChild(1)->gameObject().GetComponent<TriggerJuice>();
    ASSERT_NE(juice, nullptr);
    EXPECT_EQ(juice->childIndex, 5);
    EXPECT_EQ(juice->materialIndex, 7);
    GameObject& shape = t.GetChild(2)->gameObject();
    EXPECT_EQ(shape.tag, "Gate_Starry");
    EXPECT_EQ(shape.GetComponent<TriggerShapeChange>()->shapeIndex, 11);
    // The gate's own collider takes the size, unlike a MovingCube, whose size goes to its child.
    EXPECT_EQ(shape.GetComponent<BoxCollider>()->size, Vec3(8, 3, 2));
    const auto* stack = t.GetChild(3)->gameObject().GetComponent<TrggerIndex>();
    EXPECT_EQ(stack->indexval, 9);
    EXPECT_TRUE(stack->playparticle);
    // The file sets no tag on this object, so the value is the template's own and must survive the
    // other overrides.
    EXPECT_EQ(t.GetChild(3)->gameObject().tag, "ToppinOG");
}

TEST_F(LevelFilesTest, MisnamedFilesAndEmptyFoldersAreRefused) {
    std::string error;
    // The folder has just been created by SetUp and holds nothing, so the set is refused for being
    // empty. The refusals that follow build on the same folder, so their order matters.
    EXPECT_FALSE(LevelFiles::Load(dir.string(), error));
    EXPECT_NE(error.find("no level files"), std::string::npos) << error;
    Write("first.json", Level(""));
    EXPECT_FALSE(LevelFiles::Load(dir.string(), error));
    EXPECT_NE(error.find("first.json"), std::string::npos) << error;
    // Removed so that the next refusal can only come from the clashing numbers.
    fs::remove(dir / "first.json");
    Write("01-a.json", Level(""));
    // "01" and "1" are different file names but the same number, which would leave the order of
    // the two levels undecided.
    Write("1-b.json", Level(""));
    EXPECT_FALSE(LevelFiles::Load(dir.string(), error));
    EXPECT_NE(error.find("level number 1"), std::string::npos) << error;
}

TEST_F(LevelFilesTest, EveryLevelEndsAtOneFinishAndOneGoalAndTheFaceOnlyAtOddIndices) {
    const std::string twoFinishes = R"({"template": "Finish"}, {"template": "Finish"}, {"template": "CakeGoal"})";
    // The face sits one level down inside a named group, so a check of only the top-level objects
    // would miss it.
    const std::string nestedFace =
        R"({"template": "Finish"}, {"template": "Empty", "name": "Ends", "children": [{"template": "FaceEnd"}]})";
    const std::string noGoal = R"({"template": "Finish"})";
    struct Case {
        // Each string is passed as the ends of one level whose object list is otherwise empty.
        std::string first, second, bonus;  // the ends of the levels at index 0 and 1, and of the bonus level
        const char* refused;               // the file named in the error, or "" when the set loads
        const char* why;                   // part of the error
    };
    // The first three sets load. Then come a face at index 0, a face in a bonus level, two
    // finishes, no goal, and neither finish nor goal. In that last case the message expected is
    // the one about the finish.
    const Case cases[] = {
        {kCakeEnds, kFaceEnds, kCakeEnds, "", ""},
        {kCakeEnds, nestedFace, kCakeEnds, "", ""},  // anywhere in the tree
        {kCakeEnds, kCakeEnds, kCakeEnds, "", ""},   // a cake at an odd index is fine
        {kFaceEnds, kCakeEnds, kCakeEnds, "01-a.json", "child index 0"},
        {kCakeEnds, kFaceEnds, kFaceEnds, "01-x.json", "bonus level"},
        {kCakeEnds, twoFinishes, kCakeEnds, "02-b.json", "2 objects of template \"Finish\""},
        {kCakeEnds, noGoal, kCakeEnds, "02-b.json", "0 goals"},
        {kCakeEnds, "", kCakeEnds, "02-b.json", "0 objects of template \"Finish\""},
    };
    // Every case writes the same four file names, so only the ends differ between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.refused) + " " + c.why);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("01-a.json", Level("", c.first));
        Write("02-b.json", Level("", c.second));
        // The third level keeps the cake in every case, since index 2 is even and could not take
        // the face.
        Write("03-c.json", Level(""));
        Write("bonus/01-x.json", Level("", c.bonus));
        std::string error;
        const bool loaded = LevelFiles::Load(dir.string(), error);
        // An empty refused string marks a set that must load: its first character is then the
        // terminating zero, and the comparison yields true.
        EXPECT_EQ(loaded, *c.refused == 0) << error;
        if (*c.refused) {
            EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}

// A gate shows what this copy adds, as the level file set it: its juice's colour, its cream's,
// the name of its topping; a gate left at its defaults keeps the template's look.
TEST_F(LevelFilesTest, GatesShowTheJuiceCreamAndToppingTheLevelFileGivesThem) {
    // The gates are given names of their own so each can be found by name, as two of them share
    // the JuiceGate template.
    const std::string text = Level(R"(
        {"template": "JuiceGate", "name": "Lime", "position": [0, 0, 20], "components": {"TriggerJuice": {"childIndex": 3, "materialIndex": 3}}},
        {"template": "JuiceGate", "name": "Plain", "position": [0, 0, 30]},
        {"template": "CreamGate", "name": "Choc", "position": [0, 0, 40], "components": {"TriggerCream": {"creamIndex": 3}}},
        {"template": "ToppingGate", "name": "Cherry", "position": [0, 0, 50], "components": {"TriggerToppings": {"childIndex": 5}}},
        {"template": "ShapeGate", "name": "Glaze", "position": [0, 0, 60], "components": {"TriggerShapeChange": {"shapeIndex": 6}}})");
    LevelFile level;
    std::string error;
    ASSERT_TRUE(LevelFiles::Parse(text, "01-test.json", 1, level, error)) << error;
    GameObject* root = LevelFiles::Build(world, level, nullptr);
    // Finds the gate first and then the part inside it, because every gate has parts with the same
    // names. A missing gate, part, renderer or material gives the clear colour instead of a null
    // access, so the comparison fails with a readable message.
    auto colourOf = [&](const char* gate, const char* part) {
        GameObject* g = FindInTree(*root, gate);
        GameObject* p = g ? FindInTree(*g, part) : nullptr;
        const MeshRenderer* r = p ? p->GetComponent<MeshRenderer>() : nullptr;
        return r && r->sharedMaterial() ? r->sharedMaterial()->color : Color::clear();
    };
    // Index 3 is the materialIndex written for "Lime", so the gate must show the very colour that
    // the donut material has. Its childIndex is also 3 but picks the juice layer.
    const Color lime = Templates::DonutMaterials()[3]->color;
    EXPECT_EQ(colourOf("Lime", "Band"), lime);
    EXPECT_EQ(colourOf("Lime", "Beam"), lime);
    // "Plain" sets no TriggerJuice fields. It also shows that tinting "Lime" did not leak into
    // another gate of the same template.
    EXPECT_NE(colourOf("Plain", "Band"), lime) << "the strawberry gate keeps its pink";
    EXPECT_EQ(colourOf("Plain", "Band"), colourOf("Plain", "Beam"));
    const Color choc = colourOf("Choc", "Band");
    EXPECT_LT(choc.b, 0.3f) << "a chocolate brown";
    EXPECT_GT(choc.r, choc.b);
    // The search starts at the gate, not at the root, because more than one gate holds a "Label".
    GameObject* label = FindInTree(*FindInTree(*root, "Cherry"), "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<TextMesh>()->text, "+ CHERRY");
    GameObject* glaze = FindInTree(*FindInTree(*root, "Glaze"), "Label");
    ASSERT_NE(glaze, nullptr);
    EXPECT_EQ(glaze->GetComponent<TextMesh>()->text, "+ GLAZE") << "the dough levels' glazing gate gives no new shape";
}

TEST_F(LevelFilesTest, BuiltLevelIsHiddenCarriesOverridesAndCountsPricesWhenShown) {
    // The first object sets number and bool fields at once. The second is an inactive group with a
    // nested child, to show that children are built even when their parent starts hidden.
    const std::string text = Level(R"(
        {"template": "Dounut_Round", "name": "Dounut_Swinger", "position": [-5, 0.45, 40], "rotation": [0, 90, 0],
         "components": {"PickupMovement": {"t": 4, "l": 8, "posX": -4, "m_stop": true}}},
        {"template": "Empty", "name": "Group", "position": [0, 0, 10], "active": false,
         "children": [{"template": "Candy2", "tag": "Spawn", "position": [1, 0, 0]}]})");
    LevelFile level;
    std::string error;
    ASSERT_TRUE(LevelFiles::Parse(text, "01-test.json", 1, level, error)) << error;
    GameObject* root = LevelFiles::Build(world, level, nullptr);
    // The checks up to SetActive run on the hidden level, so overrides must be in place before
    // anything is shown.
    EXPECT_FALSE(root->activeSelf());
    GameObject* floor = FindInTree(*root, "Floor");
    ASSERT_NE(floor, nullptr);
    // The floor's length runs along z, so a length of 100 puts the far edge at z = 100.
    EXPECT_FLOAT_EQ(floor->GetComponent<BoxCollider>()->bounds().max().z, 100);
    GameObject* swinger = FindInTree(*root, "Dounut_Swinger");
    ASSERT_NE(swinger, nullptr);
    EXPECT_EQ(swinger->tag, "Coin");
    auto* pm = swinger->GetComponent<PickupMovement>();
    EXPECT_TRUE(pm->m_stop);
    EXPECT_FLOAT_EQ(pm->l, 8);
    EXPECT_NEAR(swinger->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(swinger->GetComponent<SnakeBody>()->m_price, 1);  // nothing counted while hidden
    GameObject* candy = FindInTree(*root, "Candy2(Clone)");
    ASSERT_NE(candy, nullptr);
    // The tag in the file replaces the template's, while the name, not given, falls back to the
    // template's with "(Clone)".
    EXPECT_EQ(candy->tag, "Spawn");
    // Positions in the file are relative to the parent: the group at (0, 0, 10) plus the child at
    // (1, 0, 0) gives (1, 0, 10).
    EXPECT_EQ(candy->transform().position(), Vec3(1, 0, 10));
    EXPECT_FALSE(FindInTree(*root, "Group")->activeSelf());

    root->SetActive(true);
    // The price starts at 1 and rises by one for each of the four parts as it becomes active, so 1
    // + 4 = 5.
    EXPECT_EQ(swinger->GetComponent<SnakeBody>()->m_price, 5);  // frame, top, body and glaze shown
}

}  // namespace
}  // namespace fl
