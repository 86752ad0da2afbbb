// A frame of a world whose engine systems all have work allocates nothing once it has warmed up:
// the frame calls each system by name and copies nothing per frame.
#include <gtest/gtest.h>

#define FL_COUNT_ALLOCATIONS_HERE
#include "support/busy_world.h"
#include "support/count_allocations.h"

using namespace fl;

namespace {

TEST(WorldSteadyFrameTest, AFrameWithEverySystemBusyAllocatesNothing) {
    Log::SetEcho(false);
    World world;
    support::BusyWorld busy(world, {});
    for (int i = 0; i < 120; ++i) busy.Frame();  // two laps: every pair has met, every list has grown
    const long triggers = busy.triggerEvents();
    const long hits = busy.animationEvents();
    const float headX = busy.headX();

    const long long before = support::AllocationCount();
    for (int i = 0; i < 60; ++i) busy.Frame();
    const long long made = support::AllocationCount() - before;

    ASSERT_TRUE(world.pointer().isDown());
    EXPECT_GT(busy.triggerEvents(), triggers) << "the donuts keep meeting the gates";
    EXPECT_GT(busy.animationEvents(), hits) << "the animators keep firing their events";
    EXPECT_GT(busy.headX(), headX) << "the drag keeps steering";
    EXPECT_TRUE(busy.backPressed()) << "the back key went down again in the last frames";
    EXPECT_EQ(made, 0);
}

}  // namespace
