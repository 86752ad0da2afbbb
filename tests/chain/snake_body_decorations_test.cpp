// Decorations on a chain donut: what each gate adds, raises, pays and shows; the gates' contact
// rule; stacking.
#include <cmath>
#include <functional>
#include <optional>

#include "chain/trigger_script.h"
#include "platform/log.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "startup/game_constants.h"
#include "support/decorated_chain.h"

namespace fl {
namespace {

// Checks what decorating a chain donut does to its price, the cash, the chain's speed and the
// parts shown, and then that gates decorate on a proper pass. Some tests call the donut's methods
// directly; others place gates built from templates and step donuts through them with
// PhysicsSteps, so that the gates' own contact rule decides. The price belongs to a donut, while
// the cash and the boost are static and shared. The table test therefore builds a new world for
// each row, and other tests measure against values read earlier or against the starting cash of 1.
class DecorationTest : public testing::DecoratedChain {
protected:
    float Speed() const { return movement->playerSpeed; }
};

// Each row runs before, puts back the state that pass left behind, runs act and checks the
// differences, so a row describes the second call alone. To add a decoration, add a row.
TEST_F(DecorationTest, EachDecorationRaisesThePricePaysWithTheBoostAndShowsItsPart) {
    using Act = std::function<void(SnakeBody&)>;
    struct Row {
        const char* what;
        const char* templateName;
        Act before;  // a first pass through the same kind of gate, or nothing
        Act act;
        int price;  // added to m_price
        int pay;    // paid without the boost
        // Whether scoreToAdd comes on top of pay. It has no effect in rows that pay 0, since the
        // boost is not paid alone.
        bool boosted;
        // The expected once_gate after act, which starts from false in each row.
        bool onceGate;
        // Measured from a speed of 20: 12 after a fresh topping or cream, 17 after bottom juice,
        // frying or a plate, and 20 where the call does not slow the chain.
        float speed;  // right after it
        // Empty for frying, which is recorded in the body's is_baked and not checked through a
        // DonutLayer flag.
        std::optional<bool DonutLayer::*> flag;
        const char* shown;  // a child shown afterwards, or null
        const char* hidden;  // a child hidden afterwards, or null
    };
    const Act none = [](SnakeBody&) {};
    const Act cherry = [](SnakeBody& b) { b.AddCherry(); };
    const Act nuts = [](SnakeBody& b) { b.AddNuts(); };
    const Act sprinkles = [](SnakeBody& b) { b.AddSprinkles(); };
    const Act bottom = [](SnakeBody& b) { b.AddBottomJuice(2); };
    const Act fry = [](SnakeBody& b) { b.Fry(); };
    const Act plate = [](SnakeBody& b) { b.AddPlate(); };
    // In the rows that decorate twice, before has already set the flag and shown the part, so
    // those two columns prove only that the second call does not undo them.
    const Row rows[] = {
        {"cherry", "Dounut_Round", none, cherry, 2, 2, true, true, 12, &DonutLayer::hasCherry, "Cherry", nullptr},
        {"cherry twice: nothing", "Dounut_Round", cherry, cherry, 0, 0, true, false, 20, &DonutLayer::hasCherry, "Cherry", nullptr},
        {"pine", "Dounut_Round", none, [](SnakeBody& b) { b.AddPine(); }, 2, 2, true, true, 12, &DonutLayer::hasPine, "Pine", nullptr},
        {"kiwi shows the banana", "Dounut_Round", none, [](SnakeBody& b) { b.AddKivi(); }, 2, 2, true, true, 12,
         &DonutLayer::hasBanana, "Banana", nullptr},
        {"bunties", "Dounut_Round", none, [](SnakeBody& b) { b.AddBunties(); }, 1, 1, true, true, 12, &DonutLayer::hasBunties,
         "Bunties", nullptr},
        {"strawberry: worth 2, pays 1", "Dounut_Round", none, [](SnakeBody& b) { b.AddStrawberry(); }, 2, 1, true, true, 12,
         &DonutLayer::hasStrawberry, "Strawberry", nullptr},
        {"nuts", "Dounut_Round", none, nuts, 2, 2, true, true, 12, &DonutLayer::hasNuts, "Chocobar", nullptr},
        {"nuts twice: only the spin", "Dounut_Round", nuts, nuts, 0, 0, true, false, 20, &DonutLayer::hasNuts, "Chocobar", nullptr},
        {"sprinkles twice on a regular donut", "Dounut_Round", sprinkles, sprinkles, 1, 1, true, true, 20,
         &DonutLayer::hasSprinkles, "Sprinkles", nullptr},
        {"sprinkles twice on raw dough: nothing", "Dough_Raw", sprinkles, sprinkles, 0, 0, true, false, 20,
         &DonutLayer::hasSprinkles, "Sprinkles", nullptr},
        {"bottom juice", "Dounut_Round", none, bottom, 1, 1, true, true, 17, &DonutLayer::hasBottomJuice, "BottomJuice", nullptr},
        {"bottom juice twice: no pay", "Dounut_Round", bottom, bottom, 0, 0, true, true, 20, &DonutLayer::hasBottomJuice,
         "BottomJuice", nullptr},
        {"fry", "Dounut_Round", none, fry, 1, 1, false, true, 17, std::nullopt, nullptr, "Frame"},
        {"fry twice: slow-down only", "Dounut_Round", fry, fry, 0, 0, false, true, 17, std::nullopt, nullptr, "Frame"},
        {"cream 1", "Dounut_Round", none, [](SnakeBody& b) { b.AddCreamPink(1, 6); }, 2, 2, true, true, 12,
         &DonutLayer::hasStrawberryCream, "Cream", nullptr},
        {"cream 3", "Dounut_Round", none, [](SnakeBody& b) { b.AddCreamPink(3, 6); }, 2, 2, true, true, 12,
         &DonutLayer::hasStrawberryCream, "Cream3", "Cream"},
        {"cream 4: counted and paid, none shown", "Dounut_Round", none, [](SnakeBody& b) { b.AddCreamPink(4, 6); }, 2, 2,
         true, true, 12, &DonutLayer::hasStrawberryCream, nullptr, "Cream"},
        {"plate twice: paid twice, no gate flag", "Dounut_Round", plate, plate, 1, 1, false, false, 17, &DonutLayer::hasPlate,
         "Plate", nullptr},
    };
    // A boost of 0 shows the plain pay and 3 shows who gets the boost: a cherry then pays 2 + 3 =
    // 5, a fry still 1.
    for (int boost : {0, 3}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::Message() << r.what << ", scoreToAdd " << boost);
            NewWorld();
            // The framework runs SetUp once per test, so it is called again here to build the
            // scene in the new world.
            SetUp();
            // Set after SetUp, so that building the scene cannot overwrite it.
            GameConstants::scoreToAdd = boost;
            SnakeBody& b = ChainDonut(r.templateName);
            r.before(b);
            // Leaving a gate clears this flag, but no gate is involved here. Without the reset the
            // onceGate column would show what before had set.
            b.once_gate = false;
            // A first pass may have slowed the chain; the speed column counts from 20.
            gm->SetPlayerSpeed(20);
            // Ends an animation left by the first pass, so that act meets a donut that is not
            // tweening.
            Tween::Kill(&b.gameObject());
            const int price = b.m_price;
            const int cash = SnakeController::m_cash;
            r.act(b);
            EXPECT_EQ(b.m_price - price, r.price);
            // Strawberry with a boost of 3 pays 1 + 3 = 4 although the price rises by 2. A second
            // cherry pays 0 and not 3.
            EXPECT_EQ(SnakeController::m_cash - cash, r.pay == 0 ? 0 : r.pay + (r.boosted ? boost : 0));
            EXPECT_EQ(b.once_gate, r.onceGate);
            // Exact comparison works because no frame runs between act and this line, so the ramp
            // has not yet raised the speed.
            EXPECT_EQ(Speed(), r.speed);
            // Reads as the operator .* applied to *r.flag: the optional is unwrapped to a member
            // pointer, which then picks the flag from the donut's record.
            if (r.flag) EXPECT_TRUE((*b.donutLayer).**r.flag);
            if (r.shown) EXPECT_TRUE(Shown(b, r.shown));
            if (r.hidden) EXPECT_FALSE(Shown(b, r.hidden));
        }
    }
}

