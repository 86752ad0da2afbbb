#pragma once
// A rolling window over one of a run's own records (log lines, sound commands, haptic pulses,
// analytics events, ad records): they exist for tests and the sim dump, not for the game, and a
// run of thousands of levels would otherwise grow them for ever and hide what the game itself
// holds. The window keeps at most `limit` entries: when one more arrives, the oldest half goes in
// one erase (so the cost per record stays constant) and `dropped` counts them. Short runs never
// reach a limit, so what they keep, and their dumps, are unchanged.
#include <cstddef>
#include <cstdint>

namespace fl {

struct RecordWindow {
    explicit RecordWindow(size_t limitEntries) : limit(limitEntries) {}

    // Call after appending to `records` (any container with size, begin and erase).
    template <class Records>
    void Trim(Records& records) {
        if (limit == 0 || records.size() <= limit) return;
        const size_t drop = records.size() - limit / 2;
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped += drop;
    }

    size_t limit;
    uint64_t dropped = 0;
};

}  // namespace fl
