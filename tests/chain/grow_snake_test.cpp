// Loose donuts joining the chain through real trigger contacts.
#include "support/chain_scene.h"

#include "chain/pickup_movement.h"

namespace fl {
namespace {

using testing::ChainScene;

// Donuts join here in two ways: by physics steps that let trigger contacts fire, or by calling
// GrowSnake directly. In the second case no contact is needed, so those donuts can lie far down
// the track.
class GrowSnakeTest : public ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        // Set before the first step so that the step performs the level set-up. That set-up
        // empties the chain, so cases add their donuts only after SetUp.
        GameConstants::LevelStarted = true;
        PhysicsSteps(1);  // level set-up: magnet centre (0, 0, 6), cash 1
    }
};

// The loose donut overlaps both the head and the chained donut, so one step can report it twice. A
// double join would show as three entries, cash 7 and a magnet centre at 6.6, instead of two, 4
// and 6.3.
TEST_F(GrowSnakeTest, DonutTouchedByHeadAndChainDonutInOneStepJoinsOnce) {
    GameObject* first = AddToChain(Vec3(0, 0, 1.2f));  // overlaps the head's box
    first->transform().SetParent(&bodyParts->transform(), true);
    GameObject* loose = MakeDonut("Dounut_Loose", Vec3(0, 0, 0.6f), "Coin");
    loose->GetComponent<SnakeBody>()->m_price = 3;
    PhysicsSteps(1);
    ASSERT_EQ(snake->BodyParts.size(), 2u);
    EXPECT_EQ(snake->BodyParts[1].get(), loose);
    EXPECT_EQ(loose->tag, "Untagged");
    EXPECT_TRUE(loose->GetComponent<SnakeBody>()->is_attached);
    EXPECT_EQ(loose->transform().parent(), &bodyParts->transform());
    EXPECT_EQ(SnakeController::m_cash, 1 + 3);
    EXPECT_NEAR(snake->magnetCollider->center.z, 6.3f, 1e-5f);
}

TEST_F(GrowSnakeTest, DroppedDonutRejoinsAtTheTailAndLeavesTheDroppedList) {
    AddToChain(Vec3(0, 0, 30));
    GameObject* dropped = MakeDonut("Dounut_Dropped", Vec3(5, 0, 50), "Coin");
    snake->DroppedParts.push_back(dropped);
    snake->GrowSnake(*dropped);
    EXPECT_TRUE(snake->DroppedParts.empty());
    ASSERT_EQ(snake->BodyParts.size(), 2u);
    EXPECT_EQ(snake->BodyParts.back().get(), dropped);
    EXPECT_TRUE(dropped->GetComponent<Rigidbody>()->isKinematic);
}

// Hand1 sits deeper but under an earlier child, so walking the thief depth first meets Arm, Hand1,
// Hand2. The last tagged hand wins, and the donut snaps to its position; cash goes from 10 to 10 -
// 4 = 6.
TEST_F(GrowSnakeTest, GrabbedDonutGoesToTheLastThiefHandAndCostsItsPrice) {
    GameObject* d = AddToChain(Vec3(0, 0, 30));
    d->GetComponent<SnakeBody>()->m_price = 4;
    SnakeController::m_cash = 10;
    GameObject* thief = world.CreateGameObject("Thief");
    GameObject* arm = world.CreateGameObject("Arm", &thief->transform());
    GameObject* hand1 = world.CreateGameObject("Hand1", &arm->transform());
    GameObject* hand2 = world.CreateGameObject("Hand2", &thief->transform());
    hand1->tag = hand2->tag = "ThiefHand";
    hand2->transform().SetPosition(Vec3(7, 2, 40));
    snake->GrabDonut(*d, *thief);
    EXPECT_TRUE(snake->BodyParts.empty());
    EXPECT_EQ(d->transform().parent(), &hand2->transform());
    EXPECT_EQ(d->transform().position(), Vec3(7, 2, 40));
    EXPECT_EQ(SnakeController::m_cash, 6);
}

TEST_F(GrowSnakeTest, PickedUpSwingingDonutKeepsItsSwingWithoutTurning) {
    GameObject* loose = MakeDonut("Dounut_Swing", Vec3(0, 0.45f, 40), "Coin");
    auto* swing = loose->AddComponent<PickupMovement>();
    // Despite its name, true here means the donut is swinging.
    swing->m_stop = true;
    swing->t = 10;
    swing->l = 10;
    swing->posX = -5;
    snake->GrowSnake(*loose);
    // The tag is set by hand because the pick-up code, not GrowSnake, changes it.
    loose->tag = "Untagged";
    Frames(3);
    EXPECT_TRUE(swing->m_stop);
    // PingPong runs between 0 and 10, so x sweeps -5 to 5: at 1.2 s, 12 folds back to 8 and x is
    // 3.
    EXPECT_NEAR(loose->transform().position().x, -5 + PingPong(10 * Time::time(), 10), 1e-4f);
}

// Unlike the case above, m_rotation is on. The tag change alone then ends both motions, with no
// GrowSnake call.
TEST_F(GrowSnakeTest, TurningDonutLiesFlatAndStopsSwingingOnceTaken) {
    GameObject* loose = MakeDonut("Dounut_Turn", Vec3(0, 0.45f, 40), "Coin");
    auto* swing = loose->AddComponent<PickupMovement>();
    swing->m_stop = true;
    swing->m_rotation = true;
    Frames(1);
    loose->tag = "Untagged";  // what the pick-up does right after GrowSnake
    Frames(1);
    EXPECT_FALSE(swing->m_stop);
    EXPECT_FALSE(swing->m_rotation);
    const Vec3 e = loose->transform().eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-3f);
    // Lying flat leaves it 0.5 above its starting height of 0.45.
    EXPECT_NEAR(loose->transform().position().y, 0.95f, 1e-5f);
    const float x = loose->transform().position().x;
    Frames(5);
    EXPECT_FLOAT_EQ(loose->transform().position().x, x);  // no longer swinging
}

}  // namespace
}  // namespace fl
