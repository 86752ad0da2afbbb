#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/physics_backend.h"

using namespace fl;

namespace {

constexpr float kStep = 0.02f;

glm::quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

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

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BoxOverlap : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BoxOverlap, IsExact) {
    const ShapeCase& c = GetParam();
    PhysicsBackend backend;
    BodyId a = backend.AddCollider(Box({0, 0, 0}, true, std::nullopt, AboutY(c.rotationA)));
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
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(backend.IsValid(first));
    EXPECT_TRUE(backend.IsValid(second));
    EXPECT_FALSE(backend.IsValid(BodyId{}));
}

TEST(PhysicsBackend, AMovingKinematicBodyPushesADynamicOne) {
    PhysicsBackend backend;
    BodyId pusher = backend.AddCollider(Box({-1.2f, 0, 0}, false, kKinematic));
    BodyId crate = backend.AddCollider(Box({0, 0, 0}, false, RigidBodyDesc{false, false}));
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
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(BodyPose)), 0);
    EXPECT_LT(first.back().position.y, 0.9f);  // it did land
}

}  // namespace
