// The per-step follow of the chain and what the head's physics step does around it.
#include "chain/chain_scene.h"

#include "movement/camera_follow.h"
#include "platform/render_components.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

using testing::ChainScene;

class SnakeFollowTest : public ChainScene {};

TEST_F(SnakeFollowTest, DonutClosesFortyPercentAndPieceEightyPercentPerStep) {
    GameObject* first = AddToChain(Vec3(0, 0.45f, 0));
    GameObject* second = AddToChain(Vec3(2, 0.45f, 10));
    GameObject* low = AddPiece(second, Vec3(5, 3, -4));
    GameObject* high = AddPiece(second, Vec3(0, 0, 0));
    (void)first;
    movement->bodySpeed = 20;

    snake->FollowChain(0.02f);

    // Target of the second donut: (0, its own y, 0 + 4.5). Gap (-2, -5.5) closes by 40 %.
    const Vec3 d = second->transform().position();
    EXPECT_NEAR(d.x, 1.2f, 1e-5f);
    EXPECT_NEAR(d.y, 0.45f, 1e-6f);
    EXPECT_NEAR(d.z, 7.8f, 1e-5f);
    // Pieces ease 80 % towards 0.5 and 0.85 above the donut's new place and take its z at once.
    const Vec3 q = low->transform().position();
    EXPECT_NEAR(q.x, 5 + (1.2f - 5) * 0.8f, 1e-5f);
    EXPECT_NEAR(q.y, 3 + (0.45f + 0.5f - 3) * 0.8f, 1e-5f);
    EXPECT_NEAR(q.z, 7.8f, 1e-5f);
    EXPECT_NEAR(high->transform().position().y, (0.45f + 0.85f) * 0.8f, 1e-5f);
}

TEST_F(SnakeFollowTest, DonutThatCannotStackHoldsStillWhileItsFollowerFollowsIt) {
    AddToChain(Vec3(0, 0.45f, 0));
    GameObject* held = AddToChain(Vec3(3, 0.45f, 20));
    GameObject* behind = AddToChain(Vec3(-2, 0.45f, 30));
    held->GetComponent<SnakeBody>()->canStack = false;
    movement->bodySpeed = 20;

    snake->FollowChain(0.02f);

    EXPECT_EQ(held->transform().position(), Vec3(3, 0.45f, 20));
    // Follows the held donut's place: target (3, _, 24.5).
    const Vec3 b = behind->transform().position();
    EXPECT_NEAR(b.x, -2 + 5 * 0.4f, 1e-5f);
    EXPECT_NEAR(b.z, 30 + (24.5f - 30) * 0.4f, 1e-5f);
}

TEST_F(SnakeFollowTest, MovingStepLocksTheFirstDonutAndDropsDestroyedEntries) {
    GameConstants::LevelStarted = true;
    Step();  // starts and set-up run
    GameObject* first = AddToChain(Vec3(4, 0.45f, -3));
    GameObject* gone = AddToChain(Vec3(0, 0.45f, 5));
    head->transform().SetPosition(Vec3(1, 0, 2));
    movement->startingPos = Vec3(1, 0, 2);
    world.Destroy(gone);
    Step();  // the destroy happens at the end of this frame
    GameConstants::IsPlayerMoving = true;
    movement->playerSpeed = 0;  // keep the head where it is
    snake->FixedUpdate();
    ASSERT_EQ(snake->BodyParts.size(), 1u);
    const Vec3 p = first->transform().position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 0.45f);
    EXPECT_FLOAT_EQ(p.z, 2);
}

TEST_F(SnakeFollowTest, ProgressPassesOneNearTheEndOfTheFloor) {
    GameConstants::LevelStarted = true;
    Step();  // the game manager's start prepares the level: far end 200, so 205 - 60 = 145
    EXPECT_FLOAT_EQ(snake->maxFloorLength, 205);
    head->transform().SetPosition(Vec3(0, 0, 190));
    snake->FixedUpdate();
    EXPECT_NEAR(snake->m_levelProgress, 190.0f / 145.0f, 1e-5f);
    EXPECT_GT(snake->m_levelProgress, 1.0f);
}

TEST_F(SnakeFollowTest, EmptyChainStillUpdatesProgressAndTheCameraOffsetWhenAsked) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->AddComponent<Camera>();
    auto* follow = cam->AddComponent<AdvancedCamFollow>();
    GameConstants::LevelStarted = true;
    Step();
    GameConstants::IsPlayerMoving = true;
    head->transform().SetPosition(Vec3(1.5f, 0, 29));
    for (int moveCamera : {0, 1}) {
        gm->moveCamera = moveCamera;
        follow->generalOffset = Vec3(0, 13, -9);
        snake->FixedUpdate();
        EXPECT_FLOAT_EQ(follow->generalOffset.x, moveCamera == 1 ? 4.5f : 0.0f) << moveCamera;
        EXPECT_FLOAT_EQ(snake->m_levelProgress, 29.0f / 145.0f);
        EXPECT_TRUE(snake->BodyParts.empty());
    }
}

TEST_F(SnakeFollowTest, GameSettingReadsZeroAfterTheFirstPhysicsStep) {
    WriteSaved(keys::Game_Setting, 2);
    GameConstants::LevelStarted = true;
    Step();
    EXPECT_EQ(gm->gameSetting, 0);
}

}  // namespace
}  // namespace fl
