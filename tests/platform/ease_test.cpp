/*
 * Checks Ease curves at, just inside and beyond both ends, and that the two Back curves overshoot
 * in between.
 */
#include "platform/ease.h"

#include <gtest/gtest.h>

using namespace fl;

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so OutBounce has to stay the last value.
    for (int i = 0; i <= static_cast<int>(Ease::OutBounce); ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.0f), 1.0f);
        EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
        EXPECT_EQ(EaseValue(e, 1.5f), 1.0f);
        // No jump next to the ends: the curve is continuous there.
        EXPECT_NEAR(EaseValue(e, 1e-4f), 0.0f, 0.01f);
        EXPECT_NEAR(EaseValue(e, 1.0f - 1e-4f), 1.0f, 0.01f);
    }
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
}

