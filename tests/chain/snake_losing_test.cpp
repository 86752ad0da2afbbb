// The cut of the chain at an obstacle or knife gate, the single knock-off, and the clean-ups of
// a level's set-up.
#include "chain/hazard_scene.h"

#include <algorithm>

#include "platform/tween.h"

namespace fl {
namespace {

// Each test builds a chain with Begin and AddToChain, makes a SnakeController call on it, and
// reads the outcome from BodyParts, DroppedParts, the shared m_cash or the scene's objects. A
// shorter chain and lost cash show as soon as the call returns; landings, delayed destruction and
// timed hiding need Run or Frames first. Handles kept as Ref turn false once their object is
// destroyed, which is how the tests see that a donut is gone.
class LosingTest : public testing::HazardScene {};

// In the case "in the middle", the cut is at 1 and entry 3 is already gone: 2 + 3 + 5 = 10 is
// lost, three donuts are counted, and the magnet box draws back by 0.9.
struct CutCase {
    const char* name;
    int chain;    // donuts in the chain, prices 1, 2, 3, ...
    int at;       // the hit index
    int emptyAt;  // an entry destroyed before the cut (a "Shop" stall), or -1
};

TEST_F(LosingTest, ACutDestroysTheHitDonutAndThrowsTheOnesBehindItAheadAsLooseDonuts) {
    const CutCase cases[] = {{"at 0", 3, 0, -1}, {"at the last", 3, 2, -1}, {"in the middle", 5, 1, 3}};
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one snake, so what the last cut left in both lists has to go before the
        // next chain is built.
        snake->BodyParts.clear();
        snake->DroppedParts.clear();
        Begin();
        SnakeController::m_cash = 1;
        magnetBox->center = Vec3(0, 0, 6);
        std::vector<Ref<GameObject>> donuts;
        for (int i = 0; i < c.chain; ++i) donuts.push_back(AddToChain(i + 1));
        if (c.emptyAt >= 0) {
            world.Destroy(donuts[static_cast<size_t>(c.emptyAt)].get());
            // A frame of zero length completes the destruction without letting time pass, so the
            // cut meets an entry that is already empty.
            world.RunFrame(0.0f);
        }
        std::vector<Vec3> before;
        int lost = 0;
        for (int i = c.at; i < c.chain; ++i) {
            // An empty entry still gets a position, so that before[k] stays the place of donut at
            // + k.
            before.push_back(donuts[static_cast<size_t>(i)] ? donuts[static_cast<size_t>(i)]->transform().position() : Vec3(0));
            if (i != c.emptyAt) lost += i + 1;
        }
        const int cashBefore = SnakeController::m_cash;
        const Vec3 magnetBefore = magnetBox->center;

        snake->RemoveBodyParts(c.at);
        EXPECT_TRUE(Log::Contains("Collide " + std::to_string(c.at)));
        EXPECT_EQ(PulsesOf("Warning"), 1);
        EXPECT_TRUE(movement->moveBack);
        EXPECT_EQ(snake->BodyParts.size(), static_cast<size_t>(c.at)) << "the chain ends before the hit donut";
        EXPECT_EQ(SnakeController::m_cash, cashBefore - lost) << "the hit donut's price is lost too";
        const int counted = c.chain - c.at - (c.emptyAt >= c.at ? 1 : 0);
        EXPECT_NEAR(magnetBox->center.z, magnetBefore.z - 0.3f * static_cast<float>(counted), 1e-4f);
        ASSERT_EQ(snake->DroppedParts.size(), static_cast<size_t>(counted)) << "the empty entry is skipped";

        // The throw takes time, so landing places are read 0.7 seconds later, while the checks
        // above hold as soon as the cut returns.
        Run(0.7);
        EXPECT_FALSE(snake->DroppedParts[0]) << "the hit donut stays as an empty entry";
        for (size_t k = 1; k < snake->DroppedParts.size(); ++k) {
            GameObject* d = snake->DroppedParts[k].get();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->tag, "Coin");
            EXPECT_FALSE(Body(d).is_attached);
            EXPECT_EQ(d->transform().parent(), nullptr);
            const Vec3 p = d->transform().position();
            EXPECT_NEAR(p.y, 0.4f, 1e-3f);
            // Front to back, each 8 to 19 ahead of where it was.
            const auto idx = static_cast<size_t>(std::find(donuts.begin(), donuts.end(), snake->DroppedParts[k]) - donuts.begin());
            // The list of old places starts at the hit donut, hence the shift: with a cut at 1,
            // donut 4 is compared with before[3].
            const float ahead = p.z - before[idx - static_cast<size_t>(c.at)].z;
            EXPECT_GE(ahead, 8.0f - 1e-3f);
            EXPECT_LE(ahead, 19.0f + 1e-3f);
            // Entry 1 follows the hit donut's empty entry, which gives no donut to compare with.
            if (k > 1) {
                const auto prevIdx = static_cast<size_t>(
                    std::find(donuts.begin(), donuts.end(), snake->DroppedParts[k - 1]) - donuts.begin());
                EXPECT_LT(prevIdx, idx);
            }
        }
        for (auto& d : donuts)
            if (d) world.Destroy(d.get());
        Run(1.0);
    }
}

TEST_F(LosingTest, AHitDuringASpeedBoostEndsAtTwentyAfterTheRamp) {
    Begin();
    AddToChain();
    gm->SetPlayerSpeed(25.5f);
    // The hit takes the speed from 25.5 down to a ramp: 0.4 seconds later the push back is over
    // and the speed is near 10, and by 1.6 seconds it stands at 20.
    snake->RemoveBodyParts(0);
    Run(0.4);
    EXPECT_FALSE(movement->moveBack);
    EXPECT_NEAR(movement->playerSpeed, 10.0f, 0.5f);
    Run(1.2);
    EXPECT_FLOAT_EQ(movement->playerSpeed, 20.0f) << "the boost is lost, and the ramp stops at 20";
}

