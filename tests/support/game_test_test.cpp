/*
 * Checks the base fixture itself: how seconds become frames, how many updates and physics steps a
 * frame brings, what a pause holds back and what a reset restores. Two cases attach a probe
 * component that counts its own callbacks and compare the counts with the clock. The rounding
 * table needs no world, so it is a plain TEST.
 */
#include "support/game_test.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "startup/game_constants.h"

using namespace fl;
using fl::testing::GameTest;

namespace {

TEST(GameTestRounding, RunTakesTheFewestWholeFramesThatCoverTheTime) {
    struct Case {
        double seconds;
        int frames;
    };
    const Case cases[] = {
        {-1.0, 0}, {0.0, 0}, {1e-7, 0},  // within the slack: nothing to cover
        {GameTest::kFrame, 1}, {0.01, 1}, {0.5, 30}, {0.505, 31}, {0.51, 31}, {1.0, 60}, {6.0, 360},
    };
    for (const Case& c : cases) EXPECT_EQ(GameTest::FramesFor(c.seconds), c.frames) << c.seconds << " s";
}

class Steps : public Behaviour {
public:
    int fixedUpdates = 0;
    int updates = 0;
    int mostStepsInAFrame = 0;
    void FixedUpdate() override { ++stepsThisFrame_, ++fixedUpdates; }
    void Update() override {
        ++updates;
        // FixedUpdate runs before Update within a frame, so the count gathered since the last
        // Update is this frame's number of physics steps.
        mostStepsInAFrame = std::max(mostStepsInAFrame, stepsThisFrame_);
        stepsThisFrame_ = 0;
    }

private:
    int stepsThisFrame_ = 0;
};

class GameTestTest : public GameTest {};

TEST_F(GameTestTest, RunLeavesTheClockAtLeastThatFarOnAndLessThanAFrameMore) {
    Run(0.5);
    EXPECT_GE(world.clock(), 0.5 - kSlack);
    EXPECT_LT(world.clock(), 0.5 + kFrame);
    RunUntil(2.0);
    EXPECT_GE(world.clock(), 2.0 - kSlack);
    EXPECT_LT(world.clock(), 2.0 + kFrame);
    // 30 frames reach 0.5 s and 90 more cover the remaining 1.5 s.
    EXPECT_EQ(Time::frameCount(), 120);
}

TEST_F(GameTestTest, PhysicsStepsRunsOneStepInEachFrame) {
    auto* steps = world.CreateGameObject("probe")->AddComponent<Steps>();
    PhysicsSteps(10);
    EXPECT_EQ(steps->fixedUpdates, 10);
    EXPECT_EQ(steps->updates, 10);
    // Ten steps in ten frames could also be two in one and none in another; a maximum of 1 rules
    // that out.
    EXPECT_EQ(steps->mostStepsInAFrame, 1);
    EXPECT_NEAR(world.clock(), 10 * kPhysicsStep, 1e-6);
}

TEST_F(GameTestTest, WhileTheAppIsPausedAStepOnlyMovesTheClock) {
    auto* steps = world.CreateGameObject("probe")->AddComponent<Steps>();
    world.SetApplicationPaused(true);
    Run(1.0);
    EXPECT_EQ(steps->updates, 0);
    EXPECT_NEAR(world.clock(), 1.0, 1e-5);
    world.SetApplicationPaused(false);
    Frames(2);
    // Exactly two: the second spent paused is not made up with extra updates.
    EXPECT_EQ(steps->updates, 2);
}

TEST_F(GameTestTest, ResetGameStatePutsBackWhatACaseChanged) {
    // The same seed that ResetGameState uses, so the first draw after the reset must equal this
    // one, however many draws come between.
    Random::InitState(kSeed);
    const int firstDraw = Random::Range(0, 1 << 30);
    GameConstants::memorySize = 4096;
    GameConstants::LevelStarted = true;
    SavedSettings::Current().SetInt("Coins", 50);
    Screen::SetSize(100, 100);
    Random::Range(0, 10);

    fl::testing::ResetGameState();
    EXPECT_EQ(GameConstants::memorySize, 1024);
    EXPECT_FALSE(GameConstants::LevelStarted);
    // The reset installs a new store, so the key is absent, not merely zero.
    EXPECT_FALSE(SavedSettings::Current().HasKey("Coins"));
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    EXPECT_EQ(Random::Range(0, 1 << 30), firstDraw);
}

}  // namespace