TEST_F(DecorationTest, NutsSpinEvenWhenTheDonutHasThemAndFryingMarksTheDonutOnce) {
    SnakeBody& b = ChainDonut();
    b.AddNuts();
    // Ends the first spin, so that a running tween afterwards can come only from the second call.
    Tween::Kill(&b.gameObject());
    b.AddNuts();
    EXPECT_TRUE(Tween::IsTweening(&b.gameObject()));

    b.Fry();
    EXPECT_TRUE(b.is_baked);
    EXPECT_FLOAT_EQ(b.transform().position().y, 0.2f);
    const Transform* juice = b.transform().Find("BottomJuice");
    // Compares the material objects themselves, so frying must assign the manager's material and
    // not an equal copy.
    EXPECT_EQ(juice->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(), gm->donutMaterials[1]);
}

TEST_F(DecorationTest, UpperJuiceStaysOnEveryFifthDonutFromIndexFourAndOnTheLast) {
    for (int i = 0; i < 12; ++i) ChainDonut();
    snake->topLimit = 5;
    auto body = [&](int i) { return snake->BodyParts[static_cast<size_t>(i)]->GetComponent<SnakeBody>(); };
    // Set by hand so that index 3 has juice to lose; the call below must take it away.
    body(3)->donutLayer->hasTopJuice = true;  // from an earlier gate
    const int cash = SnakeController::m_cash;
    const int price3 = body(3)->m_price;
    // With a limit of 5, an index keeps the juice when index + 1 divides by 5, or when it is the
    // last. So 4 and 9 keep it, 11 keeps it as the last of twelve, and 3 loses it.
    for (int i : {3, 4, 9, 11}) body(i)->AddTopJuice(3);
    EXPECT_FALSE(body(3)->donutLayer->hasTopJuice);
    EXPECT_FALSE(Shown(*body(3), "TopJuice"));
    EXPECT_EQ(body(3)->m_price, price3);  // the value it added stays
    for (int i : {4, 9, 11}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(body(i)->donutLayer->hasTopJuice);
        EXPECT_TRUE(Shown(*body(i), "TopJuice"));
        EXPECT_EQ(body(i)->transform().Find("TopJuice")->gameObject().GetComponent<MeshRenderer>()->sharedMaterial(),
                  gm->donutMaterials[3]);
    }
    // The three donuts that keep the juice pay 2 each; index 3 pays nothing.
    EXPECT_EQ(SnakeController::m_cash - cash, 3 * 2);
}

