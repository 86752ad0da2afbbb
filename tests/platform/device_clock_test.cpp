/*
 * Checks how DateTime is read, written, compared and moved, and where DeviceClock takes its time
 * from. Text goes in through ParseIso8601 and comes back through FormatIso8601, so many
 * expectations compare strings: a string shows the local time and its offset, while == and < look
 * at the instant alone. The DeviceClock tests run on a game world and hold Now() against that
 * world's clock or the host's. The clock is set through static calls, so it is state that lives
 * outside the test objects.
 */
#include "platform/device_clock.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/game_test.h"

namespace fl {
namespace {

DateTime At(std::string_view text) {
    // A text that does not parse fails the test but does not stop it: gtest's ASSERT macros cannot
    // be used in a function that returns a value, so the caller goes on with a default DateTime.
    std::optional<DateTime> t = ParseIso8601(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(DateTime());
}

TEST(DateTimeText, SavedFormReadsBackToTheSameText) {
    // The rows sit on the edges: the first and last local times with the widest offsets, one unit
    // in the seventh fraction digit, and leap days. 2000 is divisible by 400 and has a 29
    // February.
    const char* rows[] = {
        "2027-03-01T09:00:00.0000000+01:00", "2028-02-29T12:34:56.1234567-05:30",
        "0001-01-01T00:00:00.0000000+14:00", "9999-12-31T23:59:59.9999999-14:00",
        "2000-02-29T00:00:00.0000001+00:00", "1900-03-01T23:00:00.5000000+05:45",
    };
    for (const char* row : rows) {
        std::optional<DateTime> t = ParseIso8601(row);
        ASSERT_TRUE(t) << row;
        EXPECT_EQ(FormatIso8601(*t), row);
    }
}

TEST(DateTimeText, OtherWritersShortFormsAreRead) {
    EXPECT_EQ(FormatIso8601(At("2027-01-04T09:00:00Z")), "2027-01-04T09:00:00.0000000+00:00");
    // The digits are a fraction, so they are padded on the right: .25 becomes .2500000.
    EXPECT_EQ(FormatIso8601(At("2027-01-04T09:00:00.25+02:00")), "2027-01-04T09:00:00.2500000+02:00");
}

TEST(DateTimeText, AnythingElseIsRefused) {
    const char* rows[] = {
        "",
        "garbage",
        "2027-03-01",
        "2027-03-01T09:00:00.0000000",          // no offset
        "2027-02-29T09:00:00.0000000+00:00",    // not a leap year
        "1900-02-29T09:00:00.0000000+00:00",    // nor is 1900
        "2027-13-01T09:00:00.0000000+00:00",
        "2027-04-31T09:00:00.0000000+00:00",
        "2027-03-01T24:00:00.0000000+00:00",
        "2027-03-01T09:60:00.0000000+00:00",
        "2027-03-01T09:00:60.0000000+00:00",
        "0000-12-31T09:00:00.0000000+00:00",
        "10000-01-01T00:00:00.0000000+00:00",
        "2027-03-01T09:00:00.0000000+15:00",
        "2027-03-01T09:00:00.00000000+00:00",   // eight fraction digits
        "2027-03-01T09:00:00.+00:00",
        "2027-03-01T09:00:00.0000000+01:00 ",
        "2027-3-01T09:00:00.0000000+01:00",
        "+027-03-01T09:00:00.0000000+01:00",
    };
    for (const char* row : rows) EXPECT_FALSE(ParseIso8601(row)) << row;
}

TEST(DateTimeTest, InstantsCompareWhateverTheirOffsets) {
    EXPECT_EQ(At("2027-03-01T09:00:00.0000000+01:00"), At("2027-03-01T08:00:00.0000000+00:00"));
    EXPECT_LT(At("2027-03-01T09:00:00.0000000+01:00"), At("2027-03-01T08:30:00.0000000+00:00"));
    // In UTC these are 10:00 on 2 March and 10:00 on 28 February, so the 24 hours between the
    // local times grow by another 24 from the offsets.
    EXPECT_EQ((At("2027-03-02T00:00:00.0000000-10:00") - At("2027-03-01T00:00:00.0000000+14:00")).TotalHours(), 48.0);
    // A year-1 time at +14:00 lies before the range's first UTC instant; it still compares.
    EXPECT_LT(At("0001-01-01T00:00:00.0000000+14:00"), At("0001-01-01T00:00:00.0000000+00:00"));
    EXPECT_EQ((At("9999-12-31T23:59:59.9999999-14:00") - At("0001-01-01T00:00:00.0000000+14:00")).Days(), 3652060);  // the whole range plus 28 hours of offsets
}

TEST(DateTimeTest, MovingPastTheEndsStopsThereWithoutOverflow) {
    const DateTime last = At("9999-12-31T20:00:00.0000000+01:00");
    // The stop is at the end of the local calendar, and the offset is kept. INT_MAX hours are
    // about 7.7e19 units of the seventh fraction digit, more than 64 bits hold, so the conversion
    // from hours must cope as well as the addition.
    EXPECT_EQ(FormatIso8601(last + TimeSpan::FromHours(INT_MAX)), "9999-12-31T23:59:59.9999999+01:00");
    EXPECT_EQ(FormatIso8601(last + TimeSpan::FromHours(LLONG_MAX)), "9999-12-31T23:59:59.9999999+01:00");
    const DateTime first = At("0001-01-01T03:00:00.0000000+00:00");
    EXPECT_EQ(FormatIso8601(first - TimeSpan::FromHours(INT_MAX)), "0001-01-01T00:00:00.0000000+00:00");
    EXPECT_EQ(FormatIso8601(first + TimeSpan::FromHours(LLONG_MIN)), "0001-01-01T00:00:00.0000000+00:00");
    EXPECT_EQ(FormatIso8601(At("2027-12-31T23:00:00.0000000+00:00") + TimeSpan::FromHours(25)),
              "2028-01-02T00:00:00.0000000+00:00");
}

class DeviceClockTest : public fl::testing::GameTest {};

TEST_F(DeviceClockTest, RunsWithTheWorldsClockAlsoWhilePausedAndMovesBothWays) {
    EXPECT_EQ(FormatIso8601(DeviceClock::Now()), DeviceClock::kDefaultStart);
    Run(1.0);
    EXPECT_NEAR((DeviceClock::Now() - At(DeviceClock::kDefaultStart)).TotalSeconds(), world.clock(), 1e-6);
    const double before = world.clock();
    world.AdvanceClockWhilePaused(2.0f);
    // The expected value uses the clock from before the pause plus 2.0, so it does not depend on
    // what world.clock() says afterwards.
    EXPECT_NEAR((DeviceClock::Now() - At(DeviceClock::kDefaultStart)).TotalSeconds(), before + 2.0, 1e-6);

    DeviceClock::Set(At("2027-03-01T09:00:00.0000000+01:00"));
    EXPECT_EQ(FormatIso8601(DeviceClock::Now()), "2027-03-01T09:00:00.0000000+01:00");
    // No frame runs between Set, Move and the checks, so the texts can be compared exactly.
    DeviceClock::Move(TimeSpan::FromHours(-3));
    EXPECT_EQ(FormatIso8601(DeviceClock::Now()), "2027-03-01T06:00:00.0000000+01:00");
    Frames(3);
    EXPECT_GT(DeviceClock::Now(), At("2027-03-01T06:00:00.0000000+01:00"));
}

TEST_F(DeviceClockTest, SystemClockIsTheHostsLocalTime) {
    DeviceClock::UseSystemClock();
    const std::time_t before = std::time(nullptr);
    const DateTime now = DeviceClock::Now();
    const std::time_t after = std::time(nullptr);
    const DateTime epoch = At("1970-01-01T00:00:00.0000000+00:00");
    const double seconds = (now - epoch).TotalSeconds();
    // time() drops the fraction of a second, so Now() may lie up to a second past the later
    // reading: a real 100.9 gives after = 100 and still passes below 101.
    EXPECT_GE(seconds, static_cast<double>(before));
    EXPECT_LT(seconds, static_cast<double>(after) + 1.0);
    std::tm local{};
    localtime_r(&after, &local);
    EXPECT_EQ(now.offsetMinutes(), local.tm_gmtoff / 60);
}

}  // namespace
}  // namespace fl
