// The head's own motion: speed ramp, jump rise, back key.
#include "support/chain_scene.h"

#include "platform/input_actions.h"

namespace fl {
namespace {

using testing::ChainScene;

class PlayerMovementTest : public ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        GameConstants::LevelStarted = true;  // no automatic start in these cases
        PhysicsSteps(1);
    }
};

struct RampCase {
    float start;
    float secondsToTwenty;  // < 0: the speed is left as it is
};

TEST_F(PlayerMovementTest, SpeedRampsBackToTwentyAndBoostsAreKept) {
    const RampCase cases[] = {{12.0f, 0.8f}, {10.0f, 1.0f}, {25.5f, -1.0f}};
    const float dt = kFrame;
    for (const RampCase& c : cases) {
        gm->SetPlayerSpeed(c.start);
        float elapsed = 0;
        while (movement->playerSpeed < 20.0f && elapsed < 3.0f) {
            Frames(1);
            elapsed += dt;
        }
        if (c.secondsToTwenty < 0) {
            Frames(30);
            EXPECT_FLOAT_EQ(movement->playerSpeed, c.start);
        } else {
            EXPECT_NEAR(elapsed, c.secondsToTwenty, dt + 1e-4f) << "from " << c.start;
            EXPECT_LT(movement->playerSpeed, 20.0f + 10.0f * dt + 1e-4f);
        }
        EXPECT_FLOAT_EQ(movement->bodySpeed, movement->playerSpeed);
    }
}

TEST_F(PlayerMovementTest, JumpRisesAtTwentyFivePerSecondUpToFour) {
    GameConstants::IsPlayerMoving = true;
    movement->jump = true;
    PhysicsSteps(5);  // five physics steps of 0.02 s
    EXPECT_NEAR(head->transform().position().y, 2.5f, 1e-4f);
    EXPECT_NEAR(head->transform().position().z, 20 * 0.1f, 1e-4f);
    PhysicsSteps(20);
    const float y = head->transform().position().y;
    EXPECT_GE(y, 4.0f - 1e-4f);
    EXPECT_LT(y, 4.0f + 25 * 0.02f);
    movement->jump = false;
    PhysicsSteps(40);
    EXPECT_LE(head->transform().position().y, 0.0f);
}

TEST_F(PlayerMovementTest, PushBackReversesAtFullSpeedAndIgnoresTheJump) {
    GameConstants::IsPlayerMoving = true;
    movement->moveBack = true;
    movement->jump = true;
    const Vec3 start = head->transform().position();
    PhysicsSteps(5);
    EXPECT_NEAR(head->transform().position().z, start.z - 20 * 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(head->transform().position().y, start.y);
}

TEST_F(PlayerMovementTest, BackKeyOpensTheExitPanelAndStopsTheHead) {
    world.AttachInputDevices();
    GameConstants::IsPlayerMoving = true;
    PhysicsSteps(5);
    InputDevices::SetBack(true);
    PhysicsSteps(1);  // this frame's physics step still moved the head; its Update stopped it
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(exitPanel->activeSelf());
    const float z = head->transform().position().z;
    PhysicsSteps(10);
    EXPECT_FLOAT_EQ(head->transform().position().z, z);
    GameConstants::IsPlayerMoving = true;  // while the key is held, every frame stops it again
    PhysicsSteps(1);
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
}

}  // namespace
}  // namespace fl
