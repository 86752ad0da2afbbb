#pragma once
// The one seeded generator everything random in the game draws from. Same seed, same run.
#include <cstdint>

namespace fl {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer in [min, max): the upper bound is excluded. With max <= min, returns min.
    static int Range(int min, int max);
    // Float in [min, max]: both bounds included.
    static float Range(float min, float max);
    // Float in [0, 1], both bounds included.
    static float value();
    static uint32_t NextU32();
};

}  // namespace fl
