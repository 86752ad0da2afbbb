// The bot's lane choice on a few boxes: it keeps a chain off what would cut it, never sweeps the
// chain across a hazard already under it, goes for donuts in a free lane, and wastes nothing on
// what it cannot avoid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/autoplay_steering.h"

namespace fl::app {
namespace {

TrackThing Box(ThingKind k, float x, float z, float halfWidth = 0.8f) {
    return {k, x - halfWidth, x + halfWidth, z - 0.8f, z + 0.8f};
}

// A chain of ten donuts, its front 35 ahead of the head, at x 0 and z 0.
SteerView Chain(std::vector<TrackThing> things) {
    SteerView v;
    v.chainCount = 10;
    v.chainFront = 35;
    v.things = std::move(things);
    return v;
}

struct Case {
    const char* name;
    SteerView view;
    float lo, hi;  // where the chosen lane must lie
};

TEST(ChooseLaneTest, KeepsTheChainOffHazardsAndOverDonuts) {
    SteerView empty = Chain({Box(ThingKind::Hazard, 0, 30), Box(ThingKind::Donut, 0, 45)});
    empty.chainCount = 0;
    empty.chainFront = 0;
    // Two blocks leave the middle lane too narrow for a donut; the sides are free.
    const float wall = 0.6f + 1.0f;  // the blocks' inner edges at ±0.6
    SteerView sweep = Chain({Box(ThingKind::Hazard, 2.5f, 20, 0.5f), Box(ThingKind::Donut, 4.5f, 40)});
    const Case cases[] = {
        {"a block ahead in the lane: off to a side", Chain({Box(ThingKind::Hazard, 0, 45, 1.0f)}), -5, -2.1f},
        {"two blocks closing the middle: round the outside",
         Chain({Box(ThingKind::Hazard, -wall, 45, 1.0f), Box(ThingKind::Hazard, wall, 45, 1.0f)}), -5, -3.0f},
        {"a free donut to the right: over it", Chain({Box(ThingKind::Donut, 3, 50)}), 2.3f, 3.7f},
        // The block already lies under the chain between the head and the donut: reaching the
        // donut would sweep the chain through it.
        {"a hazard under the chain on the way to a donut: stays", sweep, -5, 0.5f},
        // The head passes hazards unharmed: with no donut to lose it takes the donut behind.
        {"no chain: straight through a block to a donut", empty, -0.7f, 0.7f},
        // A knife gate across the whole track cannot be avoided: it does not stop the donut.
        {"a gate of knives across the track does not put it off a donut",
         Chain({{ThingKind::Hazard, -6, 6, 49.7f, 50.3f}, Box(ThingKind::Donut, -3, 45)}), -3.7f, -2.3f},
        {"a cash bill and a magnet: the magnet side has both",
         Chain({Box(ThingKind::Cash, 3, 45, 0.5f), Box(ThingKind::Magnet, 3, 48, 0.5f), Box(ThingKind::Cash, -3, 46, 0.5f)}),
         2.3f, 3.7f},
    };
    for (const Case& c : cases) {
        const SteerChoice choice = ChooseLane(c.view, 0.0f);
        EXPECT_GE(choice.x, c.lo) << c.name;
        EXPECT_LE(choice.x, c.hi) << c.name;
    }
}

TEST(ChooseLaneTest, OnlyTheHeadSetsTheUnicornOff) {
    // The unicorn 10 ahead: a chain sweeping over it does nothing, so the head itself must go.
    const SteerChoice c = ChooseLane(Chain({Box(ThingKind::Unicorn, 2.5f, 10)}), 0.0f);
    EXPECT_NEAR(c.x, 2.5f, 0.75f);
    EXPECT_GT(c.gain, 0.0f);
}

}  // namespace
}  // namespace fl::app