TEST_F(DecorationTest, GatesWithAnIndexThatNamesNothingDoNothing) {
    SnakeBody& b = ChainDonut();
    GameObject* juiceGate = world.Instantiate(*Templates::Find("JuiceGate"));
    GameObject* toppingGate = world.Instantiate(*Templates::Find("ToppingGate"));
    juiceGate->GetComponent<TriggerJuice>()->childIndex = 4;
    toppingGate->GetComponent<TriggerToppings>()->childIndex = 8;
    const int price = b.m_price;
    // AddLayer is called directly, past the contact rule, so the index is the one thing left that
    // can stop the decoration.
    juiceGate->GetComponent<TriggerJuice>()->AddLayer(b.gameObject());
    toppingGate->GetComponent<TriggerToppings>()->AddLayer(b.gameObject());
    EXPECT_EQ(b.m_price, price);
    EXPECT_EQ(SnakeController::m_cash, 1);
    EXPECT_FALSE(b.once_gate);
}

// The chain donut, a loose donut and the head walk through a gate at z 10 together.
TEST_F(DecorationTest, AGateDecoratesOnlyChainDonutsOncePerForwardPass) {
    GameObject* gate = world.Instantiate(*Templates::Find("CreamGate"));
    gate->transform().SetPosition(Vec3(0, 0, 10));
    SnakeBody& chain = ChainDonut("Dounut_Round", Vec3(0, 0.45f, 5));
    GameObject* loose = world.Instantiate(*Templates::Find("Dounut_Round"));
    loose->transform().SetPosition(Vec3(3, 0.45f, 5));
    const int loosePrice = loose->GetComponent<SnakeBody>()->m_price;
    head->transform().SetPosition(Vec3(-3, 0, 5));
    const int price = chain.m_price;
    // Forward 0.5 a step to z 15, then back through the gate (not a pass) and forward again.
    auto walk = [&](float from, float to) {
        const float step = from < to ? 0.5f : -0.5f;
        // Steps of 0.5 are exact in binary, so z reaches 10 and the end value without rounding and
        // both ends of the walk are included.
        for (float z = from; (step > 0 ? z <= to : z >= to); z += step) {
            for (GameObject* g : {&chain.gameObject(), loose, head}) {
                Vec3 p = g->transform().position();
                g->transform().SetPosition(Vec3(p.x, p.y, z));
            }
            // One physics step per position, so the gate meets the donuts at each half unit and
            // not just at the ends.
            PhysicsSteps(1);
        }
    };
    walk(5, 15);
    EXPECT_EQ(chain.m_price - price, 2);
    EXPECT_EQ(SnakeController::m_cash, 1 + 2);
    EXPECT_FALSE(chain.once_gate);  // cleared on the way out
    walk(15, 5);
    walk(5, 15);
    // Three crossings, forward, back and forward, add 2 twice, so the backward one added nothing.
    EXPECT_EQ(chain.m_price - price, 2 * 2);  // cream has no guard: each pass adds it again
    EXPECT_EQ(loose->GetComponent<SnakeBody>()->m_price, loosePrice);
    EXPECT_FALSE(loose->GetComponent<SnakeBody>()->donutLayer->hasStrawberryCream);
    // Counts the chain donut's two passes; the loose donut and the head went along each time
    // without being counted.
    EXPECT_EQ(gate->GetComponent<TriggerCream>()->decorated, 2);
}

