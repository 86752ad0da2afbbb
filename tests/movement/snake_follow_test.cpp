// The per-step follow of the chain and what the head's physics step does around it.
#include "support/chain_scene.h"

#include <functional>
#include <utility>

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
    PhysicsSteps(1);  // starts and set-up run
    GameObject* first = AddToChain(Vec3(4, 0.45f, -3));
    GameObject* gone = AddToChain(Vec3(0, 0.45f, 5));
    head->transform().SetPosition(Vec3(1, 0, 2));
    movement->startingPos = Vec3(1, 0, 2);
    world.Destroy(gone);
    PhysicsSteps(1);  // the destroy happens at the end of this frame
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
    PhysicsSteps(1);  // the game manager's start prepares the level: far end 200, so 205 - 60 = 145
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
    PhysicsSteps(1);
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
    PhysicsSteps(1);
    EXPECT_EQ(gm->gameSetting, 0);
}

// The follow keeps the chain as raw pointers between steps, and transforms keep their world
// matrices. Whatever changes between two steps, the next steps must move everything exactly as a
// head that never saw the chain before would.
struct ChainChange {
    const char* name;
    std::function<void(World&, SnakeController&, GameObject* spare)> apply;
};

class SnakeFollowAfterChangeTest : public ChainScene, public ::testing::WithParamInterface<ChainChange> {};

TEST_P(SnakeFollowAfterChangeTest, StepsAsAFreshHeadWould) {
    GameObject* a = AddToChain(Vec3(0, 0.45f, 0));
    GameObject* b = AddToChain(Vec3(2, 0.45f, 10));
    AddToChain(Vec3(-1, 0.45f, 16));
    AddPiece(a, Vec3(0.5f, 1, -1));
    AddPiece(b, Vec3(5, 3, 8))->transform().SetParent(&b->transform(), true);
    AddPiece(b, Vec3(1, 2, 9));
    GameObject* spare = world.CreateGameObject("Cherry");
    spare->transform().SetPosition(Vec3(-4, 6, 3));
    movement->bodySpeed = 20;
    snake->FollowChain(0.02f);

    GetParam().apply(world, *snake, spare);
    std::vector<Ref<GameObject>> watched = snake->BodyParts;
    for (const Ref<GameObject>& d : snake->BodyParts)
        if (SnakeBody* body = d ? d->GetComponent<SnakeBody>() : nullptr)
            watched.insert(watched.end(), body->_bodyParts.begin(), body->_bodyParts.end());
    watched.push_back(spare);
    // Made after the change, it may take the memory of a freed one: nothing may move it.
    GameObject* newcomer = world.CreateGameObject("Newcomer");
    newcomer->transform().SetPosition(Vec3(7, 1, 5));
    watched.push_back(newcomer);
    std::vector<Vec3> start;
    for (const Ref<GameObject>& g : watched) start.push_back(g ? g->transform().localPosition : Vec3(0));

    auto run = [&](SnakeController& s) {
        for (size_t i = 0; i < watched.size(); ++i)
            if (watched[i]) watched[i]->transform().localPosition = start[i];
        for (int step = 0; step < 3; ++step) s.FollowChain(0.02f);
        std::vector<Vec3> out;
        for (const Ref<GameObject>& g : watched) out.push_back(g ? g->transform().localPosition : Vec3(0));
        return out;
    };
    const std::vector<Vec3> seen = run(*snake);
    auto* fresh = world.CreateGameObject("FreshHead")->AddComponent<SnakeController>();
    fresh->m_BodyParts = snake->m_BodyParts;
    fresh->BodyParts = snake->BodyParts;
    const std::vector<Vec3> expected = run(*fresh);

    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(seen[i], expected[i]) << (watched[i] ? watched[i]->name : std::string("gone")) << " #" << i;
    EXPECT_TRUE(snake->internalSnakeBody == fresh->internalSnakeBody.get());
    EXPECT_EQ(snake->distance, fresh->distance);
}

SnakeBody* BodyOf(SnakeController& s, size_t i) { return s.BodyParts[i]->GetComponent<SnakeBody>(); }

INSTANTIATE_TEST_SUITE_P(
    Changes, SnakeFollowAfterChangeTest,
    ::testing::Values(
        ChainChange{"PieceReplacedInPlace",
                    [](World&, SnakeController& s, GameObject* spare) { BodyOf(s, 1)->_bodyParts[0] = spare; }},
        ChainChange{"PieceAdded",
                    [](World&, SnakeController& s, GameObject* spare) { BodyOf(s, 1)->_bodyParts.push_back(spare); }},
        ChainChange{"PieceFreed",
                    [](World& w, SnakeController& s, GameObject*) { w.DestroyImmediate(BodyOf(s, 1)->_bodyParts[1].get()); }},
        ChainChange{"DonutFreedWithItsChildPiece",
                    [](World& w, SnakeController& s, GameObject*) { w.DestroyImmediate(s.BodyParts[1].get()); }},
        // Only the first entry may lack a body: the others must carry one.
        ChainChange{"FirstBodyDestroyed", [](World& w, SnakeController& s, GameObject*) { w.Destroy(BodyOf(s, 0)); }},
        ChainChange{"EntriesSwapped",
                    [](World&, SnakeController& s, GameObject*) { std::swap(s.BodyParts[1], s.BodyParts[2]); }},
        // Moves without freeing anything keep the links; the step must read the new poses.
        ChainChange{"ContainerMoved",
                    [](World&, SnakeController& s, GameObject*) {
                        Transform& container = s.m_BodyParts->transform();
                        container.localPosition = Vec3(1, 0, 2);
                        container.SetLocalEulerAngles(Vec3(0, 20, 0));
                    }},
        ChainChange{"PieceMovedUnderAnotherDonut",
                    [](World&, SnakeController& s, GameObject*) {
                        BodyOf(s, 1)->_bodyParts[0]->transform().SetParent(&s.BodyParts[2]->transform(), true);
                    }},
        ChainChange{"DonutAppended",
                    [](World&, SnakeController& s, GameObject* spare) {
                        spare->AddComponent<SnakeBody>();
                        s.BodyParts.push_back(spare);
                    }}),
    [](const ::testing::TestParamInfo<ChainChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fl