TEST_F(LosingTest, AnIndexPastTheEndPushesBackAndPulsesButRemovesNothing) {
    Begin();
    AddToChain();
    AddToChain();
    const int cash = SnakeController::m_cash;
    snake->RemoveBodyParts(5);
    EXPECT_TRUE(movement->moveBack);
    EXPECT_EQ(PulsesOf("Warning"), 1);
    EXPECT_EQ(snake->BodyParts.size(), 2u);
    EXPECT_TRUE(snake->DroppedParts.empty());
    EXPECT_EQ(SnakeController::m_cash, cash);

    snake->RemoveBodyParts(-1);
    EXPECT_TRUE(Log::Contains("Collide -1"));
    EXPECT_EQ(PulsesOf("Warning"), 1) << "a negative index stops after the log line";
}

TEST_F(LosingTest, ADroppedDonutPickedUpAgainRejoinsAtTheTail) {
    Begin();
    AddToChain();
    AddToChain();
    Ref<GameObject> third = AddToChain();
    // Leaves the first donut in the chain and two dropped entries: the empty one of the hit donut,
    // then the third donut.
    snake->RemoveBodyParts(1);
    Run(0.7);
    ASSERT_EQ(snake->DroppedParts.size(), 2u);
    snake->OnTriggerEnter(C(third.get()));
    EXPECT_EQ(snake->BodyParts.back(), third);
    EXPECT_EQ(snake->DroppedParts.size(), 1u) << "the hit donut's empty entry stays";
    EXPECT_EQ(third->tag, "Untagged");
}

TEST_F(LosingTest, RemoveBodyPartKnocksOneDonutOffAndDestroysItTwoSecondsLater) {
    Begin();
    AddToChain(1);
    Ref<GameObject> second = AddToChain(4);
    AddToChain(1);
    const int cash = SnakeController::m_cash;
    // Unlike the cut, this leaves the donut behind the gap in the chain, so the loss is the single
    // price of 4. The removed donut is handed to physics with its collider off.
    snake->RemoveBodyPart(1, false);
    EXPECT_EQ(snake->BodyParts.size(), 2u);
    EXPECT_EQ(SnakeController::m_cash, cash - 4);
    EXPECT_FALSE(second->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(second->GetComponent<BoxCollider>()->enabled());
    // Checks at 1.9 and 2.1 seconds bracket the two-second delay.
    Run(1.9);
    EXPECT_TRUE(second);
    Run(0.2);
    EXPECT_FALSE(second);

    snake->RemoveBodyPart(7, true);
    EXPECT_EQ(snake->BodyParts.size(), 2u) << "an index past the chain removes nothing";
}

TEST_F(LosingTest, RemoveSameGateTestsOctaBeforeHeartBeforeStar) {
    Begin();
    GameObject* starry = MakeThing("ShapeGateOcta", "Gate_Starry");
    GameObject* star = MakeThing("ShapeGateStar", "Gate_Star");
    GameObject* heart = MakeThing("ShapeGateHeart", "Gate_Heart");
    // The argument picks a prefab from this list, and the prefab's name decides which gate is
    // hidden. Index 0 names both Octa and Star, index 2 matches none of the gates, and index 9 is
    // past the end; the last two leave the heart gate up.
    snake->changePrefab = {Prefab("Dounut_OctaStar", [](GameObject&) {}), Prefab("Dounut_Star", [](GameObject&) {}),
                           Prefab("Dounut_Round", [](GameObject&) {})};
    snake->RemoveSameGate(0);
    EXPECT_FALSE(starry->activeSelf());
    EXPECT_TRUE(star->activeSelf()) << "\"Octa\" wins over \"Star\"";
    snake->RemoveSameGate(1);
    EXPECT_FALSE(star->activeSelf());
    snake->RemoveSameGate(2);
    snake->RemoveSameGate(9);
    EXPECT_TRUE(heart->activeSelf());
}

TEST_F(LosingTest, CheckSnakeDonutDestroysStrayDonutsUnderTheHeadButKeepsChildZero) {
    Begin();
    // Child 0 (the hands) is kept even when its name says donut.
    head->transform().GetChild(0)->gameObject().name = "Dounut_Hands";
    Ref<GameObject> stray = world.CreateGameObject("Dounut_Stray", &head->transform());
    Ref<GameObject> other = world.CreateGameObject("Sparkle", &head->transform());
    snake->CheckSnakeDonut();
    Frames(1);
    EXPECT_FALSE(stray);
    EXPECT_TRUE(other);
    EXPECT_EQ(head->transform().GetChild(0)->gameObject().name, "Dounut_Hands");
}

TEST_F(LosingTest, FalseActiveObjectHidesAfterOneSecondAndLetsAGoneObjectBe) {
    Begin();
    GameObject* popup = world.CreateGameObject("Popup");
    GameObject* gone = world.CreateGameObject("Gone");
    snake->StartCoroutine(snake->FalseActiveObject(popup));
    snake->StartCoroutine(snake->FalseActiveObject(gone));
    // The second coroutine wakes after its object is gone and has to notice that before hiding it.
    // Getting through the wait is the test for this, as nothing is read from the object
    // afterwards.
    world.Destroy(gone);
    Run(0.95);
    EXPECT_TRUE(popup->activeSelf());
    Run(0.1);
    EXPECT_FALSE(popup->activeSelf());
}

}  // namespace
}  // namespace fl
