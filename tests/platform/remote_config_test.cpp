/*
 * Checks how a double reads as an integer: fractions drop toward zero.
 */
#include "platform/remote_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace fl;

TEST(ConfigValueTest, DoublesOutsideTheIntegerRangeReadAsTheLimitsAndNaNAsZero) {
    struct Case {
        double number;
        int64_t expected;
    };
    // Casting NaN or an out-of-range double straight to int64_t is undefined in C++, so these
    // inputs need defined results of their own.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
    };
    for (const Case& c : cases) {
        ConfigValue v;
        v.kind = ConfigValue::Kind::Double;
        v.number = c.number;
        EXPECT_EQ(v.LongValue(), c.expected) << c.number;
    }
}
