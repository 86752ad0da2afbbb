#include "platform/math.h"

#include <gtest/gtest.h>

using namespace fl;

TEST(Euler, AnglesComposeZThenXThenY) {
    // (90, 90, 0): x first tips forward (+z) down to -y; y then leaves it pointing down.
    Quat q = EulerToQuat({0, 90, 90});
    // z first: +x goes to +y; x (0): nothing; y 90: +y stays +y.
    Vec3 v = q * Vec3(1, 0, 0);
    EXPECT_NEAR(v.y, 1, 1e-5);
    // Applied as z, then x, then y.
    Vec3 e(30, 45, 60);
    Quat composed = glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)) *
                    glm::angleAxis(glm::radians(30.f), Vec3(1, 0, 0)) *
                    glm::angleAxis(glm::radians(60.f), Vec3(0, 0, 1));
    Vec3 a = EulerToQuat(e) * Vec3(0.3f, -0.2f, 1), b = composed * Vec3(0.3f, -0.2f, 1);
    EXPECT_NEAR(glm::distance(a, b), 0, 1e-5);
    // Positive x tips the forward axis down, positive y turns it to the right.
    Vec3 f = EulerToQuat({30, 0, 0}) * kForward;
    EXPECT_LT(f.y, 0);
    f = EulerToQuat({0, 30, 0}) * kForward;
    EXPECT_GT(f.x, 0);
    // And the angles read back.
    Vec3 back = QuatToEuler(EulerToQuat(e));
    EXPECT_NEAR(back.x, 30, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
    EXPECT_NEAR(back.z, 60, 1e-3);
    EXPECT_NEAR(QuatToEuler(EulerToQuat({0, -90, 0})).y, 270, 1e-3);
}

