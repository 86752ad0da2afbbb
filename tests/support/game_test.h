#pragma once
// The base fixture of the suites: a fresh process state, a world, and one way to step it.
//
//   class DonutTest : public fl::testing::GameTest {
//   protected:
//       void SetUp() override { donut = world.CreateGameObject("Dounut_Round"); }
//       fl::GameObject* donut = nullptr;
//   };
//
//   TEST_F(DonutTest, PunchReturnsToTheRestScale) {
//       fl::Tween::PunchScale(donut, fl::Vec3(0.6f), 0.5f);
//       Run(0.5);
//       EXPECT_EQ(donut->transform().localScale, fl::Vec3(1));
//   }
//
// Before the world exists (and again after it is gone) the fixture puts back everything the
// game keeps process-wide, so no case sees what the one before it left behind: the log is
// silenced and emptied, a fresh in-memory settings store is installed, the game constants take
// their initial values (and the game's other process-wide values: the level data read, the
// level files, the cash, the ad signals, the bonus offers of the run), the services go back to their quiet stand-ins, the
// input devices are released, the random generator is seeded with kSeed, and the device
// (screen, memory, quit flag), asset folder, crash reports, haptics and audio backend are back
// to their defaults. The list is ResetGameState, in one place, so a change to any of those calls
// is a one-line edit there.
//
// Stepping. Every frame lasts kFrame (1/60 s, the sim's frame) except in PhysicsSteps, whose
// frames last exactly one physics step (kPhysicsStep, 0.02 s), so each holds one FixedUpdate
// and one physics step and code can move things between steps. A test that is about a frame's
// length itself (a frame of no time, a long stall, a frame that crosses two clip cycles) calls
// world.RunFrame(dt).
//
// Rounding. Run(seconds) runs the fewest whole frames that cover `seconds`:
// FramesFor(seconds) = ceil((seconds - kSlack) / kFrame), where the slack of 1 µs absorbs the
// float sums (30 frames of 1/60 s are 0.5 s, not 31). So after Run(t) at least t seconds have
// passed and less than one frame more; RunUntil(clock) is Run(clock - world.clock()).
//
// While the app is paused (an ad card is up) no frame runs: like the sim command, a step then
// only moves the clock on and lets the simulated services hand their callbacks over.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/world.h"

namespace fl::testing {

// Keeps the log off stderr while it lives and starts from an empty log, so a case reads back
// only its own lines. Guards nest; the log speaks again when the last one goes. Set
// FROSTALOO_TEST_LOG=1 in the environment to see the log while debugging a case.
class QuietLog {
public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// How many error lines the log holds (a bad input must give exactly one).
int ErrorLines();

// Puts back every process-wide value a case may have changed (see the list at the top).
void ResetGameState();

class GameTest : public ::testing::Test {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kPhysicsStep = 0.02f;
    static constexpr double kSlack = 1e-6;
    static constexpr uint64_t kSeed = 7;

    // Frames that Run(seconds) takes: the fewest that cover `seconds` (0 for none or less).
    static int FramesFor(double seconds);

protected:
    GameTest() = default;
    // A failed case prints the log lines it kept quiet.
    ~GameTest() override;

    // `afterEachFrame`, when given, runs after every frame (to watch a value change).
    void Frames(int n, const std::function<void()>& afterEachFrame = {});
    void PhysicsSteps(int n, const std::function<void()>& afterEachFrame = {});
    void Run(double seconds, const std::function<void()>& afterEachFrame = {});
    void RunUntil(double clock, const std::function<void()>& afterEachFrame = {});

    // Destroys the world and builds a fresh one in its place, for a table of cases whose rows
    // each need a scene of their own. The process state stays as it is: a row resets what it
    // needs. Pointers into the old world are gone with it.
    void NewWorld();

private:
    void Tick(float dt);

    // Declared before the world: the state is fresh before it is built and reset again only
    // after it has gone.
    struct FreshState {
        FreshState() { ResetGameState(); }
        ~FreshState() { ResetGameState(); }
    };
    QuietLog quietLog_;
    FreshState freshState_;

protected:
    World world;
};

}  // namespace fl::testing
