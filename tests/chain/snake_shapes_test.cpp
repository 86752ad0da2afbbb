// Shape and hand replacement: shape gates, the level-load re-shaping of loose donuts, the hands,
// and saved values that name no shape or hand.
#include "chain/pickup_movement.h"
#include "chain/trigger_script.h"
#include "content/hand_looks.h"
#include "platform/render_components.h"
#include "startup/saved_keys.h"
#include "support/decorated_chain.h"

namespace fl {
namespace {

// Donuts and hand materials are replaced according to saved numbers, and the tests check what the
// new ones take over. Replacement is asked for through SnakeBody::ChangeShape for a donut at a
// gate, ReplaceObject for a chain index, or the snake's own ChangeShape for a level's loose
// donuts. The new donut is a different object in the same list entry, so it has to be fetched from
// the list again. Saved values are written before the call that reads them, and the shape tables
// rebuild the world for each row so that chain and cash start fresh.
class ShapeTest : public testing::DecoratedChain {
protected:
    // Gives the object that fills the entry now; a reference taken before a replacement still
    // means the old donut. The index must be in range and the entry not empty.
    GameObject& Entry(size_t i) { return *snake->BodyParts.at(i).get(); }
    static MeshRenderer* Mesh(GameObject& g, const char* path) {
        Transform* t = g.transform().Find(path);
        return t ? t->gameObject().GetComponent<MeshRenderer>() : nullptr;
    }
};

TEST_F(ShapeTest, AShapeGateTurnsADonutIntoTheSavedShapeOrTheGatesOwn) {
    struct Row {
        int gate;
        const char* from;
        const char* becomes;  // null: not replaced
    };
    // With shape 4 saved, gates 0, 3 and 5 give the saved shape, Mint. Gate 6 turns raw dough into
    // its own Glazed but leaves a round donut as it is, and gate 11 gives raw dough.
    const Row rows[] = {
        {0, "Dounut_Round", "Dounut_Mint"}, {3, "Dounut_Round", "Dounut_Mint"}, {5, "Dough_Raw", "Dounut_Mint"},
        {6, "Dounut_Round", nullptr},       {6, "Dough_Raw", "Dounut_Glazed"},  {11, "Dounut_Round", "Dough_Raw"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "gate " << r.gate << " on " << r.from);
        NewWorld();
        SetUp();
        WriteSaved(keys::Shape, 4);
        SnakeBody& b = ChainDonut(r.from);
        GameObject* old = &b.gameObject();
        b.ChangeShape(r.gate);
        EXPECT_EQ(SnakeController::m_cash, 1 + 1);  // the gate pays whether or not it replaces
        Frames(1);
        GameObject& now = Entry(0);
        if (!r.becomes) {
            EXPECT_EQ(&now, old);
            continue;
        }
        EXPECT_EQ(now.name, std::string(r.becomes) + "(Clone)");
        EXPECT_EQ(now.tag, "Untagged");
        EXPECT_EQ(now.transform().parent(), &bodyParts->transform());
        const SnakeBody* copy = now.GetComponent<SnakeBody>();
        EXPECT_TRUE(copy->is_attached);
        // The copy comes into being inside the gate, so it has to start out marked as turned or it
        // would count as a new arrival.
        EXPECT_TRUE(copy->once_gate);
    }
}

TEST_F(ShapeTest, AFriedJuicedDonutsCopyKeepsItsLookAndCountsItsValueAfresh) {
    ChainDonut();
    SnakeBody& b = ChainDonut("Dounut_Round", Vec3(0, 0.45f, 4));
    b.Fry();
    b.AddBottomJuice(2);
    // A material made just for this test, so finding it on the copy shows it was carried over from
    // the old donut.
    const MaterialPtr inner = Material::Create("inner", Color(0.1f, 0.2f, 0.3f, 1));
    Mesh(b.gameObject(), "Glaze/GlazeInner")->SetSharedMaterial(inner);
    // Copied now, because b belongs to the donut that ReplaceObject takes out of the chain.
    const Vec3 at = b.transform().position();
    snake->ReplaceObject(1, 2);
    Frames(1);
    GameObject& copy = Entry(1);
    const SnakeBody* body = copy.GetComponent<SnakeBody>();
    EXPECT_EQ(copy.name, "Dounut_Round(Clone)");  // saved "Shape" absent: shape 0
    EXPECT_TRUE(body->is_baked);
    EXPECT_EQ(Mesh(copy, "Body")->sharedMaterial(), snake->donutMaterial[1]);
    EXPECT_EQ(Mesh(copy, "Glaze/GlazeInner")->sharedMaterial(), inner);
    EXPECT_TRUE(body->donutLayer->hasBottomJuice);
    EXPECT_TRUE(Shown(copy.transform(), "BottomJuice"));
    EXPECT_TRUE(Shown(copy.transform(), "TopJuice"));  // either layer shows both
    // 1, +4 shown children when made, +6 (the four and both juice layers) when dressed.
    EXPECT_EQ(body->m_price, 11);
    EXPECT_EQ(copy.transform().position(), at);

    const int cash = SnakeController::m_cash;
    copy.GetComponent<SnakeBody>()->Fry();  // a fried copy is not fried again
    EXPECT_EQ(SnakeController::m_cash, cash);
}

// Three donuts stand in a shape gate for ten steps, then leave it and come back with a fourth.
TEST_F(ShapeTest, AChainStandingInAShapeGateIsReplacedAndPaidOnceAndItsCopiesNeverAgain) {
    GameObject* gate = world.Instantiate(*Templates::Find("ShapeGate"));
    gate->transform().SetPosition(Vec3(0, 0, 10));
    gate->GetComponent<TriggerShapeChange>()->shapeIndex = 1;
    WriteSaved(keys::Shape, 3);
    for (float x : {-3.0f, 0.0f, 3.0f}) ChainDonut("Dounut_Round", Vec3(x, 0.45f, 10));
    // Ten steps rather than one give the copies made inside the gate time to touch it themselves;
    // the count still has to be 3 and the cash 1 + 3 = 4.
    PhysicsSteps(10);
    EXPECT_EQ(SnakeController::m_cash, 1 + 3);
    EXPECT_EQ(gate->GetComponent<TriggerShapeChange>()->decorated, 3);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Entry(i).name, "Dounut_Star(Clone)");