// The donut behind the front closes a gap of 22.5 at 40 % a step: its first step (9 units) would
// jump the cream gate clean over, its second would first touch the cherry gate with its centre
// already past the middle, which alone is not a pass.
TEST_F(DecorationTest, ADonutRushingToItsPlaceIsDecoratedOnceByEachGateItCrosses) {
    // Donut places any template by name at a position, gates included.
    GameObject* cream = Donut("CreamGate", Vec3(0, 0, 8));
    GameObject* cherry = Donut("ToppingGate", Vec3(0, 0, 14));
    cherry->GetComponent<TriggerToppings>()->childIndex = 5;
    head->transform().SetPosition(Vec3(0, 0, 20));
    ChainDonut("Dounut_Round", Vec3(0, 0.45f, 20));
    // Leaving the head's own advance aside, the first step goes from 2 to 11, over the cream gate
    // at 8. With 13.5 left, the second covers 5.4 and ends at 16.4, beyond the cherry gate at 14.
    SnakeBody& rushing = ChainDonut("Dounut_Round", Vec3(0, 0.45f, 2));
    const int price = rushing.m_price;
    // Here the controller moves the donuts towards their places; the other gate tests set
    // positions by hand.
    GameConstants::IsPlayerMoving = true;
    PhysicsSteps(30);
    EXPECT_GT(rushing.transform().position().z, 20.0f) << "it reached its place ahead of the front donut";
    EXPECT_EQ(rushing.m_price - price, 2 + 2);
    EXPECT_TRUE(rushing.donutLayer->hasStrawberryCream);
    EXPECT_TRUE(rushing.donutLayer->hasCherry);
    EXPECT_EQ(cream->GetComponent<TriggerCream>()->decorated, 1);
    EXPECT_EQ(cherry->GetComponent<TriggerToppings>()->decorated, 1);
}

