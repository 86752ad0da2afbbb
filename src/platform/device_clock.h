#pragma once
// The device's calendar clock: a local date and time with its offset from UTC, as a phone shows
// it. Play reads the system; sim runs it from the script's start with the sim's clock (also while
// the app is paused) and lets steps move or set it; tests set it; a replay gives back what a
// recorded play session read. Game time never feeds it, so a paused or slowed game still sees
// the day change.
//
// One text form is written and read everywhere, "2027-03-01T09:00:00.0000000+01:00": seven
// fraction digits and the offset, so a saved time reads back to the same tick.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// A length of time in 100-nanosecond ticks (the resolution of the text form).
struct TimeSpan {
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

    int64_t ticks = 0;

    static TimeSpan FromHours(int64_t h);  // saturates instead of overflowing
    static TimeSpan FromSeconds(double s);
    double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
    double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
    // Whole days, cut towards zero.
    int64_t Days() const { return ticks / kTicksPerDay; }
    // Whole hours, cut towards zero (the saved "DebugTime" keeps these).
    int64_t WholeHours() const { return ticks / kTicksPerHour; }

    TimeSpan operator+(TimeSpan o) const;  // saturating
    TimeSpan operator-() const;
    auto operator<=>(const TimeSpan&) const = default;
};

// A local date and time from 0001-01-01 to 9999-12-31 (the years the text form can hold), with
// its offset from UTC. Two values compare as instants, whatever their offsets.
class DateTime {
public:
    static constexpr int64_t kMaxTicks = 3'652'059LL * TimeSpan::kTicksPerDay - 1;  // 9999-12-31T23:59:59.9999999

    DateTime() = default;
    // Invalid parts (month 13, February 30, an offset past 14 h) give nullopt.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                             int64_t fractionTicks, int offsetMinutes);

    int64_t localTicks() const { return local_; }  // since 0001-01-01T00:00:00 local
    int offsetMinutes() const { return offset_; }
    // The instant, as ticks since 0001-01-01T00:00:00 UTC (may be slightly negative or past
    // kMaxTicks at the ends of the range; 64 bits hold it either way).
    int64_t utcTicks() const { return local_ - offset_ * TimeSpan::kTicksPerMinute; }

    // Moves the local time on, keeping the offset; stops at the ends of the range rather than
    // wrapping or producing a year the text form cannot write.
    DateTime operator+(TimeSpan d) const;
    DateTime operator-(TimeSpan d) const { return *this + -d; }
    // The time between two instants.
    TimeSpan operator-(const DateTime& o) const { return TimeSpan{utcTicks() - o.utcTicks()}; }

    bool operator==(const DateTime& o) const { return utcTicks() == o.utcTicks(); }
    std::strong_ordering operator<=>(const DateTime& o) const { return utcTicks() <=> o.utcTicks(); }

    // The earliest value, standing for "never".
    static DateTime MinValue() { return DateTime(); }

private:
    DateTime(int64_t local, int offset) : local_(local), offset_(offset) {}
    int64_t local_ = 0;
    int offset_ = 0;
};

// "2027-03-01T09:00:00.0000000+01:00".
std::string FormatIso8601(const DateTime& t);
// The same form; also takes fewer fraction digits (or none) and "Z" for +00:00, as other tools
// write it. Anything else, out-of-range parts included, gives nullopt.
std::optional<DateTime> ParseIso8601(std::string_view text);

class DeviceClock {
public:
    // What sim scripts start from unless they say otherwise, and what tests start from.
    static constexpr std::string_view kDefaultStart = "2027-01-04T09:00:00.0000000+00:00";

    static DateTime Now();

    // Play: the system's local time and offset.
    static void UseSystemClock();
    // Sim and tests: from `start`, running on with the current world's clock (Time's unscaled
    // clock, which keeps going while the app is paused).
    static void RunWithWorld(DateTime start);
    // Sets the clock to `at` (it runs on from there); on the system clock this switches to the
    // world-driven one, as nothing can set a real phone's clock.
    static void Set(DateTime at);
    // Moves the clock by `by` (negative goes back).
    static void Move(TimeSpan by);
    static bool usesSystemClock();

    // A recording of a play session keeps every reading of the system clock, and its replay
    // gives them back in the same order. ObserveSystemReads hands each value read from the
    // system to `observer` (null: none). PlayBack makes Now() return `readings` one by one
    // (what an earlier call queued and nobody read is dropped); past their end Now() gives the
    // last one again and counts a miss. Set, Move and RunWithWorld leave the playback for the world-driven clock.
    static void ObserveSystemReads(std::function<void(const DateTime&)> observer);
    static void PlayBack(const std::vector<DateTime>& readings);
    static size_t playbackLeft();
    static size_t playbackMissed();
};

}  // namespace fl