    for (size_t i = 0; i < 3; ++i) Entry(i).transform().SetPosition(Vec3(Entry(i).transform().position().x, 0.45f, 20));
    PhysicsSteps(2);
    // With this flag down, it can't be what holds the three copies back on their second visit, so
    // the gate has to know them by other means. The cash then goes from 4 to 5, for the fourth
    // donut alone.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(Entry(i).GetComponent<SnakeBody>()->once_gate);
    // Back in, with a donut the gate has not turned yet: only that one is turned.
    for (size_t i = 0; i < 3; ++i) Entry(i).transform().SetPosition(Vec3(Entry(i).transform().position().x, 0.45f, 10));
    ChainDonut("Dounut_Round", Vec3(5, 0.45f, 10));
    PhysicsSteps(10);
    EXPECT_EQ(SnakeController::m_cash, 1 + 4);
    EXPECT_EQ(Entry(3).name, "Dounut_Star(Clone)");
}

TEST_F(ShapeTest, ReplacingAnIndexOutsideTheChainChangesNothing) {
    SnakeBody& b = ChainDonut();
    // The chain has one donut, so 1 is the first index past its end. After the push below, the
    // same index is in range but its entry is empty, which is a separate case.
    for (int a : {-1, 1, 7}) snake->ReplaceObject(a, 0);
    snake->BodyParts.push_back(Ref<GameObject>());
    snake->ReplaceObject(1, 0);  // an empty entry
    Frames(1);
    EXPECT_EQ(&Entry(0), &b.gameObject());
    EXPECT_FALSE(snake->BodyParts[1]);
}

TEST_F(ShapeTest, LevelLoadReshapesEveryShownLooseDonutAndKeepsItsSwingAndLayer) {
    struct Row {
        int leveltype;
        const char* becomes;
        int price;
    };
    // No shape is saved here, so level type 0 turns the heart into shape 0, Round, while type 11
    // makes raw dough.
    for (const Row& r : {Row{0, "Dounut_Round(Clone)", 9}, Row{11, "Dough_Raw(Clone)", 1}}) {
        SCOPED_TRACE(r.leveltype);
        NewWorld();
        SetUp();
        GameObject* level = world.CreateGameObject("Level");
        GameObject* swinging = Donut("Dounut_Heart", Vec3(2, 0.45f, 30));
        swinging->transform().SetParent(&level->transform(), true);
        // The two values set here belong to this one donut and not to its shape, so the copy has
        // to be given them.
        swinging->GetComponent<PickupMovement>()->m_stop = true;
        swinging->GetComponent<PickupMovement>()->l = 6;
        GameObject* hidden = Donut("Dounut_Round", Vec3(0, 0.45f, 40));
        hidden->SetActive(false);
        // One shown, one hidden and one empty entry: the first is replaced, the second keeps its
        // object, and the third has to be passed over.
        snake->donuts = {swinging, hidden, Ref<GameObject>()};
        ChainDonut();
        SnakeController::m_cash = 7;
        gm->leveltype = r.leveltype;
        // Besides reshaping loose donuts, this empties the chain and puts the cash back from 7 to
        // 1. The results are read at once, with no frame in between.
        snake->ChangeShape();
        EXPECT_TRUE(snake->BodyParts.empty());
        EXPECT_EQ(SnakeController::m_cash, 1);
        GameObject* copy = snake->donuts[0].get();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name, r.becomes);
        EXPECT_EQ(copy->tag, "Coin");
        EXPECT_EQ(copy->transform().parent(), &level->transform());
        EXPECT_EQ(copy->transform().position(), Vec3(2, 0.45f, 30));
        EXPECT_EQ(copy->GetComponent<SnakeBody>()->m_price, r.price);
        EXPECT_TRUE(copy->GetComponent<PickupMovement>()->m_stop);
        EXPECT_EQ(copy->GetComponent<PickupMovement>()->l, 6);
        EXPECT_EQ(snake->donuts[1].get(), hidden);
    }
}

