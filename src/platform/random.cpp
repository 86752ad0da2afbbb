/*
 * A PCG32 generator on one global state: each draw here, integer or float, advances the same
 * sequence, so call order matters.
 */
#include "platform/random.h"

namespace fl {
namespace {
// PCG32: small, fast, and the same numbers on every platform and compiler.
uint64_t g_state = 0x853c49e6748fea9bULL;
const uint64_t kInc = 0xda3e39cb94b95bdbULL;
}  // namespace

uint32_t Random::NextU32() {
    uint64_t old = g_state;
    g_state = old * 6364136223846793005ULL + kInc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns rot 0 into a left shift by 0; a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

void Random::InitState(uint64_t seed) {
    g_state = 0;
    NextU32();
    g_state += seed;
    NextU32();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    // With span 10 the limit is 4294967290, so the top six values are drawn again.
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() { return static_cast<float>(NextU32() / 4294967295.0); }

// Takes a draw even when both bounds are equal, unlike the integer overload.
float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace fl
