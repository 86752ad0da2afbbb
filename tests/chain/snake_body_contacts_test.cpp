// What a chain donut does when it touches the track's hazards, pick-ups and stalls.
#include "chain/hazard_scene.h"

#include "movement/trampoline.h"
#include "platform/animator.h"

namespace fl {
namespace {

// Hands a chain donut's trigger handler the colliders of hand-built track objects and checks the
// chain, the cash, the tags and the objects afterwards. A test starts with Begin, makes its
// donuts, builds a prop with MakeThing or one of the two builders here, and passes the prop's
// collider to OnTriggerEnter itself, so the order of contacts is set by the test and not by
// physics. Delayed effects such as destruction, blinking and landing are then stepped with Run,
// Frames or PhysicsSteps. Cash is a static of SnakeController, so tests compare it with a value
// read before the contact.
class BodyContactsTest : public testing::HazardScene {
protected:
    // An obstacle as the templates build one: an animated parent, and below it the tagged
    // collider with pieces that carry kinematic bodies.
    GameObject* MakeObstacle(const std::string& name) {
        // The shield test looks for the Animator on the tagged object's parent, and the two-donut
        // test destroys that parent to remove the obstacle whole, so this nesting must stay.
        GameObject* mover = world.CreateGameObject("Mover");
        mover->AddComponent<Animator>();
        GameObject* o = MakeThing(name, "Obstacle", &mover->transform());
        for (int i = 0; i < 2; ++i) {
            GameObject* piece = world.CreateGameObject("Piece", &o->transform());
            // Kinematic from the start, so isKinematic turning false is the sign that the obstacle
            // broke up.
            piece->AddComponent<Rigidbody>()->isKinematic = true;
            piece->AddComponent<BoxCollider>();
        }
        return o;
    }
    // The two hands sit at different depths on purpose. Depth-first order visits Arm, HandA, HandB
    // and ends at HandB, while a level-by-level walk would visit Arm, HandB, HandA and end at
    // HandA.
    GameObject* MakeThief() {
        GameObject* thief = MakeThing("Thief", "Thief");
        thief->AddComponent<Animator>();
        GameObject* arm = world.CreateGameObject("Arm", &thief->transform());
        GameObject* first = world.CreateGameObject("HandA", &arm->transform());
        first->tag = "ThiefHand";
        first->transform().SetPosition(Vec3(3, 2, 40));
        GameObject* last = world.CreateGameObject("HandB", &thief->transform());
        last->tag = "ThiefHand";
        last->transform().SetPosition(Vec3(-3, 2, 40));
        return thief;
    }
};

TEST_F(BodyContactsTest, WithoutShieldAnObstacleCutsTheChainAtTheTouchingDonut) {
    Begin();
    AddToChain();
    // The argument is the donut's value, the amount that leaves the cash when the donut is lost.
    GameObject* hit = AddToChain(3);
    AddToChain(2);
    // Read after the chain is built, so that whatever linking donuts does to the cash stays out of
    // the difference.
    const int cash = SnakeController::m_cash;
    GameObject* obstacle = MakeObstacle("Cube");
    Body(hit).OnTriggerEnter(C(obstacle));
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    // The touching donut (3) and the one behind it (2) go, 5 in all; the first donut stays in the
    // chain.
    EXPECT_EQ(SnakeController::m_cash, cash - 5);
    EXPECT_TRUE(Log::Contains("Collide 1"));
    EXPECT_GT(shake->shakeMagnitude, 0.0f) << "a little camera shake";
}

// Two donuts touching blocks in the same physics step, in either order of delivery: every donut
// from the front one on leaves the chain once and its value leaves the cash once.
TEST_F(BodyContactsTest, TwoDonutsHitInOneStepCutOnceFromTheFrontOne) {
    // With the front contact first, one cut takes values 3 to 6 and the later contact finds its
    // donut already loose. With the back first, 5 and 6 go, then 3 and 4. Both orders must end
    // with the same chain and cash.
    for (const bool backFirst : {false, true}) {
        SCOPED_TRACE(backFirst ? "the back donut's contact first" : "the front donut's contact first");
        // The snake outlives a pass of this loop, so the lists of the previous pass are emptied
        // before new donuts are linked.
        snake->BodyParts.clear();
        snake->DroppedParts.clear();
        Begin();
        std::vector<GameObject*> chain;
        for (int i = 0; i < 6; ++i) chain.push_back(AddToChain(i + 1));
        const int cash = SnakeController::m_cash;
        GameObject* front = MakeObstacle("Cube");
        GameObject* back = MakeObstacle("Cube");
        if (backFirst) Body(chain[4]).OnTriggerEnter(C(back));
        Body(chain[2]).OnTriggerEnter(C(front));
        if (!backFirst) Body(chain[4]).OnTriggerEnter(C(back));
        EXPECT_EQ(snake->BodyParts.size(), 2u);
        EXPECT_EQ(SnakeController::m_cash, cash - (3 + 4 + 5 + 6));
        EXPECT_EQ(snake->DroppedParts.size(), 4u) << "each lost donut once";
        // Destruction does not show at once; the references in DroppedParts turn empty after some
        // frames.
        Run(0.1);
        int empty = 0;
        for (const Ref<GameObject>& d : snake->DroppedParts) empty += !d;
        // Back first, both donuts are still in the chain when touched, so both are destroyed.
        // Front first, chain[4] is already loose at its contact and survives as a dropped donut,
        // which leaves one empty reference.
        EXPECT_EQ(empty, backFirst ? 2 : 1) << "each hit donut is destroyed";
        // MakeObstacle returns the tagged child, so its parent is destroyed to take the mover
        // along.
        for (GameObject* g : {front, back}) world.Destroy(&g->transform().parent()->gameObject());
        for (const Ref<GameObject>& d : snake->DroppedParts)
            if (d) world.Destroy(d.get());
        for (const Ref<GameObject>& d : snake->BodyParts)
            if (d) world.Destroy(d.get());
        Run(0.5);
    }
}

TEST_F(BodyContactsTest, AShieldStopsAMovingBlockAndLeavesItTagged) {
    Begin();
    GameObject* d = AddToChain();
    // Set directly rather than through the timed routine, so no countdown runs during the test.
    snake->isShieldActive = true;
    // Built and tagged just like the crate in the next test; the name alone makes the shield halt
    // this one instead of breaking it.
    GameObject* obstacle = MakeObstacle("MovingCube");
    Body(d).OnTriggerEnter(C(obstacle));
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_FALSE(obstacle->transform().parent()->gameObject().GetComponent<Animator>()->enabled());
    EXPECT_EQ(obstacle->tag, "Obstacle");
    EXPECT_TRUE(obstacle->transform().GetChild(0)->gameObject().GetComponent<Rigidbody>()->isKinematic);
}

TEST_F(BodyContactsTest, AShieldBreaksAnyOtherObstacleIntoFallingPiecesGoneOneSecondLater) {
    Begin();
    GameObject* d = AddToChain();
    snake->isShieldActive = true;
    // A Ref and not a plain pointer, because the obstacle is destroyed during the test and the Ref
    // then tests false.
    Ref<GameObject> obstacle = MakeObstacle("Crate");
    Body(d).OnTriggerEnter(C(obstacle.get()));
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_EQ(obstacle->tag, "Untagged");
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(obstacle->transform().GetChild(i)->gameObject().GetComponent<Rigidbody>()->isKinematic);
    // The checks at 0.9 s and 1.1 s lie on either side of the one second delay.
    Run(0.9);
    EXPECT_TRUE(obstacle);
    Run(0.2);
    EXPECT_FALSE(obstacle);
}

TEST_F(BodyContactsTest, AKnifeGateCutsOnceAndNotAtAllUnderTheShield) {
    Begin();
    AddToChain();
    GameObject* d = AddToChain();
    AddToChain();
    GameObject* knife = MakeThing("KnifeGate", "Drop");

    // The shielded contact comes first: it must leave once_gate false, since the same donut then
    // has to react to the same gate without the shield.
    snake->isShieldActive = true;
    Body(d).OnTriggerEnter(C(knife));
    EXPECT_EQ(snake->BodyParts.size(), 3u);
    EXPECT_FALSE(Body(d).once_gate);

    snake->isShieldActive = false;
    Body(d).OnTriggerEnter(C(knife));
    // The middle donut and the one behind it leave, so one of three remains.
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_TRUE(Body(d).once_gate);
    EXPECT_EQ(shake->shakeMagnitude, 0.0f) << "a knife gate does not shake the camera";
}

TEST_F(BodyContactsTest, AForkMarksTheDonutAndBlinksItsPartsRed) {
    Begin();
    GameObject* d = AddToChain();
    world.CreateGameObject("Frame", &d->transform());
    GameObject* top = world.CreateGameObject("Top", &d->transform());
    auto* topRenderer = top->AddComponent<MeshRenderer>(MeshShape::Box);
    auto shared = Material::Create("icing");
    // A shared material of known colour lets the test tell a tint on the renderer's own copy from
    // one that would colour other donuts using the same material.
    topRenderer->SetSharedMaterial(shared);
    GameObject* mark = world.CreateGameObject("ForkMark", &top->transform());
    mark->SetActive(false);
    Body(d).OnTriggerEnter(C(MakeThing("Fork", "Fork")));
    EXPECT_TRUE(mark->activeSelf());
    EXPECT_EQ(PulsesOf("RigidImpact"), 1);
    Run(0.05);
    // White has equal red and green, so red above green holds only once the tint has begun.
    EXPECT_GT(topRenderer->material()->color.r, topRenderer->material()->color.g) << "turning red";
    EXPECT_EQ(shared->color, Color::white()) << "only this donut's own copy is tinted";
    EXPECT_EQ(snake->BodyParts.size(), 1u);
}

TEST_F(BodyContactsTest, FireLogsAndBlinksWithoutLosingADonut) {
    Begin();
    GameObject* d = AddToChain();
    Body(d).OnTriggerEnter(C(MakeThing("Fire", "Redfire")));
    // Reads the last log line, so this holds only while nothing else logs after the contact. The
    // text is the prop's tag and not its name.
    EXPECT_EQ(Log::Lines().back().text, "Redfire");
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
    EXPECT_EQ(snake->BodyParts.size(), 1u);
}

TEST_F(BodyContactsTest, CashPaysTwoOnceAndIsDestroyed) {
    Begin();
    GameObject* d = AddToChain();
    GameObject* e = AddToChain();
    const int cash = SnakeController::m_cash;
    Ref<GameObject> bill = MakeThing("Cash", "Cash");
    Body(d).OnTriggerEnter(C(bill.get()));
    Body(e).OnTriggerEnter(C(bill.get()));  // the next donut in the same step
    EXPECT_EQ(SnakeController::m_cash, cash + 2);
    // The bill is still there for both contacts and goes only when a frame runs, so paying once
    // cannot rest on its destruction.
    Frames(1);
    EXPECT_FALSE(bill);
}

TEST_F(BodyContactsTest, AShopStallSwallowsTheDonutAndTheChainDropsTheEmptyEntry) {
    Begin();
    AddToChain();
    Ref<GameObject> d = AddToChain();
    AddToChain();
    Body(d.get()).OnTriggerEnter(C(MakeThing("Shop", "Shop")));
    PhysicsSteps(2);
    EXPECT_FALSE(d);
    // Only the swallowed donut goes. Unlike an obstacle, the stall does not cut off the donut
    // behind it, so two of three remain.
    EXPECT_EQ(snake->BodyParts.size(), 2u);
}

TEST_F(BodyContactsTest, AThiefInACakeLevelTakesTheDonutToItsLastHandWithoutFailing) {
    Begin();
    AddToChain();
    GameObject* d = AddToChain(4);
    const int cash = SnakeController::m_cash;
    GameObject* thief = MakeThief();
    Body(d).OnTriggerEnter(C(thief));
    EXPECT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_EQ(d->transform().parent()->gameObject().name, "HandB") << "the last hand in depth-first order";
    // Equal to HandB's own position, so the donut sits exactly on the hand and keeps no offset.
    EXPECT_EQ(d->transform().position(), Vec3(-3, 2, 40));
    EXPECT_EQ(SnakeController::m_cash, cash - 4);
    EXPECT_TRUE(thief->GetComponent<Animator>()->GetBool("up"));
    EXPECT_EQ(thief->tag, "Untagged");
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(Log::Contains("Faoi"));
}

TEST_F(BodyContactsTest, TwoThievesInAFaceLevelInOneStepFailTheLevelOnce) {
    Begin();
    // Turns the scene into a face level, where a grab ends the run; in the cake level above the
    // player keeps moving.
    snake->cakeEnding = false;
    GameObject* a = AddToChain();
    GameObject* b = AddToChain();
    GameObject* t1 = MakeThief();
    GameObject* t2 = MakeThief();
    Body(a).OnTriggerEnter(C(t1));
    Body(b).OnTriggerEnter(C(t2));
    EXPECT_FALSE(GameConstants::IsPlayerMoving) << "the run stops";
    EXPECT_EQ(PulsesOf("Failure"), 1) << "LevelFail once";
    // A thief takes only the donut that touched it, so an empty chain shows that the second thief
    // still grabbed after the level had failed.
    EXPECT_TRUE(snake->BodyParts.empty()) << "both donuts are grabbed";
}

TEST_F(BodyContactsTest, AThiefTouchedTwiceGrabsOnceAndOtherThievesStillGrab) {
    Begin();
    GameObject* a = AddToChain();
    GameObject* b = AddToChain();
    GameObject* c = AddToChain();
    GameObject* thief = MakeThief();
    Body(a).OnTriggerEnter(C(thief));
    Body(b).OnTriggerEnter(C(thief));  // untagged now
    // One of three is gone: the first touch took a, and the second took nothing because the thief
    // had lost its tag.
    EXPECT_EQ(snake->BodyParts.size(), 2u);
    Body(c).OnTriggerEnter(C(MakeThief()));
    EXPECT_EQ(snake->BodyParts.size(), 1u);
}

TEST_F(BodyContactsTest, ATrampolineIsSquashedByTheFirstDonutOnlyAndEveryDonutLandsAt045) {
    Begin();
    GameObject* a = AddToChain();
    GameObject* b = AddToChain();
    GameObject* tramp = MakeThing("Trampoline", "Trampoline");
    auto* t = tramp->AddComponent<Trampoline>();
    for (GameObject* d : {a, b}) {
        // Both sides of the contact are called by hand, the trampoline's handler before the
        // donut's. The donut's handler sets jumpp, which marks it as in the air, so the trampoline
        // has to see the donut before that.
        t->OnTriggerEnter(C(d));
        Body(d).OnTriggerEnter(C(tramp));
        EXPECT_TRUE(Body(d).jumpp);
        EXPECT_TRUE(Body(d).once_gate);
    }
    EXPECT_FALSE(t->once);
    EXPECT_NEAR(tramp->transform().localScale.y, 0.7f, 1e-5f);
    t->OnTriggerEnter(C(a));  // already in the air
    EXPECT_NEAR(tramp->transform().localScale.y, 0.7f, 1e-5f);
    // Outlasts the whole jump: the impulse comes after 0.05 s and the landing 115 frames of 1/60 s
    // later, about 1.97 s in all.
    Run(2.0);
    for (GameObject* d : {a, b}) {
        EXPECT_FALSE(Body(d).jumpp);
        EXPECT_FALSE(Body(d).once_gate);
        EXPECT_FLOAT_EQ(d->transform().position().y, 0.45f);
    }
}

TEST_F(BodyContactsTest, ALooseDonutReactsToNothing) {
    Begin();
    // Made without AddToChain, so it has no entry in BodyParts, which is what the handler must
    // notice.
    GameObject* loose = MakeDonut("Dounut_Loose", Vec3(0, 0.45f, 30));
    GameObject* obstacle = MakeObstacle("Cube");
    Body(loose).OnTriggerEnter(C(obstacle));
    Body(loose).OnTriggerEnter(C(MakeThief()));
    EXPECT_FALSE(Log::Contains("Collide"));
    EXPECT_EQ(loose->tag, "Untagged");
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
}

TEST_F(BodyContactsTest, ResetObstacleTagRetagsAfterAFifthOfASecond) {
    Begin();
    GameObject* d = AddToChain();
    GameObject* o = MakeThing("Crate", "Untagged");
    Body(d).StartCoroutine(Body(d).ResetObstacleTag(o));
    // 0.15 s is before the 0.2 s delay ends; the further 0.1 s makes 0.25 s and passes it.
    Run(0.15);
    EXPECT_EQ(o->tag, "Untagged");
    Run(0.1);
    EXPECT_EQ(o->tag, "Obstacle");
}

}  // namespace
}  // namespace fl