TEST_F(ShapeTest, TheSavedHandDressesBothHandsTheirCapsAndTrails) {
    auto hand = [&](const char* name, bool back) {
        GameObject* g = world.CreateGameObject(name);
        g->AddComponent<MeshRenderer>();
        if (back) g->AddComponent<TrailRenderer>();
        return g;
    };
    snake->handObjLeft = hand("L", false);
    snake->handObjRight = hand("R", false);
    snake->handBackLeft = hand("BL", true);
    snake->handBackRight = hand("BR", true);
    // The three lists are filled in step, so one index gives the hand, cap and trail of the same
    // look.
    for (const HandLook& look : HandLooks()) {
        snake->handMaterial.push_back(look.hand);
        snake->handCapMaterial.push_back(look.cap);
        snake->handTrailMaterial.push_back(look.trail);
    }
    struct Row {
        int saved;
        int look;
        int errors;
    };
    // A saved hand that names no look falls back to look 5, not to 0 as shapes do, and writes one
    // error line although six materials are set.
    for (const Row& r : {Row{2, 2, 0}, Row{0, 0, 0}, Row{6, 5, 1}, Row{-3, 5, 1}}) {
        SCOPED_TRACE(r.saved);
        const int before = testing::ErrorLines();
        WriteSaved(keys::Hand, r.saved);
        snake->ChangePlayerHand();
        Frames(1);
        const HandLook& want = *HandLookAt(r.look);
        for (GameObject* g : {snake->handObjLeft.get(), snake->handObjRight.get()})
            EXPECT_EQ(g->GetComponent<MeshRenderer>()->sharedMaterial(), want.hand);
        for (GameObject* g : {snake->handBackLeft.get(), snake->handBackRight.get()}) {
            EXPECT_EQ(g->GetComponent<MeshRenderer>()->sharedMaterial(), want.cap);
            EXPECT_EQ(g->GetComponent<TrailRenderer>()->sharedMaterial(), want.trail);
        }
        EXPECT_EQ(testing::ErrorLines() - before, r.errors);
    }
}

TEST_F(ShapeTest, ASavedShapeOutsideTheShapesReadsAsShapeZeroWithOneErrorLine) {
    // The values 6 and -1 name no shape; 2 is Heart and stands for the valid case, where no error
    // line may appear.
    for (int saved : {6, -1, 2}) {
        SCOPED_TRACE(saved);
        NewWorld();
        SetUp();
        WriteSaved(keys::Shape, saved);
        const int expectErrors = saved == 2 ? 0 : 1;
        const std::string want = saved == 2 ? "Dounut_Heart(Clone)" : "Dounut_Round(Clone)";

        int before = testing::ErrorLines();
        ChainDonut().ChangeShape(0);
        Frames(1);
        EXPECT_EQ(Entry(0).name, want);
        EXPECT_EQ(testing::ErrorLines() - before, expectErrors);

        // The starting donut reads the saved shape for itself, so the count is taken anew and a
        // further error line is expected.
        before = testing::ErrorLines();
        gm->PlaceStartingDonut();
        // The copy in the chain is Untagged, so the Coin found here is the starting donut.
        GameObject* start = world.FindWithTag("Coin");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->name, want);
        EXPECT_EQ(testing::ErrorLines() - before, expectErrors);
    }
}

}  // namespace
}  // namespace fl
