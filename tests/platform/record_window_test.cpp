/*
 * Pushes records one at a time through a window that trims the vector in place, then checks the
 * same trimming through the log. Passing the limit drops the oldest until half the limit remains,
 * so trimming comes in batches.
 */
#include "platform/record_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/log.h"
#include "support/game_test.h"

namespace fl {
namespace {

TEST(RecordWindowTest, KeepsTheNewestRecordsAndCountsWhatItDropped) {
    struct Case {
        size_t limit;
        int pushed;
        std::vector<int> kept;
        uint64_t dropped;
    } cases[] = {
        {4, 4, {1, 2, 3, 4}, 0},  // full, nothing dropped yet
        {4, 5, {4, 5}, 3},  // one past the limit: the oldest go, down to half the limit
        {4, 7, {4, 5, 6, 7}, 3},  // filling again
        {4, 9, {7, 8, 9}, 6},    {0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},  // no limit: everything stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "limit " << c.limit << ", " << c.pushed << " pushed");
        RecordWindow window(c.limit);
        std::vector<int> records;
        // With limit 4, push 5 leaves 4 and 5 (3 dropped), pushes 6 and 7 refill it, and push 8
        // leaves 7 and 8 (6 dropped).
        for (int i = 1; i <= c.pushed; ++i) {
            records.push_back(i);
            window.Trim(records);
        }
        EXPECT_EQ(records, c.kept);
        EXPECT_EQ(window.dropped, c.dropped);
    }
}

TEST(RecordWindowTest, TheLogKeepsItsNewestLinesAndAClearForgetsWhatWasDropped) {
    fl::testing::QuietLog quiet;
    // The log's window outlives this test, so a destructor restores it even when an ASSERT returns
    // early.
    struct RestoreWindow {
        ~RestoreWindow() { Log::SetWindow(Log::kWindow); }
    } restore;
    Log::SetWindow(4);
    for (int i = 1; i <= 5; ++i) Log::Infof("line {}", i);
    ASSERT_EQ(Log::Lines().size(), 2u);
    EXPECT_EQ(Log::Lines()[0].text, "line 4");
    EXPECT_EQ(Log::Lines()[1].text, "line 5");
    EXPECT_EQ(Log::Dropped(), 3u);
    EXPECT_FALSE(Log::Contains("line 1"));
    Log::Clear();
    EXPECT_EQ(Log::Dropped(), 0u);
}

}  // namespace
}  // namespace fl
