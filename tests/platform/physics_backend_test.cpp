/*
 * Drives PhysicsBackend directly, without a game world: a test adds box colliders, moves them with
 * SetPose, calls Step and reads the resulting events or poses. Events() holds what the latest step
 * produced: an Enter when a pair starts to touch and an Exit when it stops, with nothing in
 * between. The larger tests keep their own record of the bodies and compare the backend with it.
 * Random layouts come from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "platform/physics_backend.h"

using namespace fl;

namespace {

// Seconds per step, so a run of 120 steps covers 2.4 seconds.
constexpr float kStep = 0.02f;

glm::quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Leaves the size at its default, which the shape cases take to be one unit on each side. Without
// a body the collider is static.
ColliderDesc Box(glm::vec3 position, bool trigger, std::optional<RigidBodyDesc> body = std::nullopt,
                 glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    ColliderDesc d;
    d.position = position;
    d.rotation = rotation;
    d.isTrigger = trigger;
    d.rigidBody = body;
    return d;
}

const RigidBodyDesc kKinematic{true, false};
const RigidBodyDesc kDynamic{false, true};

// Whether two boxes touch is decided exactly, not by their bounding boxes.
struct ShapeCase {
    const char* name;
    float rotationA;  // about y, degrees
    glm::vec3 positionB;
    bool touches;
};

// gtest finds this by argument type and uses it to name the case in failure messages; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BoxOverlap : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BoxOverlap, IsExact) {
    const ShapeCase& c = GetParam();
    PhysicsBackend backend;
    BodyId a = backend.AddCollider(Box({0, 0, 0}, true, std::nullopt, AboutY(c.rotationA)));
    // One side is a trigger and the other has a rigid body, so the pair can make events. The
    // trigger is added first and is expected as side a.
    BodyId b = backend.AddCollider(Box(c.positionB, false, kKinematic));
    backend.Step(kStep);
    if (c.touches) {
        ASSERT_EQ(backend.Events().size(), 1u);
        EXPECT_EQ(backend.Events()[0].kind, TriggerEvent::Kind::Enter);
        EXPECT_EQ(backend.Events()[0].a, a);
        EXPECT_EQ(backend.Events()[0].b, b);
    } else {
        EXPECT_TRUE(backend.Events().empty());
    }
}

// Two unit boxes touch at a centre distance of 0.5 + 0.5 = 1.0, so a gap of exactly zero counts
// and 1.001 does not. The diamond covers |x| + |z| up to 0.707: the near miss has its corner at
// 0.4 + 0.4 = 0.8, outside, while the overlap case has its corner at the diamond's centre. The
// names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BoxOverlap,
    ::testing::Values(
        // A diamond (45 degrees) reaches 0.707 along x and z; B's nearest corner at (0.4, 0.4) lies
        // inside the diamond's bounding box but outside the diamond.
        ShapeCase{"RotatedNearMiss", 45, {0.9f, 0, 0.9f}, false},
        ShapeCase{"RotatedOverlap", 45, {0.5f, 0, 0.5f}, true},
        ShapeCase{"FacesInContact", 0, {1.0f, 0, 0}, true},
        ShapeCase{"HairlineGap", 0, {1.001f, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsBackend, RemovedIdsStayInvalidWhenTheirSlotIsReused) {
    PhysicsBackend backend;
    BodyId first = backend.AddCollider(Box({0, 0, 0}, true));
    backend.Remove(first);
    EXPECT_FALSE(backend.IsValid(first));
    BodyId second = backend.AddCollider(Box({0, 0, 0}, true));
    // The index comes back, so an id needs more than its index to tell the old collider from the
    // new one.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(backend.IsValid(first));
    EXPECT_TRUE(backend.IsValid(second));
    EXPECT_FALSE(backend.IsValid(BodyId{}));
}

TEST(PhysicsBackend, AMovingKinematicBodyPushesADynamicOne) {
    PhysicsBackend backend;
    BodyId pusher = backend.AddCollider(Box({-1.2f, 0, 0}, false, kKinematic));
    BodyId crate = backend.AddCollider(Box({0, 0, 0}, false, RigidBodyDesc{false, false}));
    // The pusher moves 0.05 a step. It starts with a gap of 0.2 to the crate, closes it at i = 4
    // and ends at x = -0.2, where it would overlap a crate that had stayed put by 0.8.
    for (int i = 1; i <= 20; ++i) {
        backend.SetPose(pusher, {-1.2f + 0.05f * i, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1));
        backend.Step(kStep);
    }
    EXPECT_GT(backend.GetPose(crate).position.x, 0.1f);
    EXPECT_GT(backend.GetVelocity(crate).x, 0.0f);
}

TEST(PhysicsBackend, SameCallsGiveBitIdenticalResults) {
    // A tilted box falls onto a floor and tumbles: contacts, friction and rotation all take part.
    auto run = [] {
        PhysicsBackend backend;
        backend.AddCollider([] {
            ColliderDesc floor = Box({0, -0.5f, 0}, false);
            // One unit thick and centred at -0.5, so its top is at y = 0. A unit box lying flat on
            // it has its centre at 0.5, and even balanced on a corner at 0.87, which is why 0.9
            // below proves a landing.
            floor.size = {20, 1, 20};
            return floor;
        }());
        glm::quat tilt = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1, 0, 1)));
        BodyId box = backend.AddCollider(Box({0, 2, 0}, false, kDynamic, tilt));
        backend.AddImpulse(box, {1, 0, 0.5f});
        std::vector<BodyPose> poses;
        for (int i = 0; i < 120; ++i) {
            backend.Step(kStep);
            poses.push_back(backend.GetPose(box));
        }
        return poses;
    };
    const std::vector<BodyPose> first = run();
    const std::vector<BodyPose> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares bits rather than values, so even 0 against -0 counts as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(BodyPose)), 0);
    EXPECT_LT(first.back().position.y, 0.9f);  // it did land
}

// Many movers among many gates, shuffled, teleported, removed and added, and the whole scene
// turned from a row along x to a row along z halfway: every step's events must be exactly the
// difference of the boxes' overlaps, worked out here the slow way.
TEST(PhysicsBackend, TriggerEventsMatchABruteForceCheckThroughShufflesTeleportsAndARelayout) {
    // The test's own copy of each box, changed together with the backend's, so the expected
    // overlaps never depend on what the backend reports.
    struct Body {
        BodyId id;
        glm::vec3 position;
        glm::vec3 size;
        bool trigger;
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> along(0.0f, 60.0f);
    std::uniform_real_distribution<float> across(-1.5f, 1.5f);
    std::uniform_real_distribution<float> nudge(-0.3f, 0.3f);
    std::uniform_real_distribution<float> extent(0.3f, 2.0f);
    // place() reads this by reference, so once it is flipped, teleports and newly added movers
    // follow the new layout too.
    bool alongZ = false;
    auto place = [&] {
        const float a = along(rng);
        const float b = across(rng);
        return alongZ ? glm::vec3(b, across(rng), a) : glm::vec3(a, across(rng), b);
    };

    PhysicsBackend backend;
    std::vector<Body> bodies;
    auto add = [&](bool trigger) {
        ColliderDesc d = trigger ? Box(place(), true) : Box(place(), false, kKinematic);
        d.size = {extent(rng), extent(rng), extent(rng)};
        bodies.push_back({backend.AddCollider(d), d.position, d.size, trigger});
    };
    // Triggers go in first and are never removed, so they keep places 0 to 29 in bodies and the
    // movers start at 30. The removal below relies on that.
    for (int i = 0; i < 30; ++i) add(true);
    for (int i = 0; i < 50; ++i) add(false);

    using Key = std::tuple<uint32_t, uint32_t>;  // (trigger slot, mover slot)
    auto touching = [&] {
        std::vector<Key> pairs;
        for (const Body& t : bodies) {
            if (!t.trigger) continue;
            for (const Body& m : bodies) {
                if (m.trigger) continue;
                // The distance between centres less both half sizes, per axis: centres 1.5 apart
                // with sizes 2 and 1 give 0, which counts as touching. This works only because no
                // box here is rotated.
                const glm::vec3 gap = glm::abs(t.position - m.position) - 0.5f * (t.size + m.size);
                if (gap.x <= 0 && gap.y <= 0 && gap.z <= 0) pairs.emplace_back(t.id.index, m.id.index);
            }
        }
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    };
    // The overlaps after the previous step. It starts empty, so whatever touches on the first step
    // is expected as an enter.
    std::vector<Key> before;
    for (int step = 0; step < 120; ++step) {
        if (step == 60) alongZ = true;
        for (size_t i = 0; i < bodies.size(); ++i) {
            Body& m = bodies[i];
            if (m.trigger) continue;
            // Adding i spreads the teleports over the steps: on step 0 only movers 46 and 69 jump,
            // and the others drift.
            if (step == 60 || (step + i) % 23 == 0) {
                m.position = place();  // teleport
            } else {
                m.position += glm::vec3(nudge(rng), nudge(rng), nudge(rng));
            }
            backend.SetPose(m.id, m.position, glm::quat(1, 0, 0, 0), glm::vec3(1));
        }
        if (step == 60) {
            for (Body& t : bodies) {
                if (!t.trigger) continue;
                t.position = place();
                backend.SetPose(t.id, t.position, glm::quat(1, 0, 0, 0), glm::vec3(1));
            }
        }
        if (step % 10 == 5) {
            // A mover leaves without an exit; a new one may start out touching.
            const size_t gone = 30 + static_cast<size_t>(step) % 50;
            backend.Remove(bodies[gone].id);
            const uint32_t slot = bodies[gone].id.index;
            // Has to happen before the new mover is added, since that one may get the same slot.
            // Old pairs left under the slot would hide its enters or ask for exits that never
            // come.
            before.erase(std::remove_if(before.begin(), before.end(),
                                        [slot](const Key& k) { return std::get<1>(k) == slot; }),
                         before.end());
            bodies.erase(bodies.begin() + static_cast<long>(gone));
            add(false);
        }
        backend.Step(kStep);

        const std::vector<Key> now = touching();
        std::vector<std::tuple<bool, uint32_t, uint32_t>> expected;
        for (const Key& k : now) {
            // The search needs sorted lists: touching() sorts its result, and the erase above
            // keeps the order.
            if (!std::binary_search(before.begin(), before.end(), k)) {
                expected.emplace_back(true, std::get<0>(k), std::get<1>(k));
            }
        }
        for (const Key& k : before) {
            if (!std::binary_search(now.begin(), now.end(), k)) {
                expected.emplace_back(false, std::get<0>(k), std::get<1>(k));
            }
        }
        std::vector<std::tuple<bool, uint32_t, uint32_t>> got;
        for (const TriggerEvent& e : backend.Events()) {
            // Triggers were all made before the movers, but a new mover can reuse an older slot.
            const bool aIsTrigger = std::any_of(bodies.begin(), bodies.end(),
                                                [&](const Body& b) { return b.trigger && b.id == e.a; });
            // Puts the trigger first whichever side the backend reported it on, to match the
            // expected tuples.
            const BodyId t = aIsTrigger ? e.a : e.b;
            const BodyId m = aIsTrigger ? e.b : e.a;
            got.emplace_back(e.kind == TriggerEvent::Kind::Enter, t.index, m.index);
        }
        // The order of events is not judged here, so both lists are sorted before they are
        // compared.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << "step " << step;
        before = now;
    }
    // Guards against a layout in which nothing touches and the comparisons mean little.
    EXPECT_FALSE(before.empty());
}

// The caller's order keys decide the event order, not the order the bodies were added in: here
// every gate touches every mover at once, the keys are shuffled and spread over more than 16
// bits, and there are enough pairs that the sort is not the small-list one.
TEST(PhysicsBackend, EventsComeInTheOrderOfTheGivenKeys) {
    constexpr int kGates = 20, kMovers = 20;
    std::vector<uint32_t> orders;
    // The largest product, 39 * 70001 = 2730039, stays below the modulus, so the 40 keys are all
    // different.
    for (uint32_t i = 0; i < kGates + kMovers; ++i) orders.push_back(1 + i * 70001u % 5000011u);
    std::shuffle(orders.begin(), orders.end(), std::mt19937(3));
    PhysicsBackend backend;
    std::vector<std::pair<BodyId, uint32_t>> bodies;
    for (int i = 0; i < kGates + kMovers; ++i) {
        // The movers are at most 0.39 off centre and the boxes 4 wide, so each gate meets each
        // mover on the first step: 400 enters. Gates have no body and movers are no triggers, so
        // pairs of the same sort add none.
        ColliderDesc d = i < kGates ? Box({0, 0, 0}, true) : Box({0.01f * i, 0, 0}, false, kKinematic);
        d.size = {4, 4, 4};
        d.order = orders[i];
        bodies.emplace_back(backend.AddCollider(d), d.order);
    }
    backend.Step(kStep);
    auto orderOf = [&](BodyId id) {
        return std::find_if(bodies.begin(), bodies.end(), [&](const auto& b) { return b.first == id; })->second;
    };
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (const TriggerEvent& e : backend.Events()) {
        EXPECT_EQ(e.kind, TriggerEvent::Kind::Enter);
        got.emplace_back(orderOf(e.a), orderOf(e.b));
    }
    ASSERT_EQ(got.size(), static_cast<size_t>(kGates * kMovers));
    // Side a is the one with the lower key, whether it is the gate or the mover. The events
    // themselves then go by the key of a and, where that is equal, by the key of b.
    for (const auto& [a, b] : got) EXPECT_LT(a, b);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

}  // namespace