TEST_F(DecorationTest, TwoGatesInARowBothDecorateAndTheSecondSlowsTheRampingChainAgain) {
    GameObject* cherry = world.Instantiate(*Templates::Find("ToppingGate"));
    cherry->GetComponent<TriggerToppings>()->childIndex = 5;
    cherry->transform().SetPosition(Vec3(0, 0, 12));
    GameObject* juice = world.Instantiate(*Templates::Find("JuiceGate"));
    // Lies before the cherry gate at 12, so the juice decorates first, although the cherry gate is
    // created first.
    juice->transform().SetPosition(Vec3(0, 0, 10));
    SnakeBody& b = ChainDonut("Dounut_Round", Vec3(0, 0.45f, 7));
    // The speed right after each step that lowered it (the ramp brings it back up each frame).
    std::vector<float> drops;
    float last = Speed();
    for (float z = 7; z <= 15; z += 0.5f) {
        b.transform().SetPosition(Vec3(0, 0.45f, z));
        PhysicsSteps(1);
        // Records falls only. The ramp raises the speed between the gates, and those rises are
        // skipped.
        if (Speed() < last) drops.push_back(Speed());
        // Updated on each step, so the cherry's drop is measured from the partly recovered speed
        // and not from the speed before the juice.
        last = Speed();
    }
    EXPECT_TRUE(b.donutLayer->hasCherry);
    EXPECT_TRUE(b.donutLayer->hasBottomJuice);
    EXPECT_EQ(SnakeController::m_cash, 1 + 2 + 1);
    // Down to 17 at the juice and, while it ramps back up, down again to 12 at the cherry (each
    // read one frame's ramp later).
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_NEAR(drops[0], 17.0f, 0.35f);
    EXPECT_NEAR(drops[1], 12.0f, 0.35f);
}

TEST_F(DecorationTest, AStackingVolumeStacksOnePiecePerVolume) {
    GameObject* first = world.Instantiate(*Templates::Find("StackVolume"));
    first->transform().SetPosition(Vec3(0, 0, 10));
    GameObject* second = world.Instantiate(*Templates::Find("StackVolume"));
    second->transform().SetPosition(Vec3(0, 0, 14));
    // The first volume keeps the template's index and gives the onion; 12 gives the tomato, so the
    // wish list below shows which volume stacked which piece.
    second->GetComponent<TrggerIndex>()->indexval = 12;
    SnakeBody& b = ChainDonut("Dounut_Round", Vec3(0, 0.45f, 7));
    const float topY = b.transform().GetChild(1)->localPosition.y;
    // Steps of 0.25 keep the donut in contact with a volume over several physics steps, which
    // would stack extra pieces if each step counted.
    for (float z = 7; z <= 17; z += 0.25f) {
        b.transform().SetPosition(Vec3(0, 0.45f, z));
        PhysicsSteps(1);
    }
    EXPECT_EQ(b.UpperLimit, 2);
    ASSERT_EQ(b._bodyParts.size(), 2u);
    EXPECT_EQ(b._wishlist, (std::vector<std::string>{"Onion(Clone)", "Tomato(Clone)"}));
    // The donut's second child ends 0.6 lower in total once both pieces are on.
    EXPECT_NEAR(b.transform().GetChild(1)->localPosition.y, topY - 0.6f, 1e-5f);
    EXPECT_EQ(first->GetComponent<TrggerIndex>()->decorated, 1);
}

TEST_F(DecorationTest, ThePattieLiesOnItsSideSmallerAndTurnedByTheGenerator) {
    SnakeBody& b = ChainDonut();
    b.GrowUpward(9);
    ASSERT_EQ(b._bodyParts.size(), 1u);
    const Transform& piece = b._bodyParts[0]->transform();
    EXPECT_EQ(piece.parent(), &b.transform());
    EXPECT_EQ(piece.localScale, Vec3(0.7f));
    EXPECT_NEAR(piece.localPosition.x, -0.5f, 1e-5f);
    EXPECT_NEAR(piece.localPosition.y, -0.5f, 1e-5f);
    EXPECT_NEAR(piece.localPosition.z, 0.32f, 1e-5f);
    // The same angle may be reported as -90 or 270. Adding 360 and taking the remainder maps both
    // to 270: -90 gives 270, and 270 gives 630, then 270.
    EXPECT_NEAR(std::fmod(piece.eulerAngles().z + 360.0f, 360.0f), 270.0f, 1e-3f);
    const float turn = piece.eulerAngles().y;
    // The turn comes from the generator, so only its range is checked: -90 is included, 90 is not.
    EXPECT_GE(turn, -90.0f);
    EXPECT_LT(turn, 90.0f);
}

}  // namespace
}  // namespace fl
