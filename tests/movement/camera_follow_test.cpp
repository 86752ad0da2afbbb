// The camera's damping and the shake's decay.
#include "movement/camera_follow.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/render_components.h"
#include "support/game_test.h"

namespace fl {
namespace {

class CameraFollowTest : public testing::GameTest {
protected:
    void SetUp() override {
        target = world.CreateGameObject("Target");
        target->transform().SetPosition(Vec3(0, 0, 50));
        cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        follow = cam->AddComponent<AdvancedCamFollow>();
        shake = cam->AddComponent<CameraShake>();
        follow->targets[0] = target;
        follow->firstFrameWithoutDamping = false;
        follow->minDistance = 6;
        follow->generalOffset = Vec3(0, 13, -9);
        cam->transform().SetPosition(Vec3(0, 10, 0));
    }
    GameObject* target = nullptr;
    GameObject* cam = nullptr;
    AdvancedCamFollow* follow = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(CameraFollowTest, EachStepCoversOneOverLazinessOfTheWay) {
    for (float laziness : {15.0f, 50.0f}) {
        cam->transform().SetPosition(Vec3(0, 10, 0));
        follow->laziness = laziness;
        follow->FixedUpdate();
        // Goal: (0, 0 + 13, 50 - 6 - 9).
        const Vec3 p = cam->transform().position();
        EXPECT_NEAR(p.y, 10 + (13 - 10) / laziness, 1e-4f) << laziness;
        EXPECT_NEAR(p.z, 35 / laziness, 1e-4f) << laziness;
        EXPECT_FLOAT_EQ(p.x, 0);
    }
}

TEST_F(CameraFollowTest, FirstPlacementTakesTheSidewaysOffsetThenDriftsBack) {
    follow->firstFrameWithoutDamping = true;
    follow->generalOffset.x = 6;
    follow->laziness = 15;
    follow->FixedUpdate();
    const float x1 = cam->transform().position().x;
    EXPECT_NEAR(x1, (6 - 0.001f) * 14 / 15, 1e-4f);  // placed at x 6, then a damped step towards 0
    follow->FixedUpdate();
    EXPECT_LT(cam->transform().position().x, x1);
}

TEST_F(CameraFollowTest, LooksAlongTheCentreLineAtTheFirstTargetAndIgnoresColliderlessOthers) {
    target->transform().SetPosition(Vec3(4, 1, 50));
    GameObject* far = world.CreateGameObject("FarTarget");  // no collider: adds nothing
    far->transform().SetPosition(Vec3(-30, 20, 400));
    follow->targets[1] = far;
    follow->laziness = 15;
    follow->FixedUpdate();
    // Framed centre is the first target alone (its z then raised by the centre offset of 3).
    EXPECT_EQ(follow->center, Vec3(4, 1, 53));
    // timeCount 0: the look-at point is (0, target y, target z).
    const Vec3 p = cam->transform().position();
    const Vec3 want = glm::normalize(Vec3(0, 1, 50) - p);
    const Vec3 forward = cam->transform().forward();
    EXPECT_NEAR(forward.x, want.x, 1e-4f);
    EXPECT_NEAR(forward.y, want.y, 1e-4f);
    EXPECT_NEAR(forward.z, want.z, 1e-4f);
}

TEST_F(CameraFollowTest, BigShakeDecaysAndStopsAfterSeventySteps) {
    shake->BigShake();
    int steps = 0;
    while (shake->shakeMagnitude > 0.01f && steps < 1000) {
        shake->FixedUpdate();
        ++steps;
    }
    EXPECT_EQ(steps, 70);
    // Once spent, a step puts the camera back on the rotation it had when the shake began.
    shake->FixedUpdate();
    const Quat r = cam->transform().rotation();
    EXPECT_NEAR(std::abs(glm::dot(r, shake->initialRotation)), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace fl
