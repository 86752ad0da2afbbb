// The hazard and pick-up templates, and the fields level files may set on them.
#include "content/hazard_pieces.h"

#include "chain/side_mover.h"
#include "chain/unicorn_script.h"
#include "content/level_files.h"
#include "content/templates.h"
#include "movement/rotate_model.h"
#include "movement/trampoline.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "support/game_test.h"

namespace fl {
namespace {

// The helpers share one layout: the built root holds the floor as its first child and then the
// level's objects in file order. Show builds and activates such a root, and Object picks from it.
class HazardPiecesTest : public testing::GameTest {
protected:
    // Takes one object or several joined by commas. No finish or goal is added, so the text suits
    // Parse, which accepts it here; the level file tests show Load refusing a level without those
    // ends.
    static std::string Level(const std::string& objects) {
        return R"({"floor": {"length": 100}, "objects": [)" + objects + "]}";
    }
    // Builds a one-file level and shows it.
    GameObject* Show(const std::string& objects) {
        LevelFile level;
        std::string error;
        // An EXPECT rather than an ASSERT, because a fatal gtest assertion can only be used in a
        // function that returns void, and this one returns the root.
        EXPECT_TRUE(LevelFiles::Parse(Level(objects), "07-test.json", 7, level, error)) << error;
        GameObject* root = LevelFiles::Build(world, level, nullptr);
        // Build hands back a hidden root. Without this call the objects would stay inactive, and
        // tests that run frames would see nothing move.
        root->SetActive(true);
        return root;
    }
    // The floor takes child 0, so object i of the level text sits at i + 1: Object(root, 2) is
    // GetChild(3). The index counts top-level objects only, not their children.
    GameObject* Object(GameObject* root, int i) { return &root->transform().GetChild(i + 1)->gameObject(); }
};

TEST_F(HazardPiecesTest, BadHazardFieldsAreRefusedWithOneLineNamingFileObjectAndField) {
    struct Case {
        const char* object;
        std::vector<std::string> mentions;
    };
    // Each case holds a single object, so an index in the message is 0. Between them they cover a
    // wrong value type, an unknown field, a component the template lacks, an unknown tag, and the
    // naming rule in both directions: a CubeBlock must keep "Cube" in its name and a Crate must
    // not have it.
    const Case cases[] = {
        {R"({"template": "Trampoline", "components": {"Trampoline": {"once": 1}}})",
         {"objects[0] (Trampoline).components.Trampoline.once", "true or false"}},
        {R"({"template": "CashPickup", "components": {"RotateModel": {"rotaionAngles": [0, 1]}}})",
         {"objects[0] (CashPickup).components.RotateModel.rotaionAngles", "three numbers"}},
        {R"({"template": "ShopStall", "components": {"RotateSprite": {"speed": "fast"}}})",
         {"RotateSprite.speed", "expected a number"}},
        {R"({"template": "MovingCube", "components": {"SideMover": {"distance": 3}}})",
         {"SideMover.distance", "unknown field"}},
        {R"({"template": "CubeBlock", "components": {"Trampoline": {"once": true}}})",
         {"objects[0] (CubeBlock).components.Trampoline", "has no Trampoline"}},
        {R"({"template": "Fork", "tag": "Forks"})", {"objects[0] (Fork).tag", "\"Forks\" is not a tag the game uses"}},
        {R"({"template": "CubeBlock", "name": "Block"})", {"objects[0] (CubeBlock).name", "must keep \"Cube\""}},
        {R"({"template": "Crate", "name": "CrateCube"})", {"objects[0] (Crate).name", "must not have \"Cube\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        LevelFile level;
        std::string error;
        // The text is passed directly, and the path beside it is what the message has to quote,
        // folder included.
        EXPECT_FALSE(LevelFiles::Parse(Level(c.object), "assets/levels/07-test.json", 7, level, error));
        EXPECT_NE(error.find("assets/levels/07-test.json"), std::string::npos) << error;
        for (const std::string& m : c.mentions) EXPECT_NE(error.find(m), std::string::npos) << error << " / " << m;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST_F(HazardPiecesTest, LevelFieldsReachTheHazardsAndTheirChildColliders) {
    // The key "rotaionAngles" must be spelled exactly as the component's member is, since that is
    // the name the level format accepts.
    GameObject* root = Show(
        R"({"template": "Trampoline", "components": {"Trampoline": {"once": false}, "BoxCollider": {"size": [4, 1, 4]}}},
           {"template": "MagnetPickup", "components": {"RotateModel": {"speed": 90, "rotaionAngles": [1, 0, 0]}}},
           {"template": "MovingCube", "position": [0, 0, 40], "components": {"SideMover": {"range": 2, "speed": 8},
                                                                             "BoxCollider": {"size": [3, 1, 1]}}},
           {"template": "CubeBlock", "name": "WallCube", "tag": "Obstacle"})");
    EXPECT_FALSE(Object(root, 0)->GetComponent<Trampoline>()->once);
    EXPECT_EQ(Object(root, 0)->GetComponent<BoxCollider>()->size, Vec3(4, 1, 4));
    EXPECT_FLOAT_EQ(Object(root, 1)->GetComponent<RotateModel>()->speed, 90.0f);
    EXPECT_EQ(Object(root, 1)->GetComponent<RotateModel>()->rotaionAngles, Vec3(1, 0, 0));
    // The SideMover sits on the parent while the box that gets hit is on its first child, so a
    // BoxCollider size written on the MovingCube has to be passed down. The child's tag and
    // collider move with the sweep.
    GameObject* mover = Object(root, 2);
    GameObject* cube = &mover->transform().GetChild(0)->gameObject();
    EXPECT_EQ(cube->GetComponent<BoxCollider>()->size, Vec3(3, 1, 1)) << "the size lands on the tagged child";
    EXPECT_EQ(Object(root, 3)->name, "WallCube");
}

TEST_F(HazardPiecesTest, AMovingBlockSweepsItsRangeAtItsSpeedAndStopsWhenItsAnimatorIsOff) {
    GameObject* root = Show(R"({"template": "MovingCube", "components": {"SideMover": {"range": 2, "speed": 8}}})");
    GameObject* mover = Object(root, 0);
    Transform& cube = *mover->transform().GetChild(0);
    // Both start far outside the range, so the first frame replaces them and the result holds only
    // positions really seen.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 60; ++i) {  // a sweep there and back is 4 x 2 / 8 = 1 s
        Frames(1);
        lo = std::min(lo, cube.localPosition.x);
        hi = std::max(hi, cube.localPosition.x);
    }
    // Positions are sampled once a frame, so the turning point at 2 can fall between two samples.
    // The tolerance of 0.1 allows for that.
    EXPECT_NEAR(lo, -2.0f, 0.1f);
    EXPECT_NEAR(hi, 2.0f, 0.1f);
    mover->GetComponent<Animator>()->SetEnabled(false);
    // Copied after the animator is switched off and before more frames run. The cube is held by
    // reference, so the later read gives its live position, and exact equality proves it did not
    // move at all.
    const float x = cube.localPosition.x;
    Frames(20);
    EXPECT_EQ(cube.localPosition.x, x);
}

TEST_F(HazardPiecesTest, ABrokenCratesPiecesFallAndLandOnTheFloor) {
    GameObject* root = Show(R"({"template": "Crate", "position": [0, 0, 20]})");
    GameObject* crate = Object(root, 0);
    ASSERT_EQ(crate->tag, "Obstacle");
    // The crate shares the "Obstacle" tag with blocks, so the absence of "Cube" in its name is
    // what sets it apart from them.
    ASSERT_EQ(crate->name.find("Cube"), std::string::npos);
    Transform& t = crate->transform();
    ASSERT_GE(t.childCount(), 2);
    // Becomes the highest starting height of the pieces, gathered before any time runs, and then
    // serves as the upper bound for each of them after the fall.
    float top = 0;
    for (int i = 0; i < t.childCount(); ++i) {
        auto* rb = t.GetChild(i)->gameObject().GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        // A trigger only reports overlaps and holds nothing up, so the pieces need solid boxes to
        // come to rest on the floor.
        EXPECT_FALSE(t.GetChild(i)->gameObject().GetComponent<BoxCollider>()->isTrigger) << "a solid box";
        rb->isKinematic = false;  // what a shield does to it
        top = std::max(top, t.GetChild(i)->position().y);
    }
    Run(2.0);
    for (int i = 0; i < t.childCount(); ++i) {
        const float y = t.GetChild(i)->position().y;
        EXPECT_GT(y, -0.2f) << "resting on the floor, not through it";
        EXPECT_LT(y, top) << "it fell";
    }
}

TEST_F(HazardPiecesTest, ThiefAndUnicornCarryWhatTheirContactsUse) {
    GameObject* root = Show(R"({"template": "Thief"}, {"template": "Unicorn"}, {"template": "Hammer"})");
    GameObject* thief = Object(root, 0);
    EXPECT_EQ(thief->tag, "Thief");
    bool hand = false;
    // Used as an "if" that can stop early: the step sets arm to null, so the body runs at most
    // once, and a thief without an "Arm" skips it and leaves hand false.
    for (Transform* arm = thief->transform().Find("Arm"); arm && !hand; arm = nullptr)
        for (int i = 0; i < arm->childCount(); ++i) hand = hand || arm->GetChild(i)->gameObject().tag == "ThiefHand";
    EXPECT_TRUE(hand);
    auto* thiefAnim = thief->GetComponent<Animator>();
    // Read before the bool is set, since the check afterwards only asks whether the angles
    // changed, not by how much.
    const Vec3 before = thief->transform().Find("Arm")->localEulerAngles();
    thiefAnim->SetBool("up", true);
    Run(0.5);
    EXPECT_NE(thief->transform().Find("Arm")->localEulerAngles(), before) << "the arm lifts";

    GameObject* unicorn = Object(root, 1);
    EXPECT_EQ(unicorn->tag, "Unicorn_Button");
    auto* script = unicorn->GetComponent<UnicornScript>();
    // Only the animator's bool is set by hand. The script's fired flag and the swap from rod and
    // stick to particle must follow from running the animation.
    unicorn->GetComponent<Animator>()->SetBool("Hit", true);
    Run(1.0);
    EXPECT_TRUE(script->fired);
    EXPECT_FALSE(script->UnicornRod->activeSelf());
    EXPECT_FALSE(script->Stick->activeSelf());
    EXPECT_TRUE(script->UnicornParticle->activeSelf());

    GameObject* hammer = Object(root, 2);
    // The hammer has been active since Show, so by this point it has had 0.5 + 1.0 + 2.5 = 4
    // seconds in which to strike.
    Run(2.5);
    EXPECT_GE(hammer->GetComponent<Hammer>()->strikes, 1);
    // Tag and name are checked together on the child, the part that hits: "Obstacle" with "Cube"
    // in the name, unlike the crate above.
    EXPECT_EQ(hammer->transform().GetChild(0)->gameObject().tag, "Obstacle");
    EXPECT_NE(hammer->transform().GetChild(0)->gameObject().name.find("Cube"), std::string::npos);
}

}  // namespace
}  // namespace fl
