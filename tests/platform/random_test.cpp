/*
 * Checks that integer draws leave out the upper bound while float draws stay within both, and that
 * reseeding replays the sequence.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fl;

TEST(RandomTest, RangesAndSeeds) {
    Random::InitState(7);
    std::vector<int> first;
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        sawMin |= v == 0;
        sawMaxMinusOne |= v == 9;
        if (i < 20) first.push_back(v);
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    Random::InitState(7);
    // The float result is unused; drawing it repeats the first loop's alternating calls.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::Range(0, 10), first[i]);
        Random::Range(-1.0f, 1.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

