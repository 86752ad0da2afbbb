/*
 * Converts between calendar dates and counts of 100 ns ticks, reads and writes them as text, and
 * answers what time it is from one of three sources: the system, a base time carried on by the
 * unscaled game clock, or a queue of recorded readings. Building and parsing a date give an empty
 * optional on bad parts, while arithmetic on valid values stops at the ends of the range. The
 * clock calls share one ClockState, made at first use, whose source decides what Now() does. No
 * lock guards that state, so calls from several threads need ordering from outside.
 */
#include "platform/device_clock.h"

#include <time.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "platform/time.h"

namespace fl {
namespace {

constexpr int64_t kMaxOffsetMinutes = 14 * 60;  // the widest offset any time zone uses

// Two numbers can only overflow when they have the same sign, so the sign of b alone tells which
// end was passed.
int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t out;
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1..12, as it indexes the table with m - 1; FromParts tests the month before it calls
// this.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 0001-01-01 to y-m-d in the proleptic Gregorian calendar: whole 400-year eras
// first, so the sums stay small and exact.
int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so a leap day is the last
    // day of its counted year and shifts no later month.
    y -= m <= 2;
    const int64_t era = y / 400;  // y >= 0 here for every year the range holds
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m + 9) % 12;  // March = 0
    // (153 * mp + 2) / 5 is the number of days before month mp: 0 for March, 31 for April, 61 for
    // May.
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Day 0 of this count is 0000-03-01; 0001-01-01 is 306 days later.
    return era * 146097 + doe - 306;
}

// The inverse of DaysFromCivil. The divisions cut towards zero, so the day count must not be
// negative once 306 is added; ticks held by a DateTime start at 0 and meet this.
void CivilFromDays(int64_t days, int& y, int& m, int& d) {
    const int64_t z = days + 306;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. Day 1460 is the leap day that ends the
    // fourth year: (1460 - 1) / 365 gives year 3, where a plain 1460 / 365 would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 31 of the counted year gives (5 * 31 + 2) / 153 = 1, which is
    // April, and the next line makes it the 1st.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// DaysFromCivil(1970, 1, 1) agrees: 4 eras of 146097 days, plus day 135080 of the era, less 306.
constexpr int64_t kUnixEpochDays = 719162;  // 0001-01-01 to 1970-01-01

enum class Source { System, World, PlayBack };
struct ClockState {
    Source source = Source::World;
    std::function<void(const DateTime&)> observer;  // sees every reading of the system clock
    std::deque<DateTime> queued;  // readings a replay gives back, in order
    DateTime last;  // the last one given back
    size_t missed = 0;  // readings asked for past the queue's end
    int64_t baseTicks = 0;  // the local time at anchorClock
    int offset = 0;
    double anchorClock = 0.0;
};

// The default start is dereferenced unchecked, so kDefaultStart must stay a text that ParseIso8601
// accepts. The anchor stays 0 here, so until Set is called the time runs from the zero of the
// unscaled clock.
ClockState& State() {
    static ClockState s = [] {
        ClockState c;
        DateTime start = *ParseIso8601(DeviceClock::kDefaultStart);
        c.baseTicks = start.localTicks();
        c.offset = start.offsetMinutes();
        return c;
    }();
    return s;
}

DateTime SystemNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const int64_t offsetSeconds = local.tm_gmtoff;
    const int64_t localSeconds = static_cast<int64_t>(ts.tv_sec) + offsetSeconds;
    const int64_t ticks = (kUnixEpochDays * 86400 + localSeconds) * TimeSpan::kTicksPerSecond + ts.tv_nsec / 100;
    // Adding ticks to 0001-01-01 turns a raw count into a DateTime, since the constructor is
    // private. FromParts takes offsets up to 14 hours either way, and its result is used
    // unchecked.
    DateTime epoch = *DateTime::FromParts(1, 1, 1, 0, 0, 0, 0, static_cast<int>(offsetSeconds / 60));
    return epoch + TimeSpan{ticks};
}

}  // namespace

TimeSpan TimeSpan::FromHours(int64_t h) {
    int64_t out;
    if (__builtin_mul_overflow(h, kTicksPerHour, &out))
        out = h > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return TimeSpan{out};
}

TimeSpan TimeSpan::FromSeconds(double s) {
    const double t = std::round(s * kTicksPerSecond);
    // Both tests are negated so that NaN is caught too, by the first one, and becomes the minimum.
    // The limits lie just inside the 64-bit range, which keeps the cast below defined.
    if (!(t > -9.2e18)) return TimeSpan{std::numeric_limits<int64_t>::min()};
    if (!(t < 9.2e18)) return TimeSpan{std::numeric_limits<int64_t>::max()};
    return TimeSpan{static_cast<int64_t>(t)};
}

TimeSpan TimeSpan::operator+(TimeSpan o) const { return TimeSpan{SaturatingAdd(ticks, o.ticks)}; }
// The minimum has no positive counterpart in 64 bits, so its negation is the maximum, one tick
// short.
TimeSpan TimeSpan::operator-() const {
    return TimeSpan{ticks == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -ticks};
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int64_t fractionTicks, int offsetMinutes) {
    // The order matters: the month is known to be in 1..12 before DaysInMonth uses it as an index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return {};
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return {};
    if (fractionTicks < 0 || fractionTicks >= TimeSpan::kTicksPerSecond) return {};
    if (offsetMinutes < -kMaxOffsetMinutes || offsetMinutes > kMaxOffsetMinutes) return {};
    const int64_t ticks = DaysFromCivil(year, month, day) * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                          minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond + fractionTicks;
    return DateTime(ticks, offsetMinutes);
}

DateTime DateTime::operator+(TimeSpan d) const {
    // The sum saturates first, so an overflow still lands on the correct side for the two clamps
    // below. They limit the local time, not the UTC instant.
    int64_t t = SaturatingAdd(local_, d.ticks);
    if (t < 0) t = 0;
    if (t > kMaxTicks) t = kMaxTicks;
    return DateTime(t, offset_);
}

std::string FormatIso8601(const DateTime& t) {
    const int64_t ticks = t.localTicks();
    int y, m, d;
    CivilFromDays(ticks / TimeSpan::kTicksPerDay, y, m, d);
    int64_t rest = ticks % TimeSpan::kTicksPerDay;
    const int64_t hour = rest / TimeSpan::kTicksPerHour;
    rest %= TimeSpan::kTicksPerHour;
    const int64_t minute = rest / TimeSpan::kTicksPerMinute;
    rest %= TimeSpan::kTicksPerMinute;
    const int64_t second = rest / TimeSpan::kTicksPerSecond;
    const int64_t fraction = rest % TimeSpan::kTicksPerSecond;
    const int off = t.offsetMinutes();
    // The sign is printed on its own, so the hour and minute must be positive: -90 becomes
    // "-01:30".
    const int absOff = off < 0 ? -off : off;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", y, m, d, hour, minute, second,
                       fraction, off < 0 ? '-' : '+', absOff / 60, absOff % 60);
}

std::optional<DateTime> ParseIso8601(std::string_view s) {
    size_t pos = 0;
    // Reads exactly n digits and moves on only when all of them are there.
    auto digits = [&](size_t n, int& out) {
        if (pos + n > s.size()) return false;
        out = 0;
        for (size_t i = 0; i < n; ++i) {
            const char c = s[pos + i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        pos += n;
        return true;
    };
    auto expect = [&](char c) {
        if (pos >= s.size() || s[pos] != c) return false;
        ++pos;
        return true;
    };
    int y, mo, d, h, mi, sec;
    if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d) || !expect('T') ||
        !digits(2, h) || !expect(':') || !digits(2, mi) || !expect(':') || !digits(2, sec))
        return std::nullopt;
    int64_t fraction = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int n = 0;
        // Stops after seven digits. An eighth stays unread and fails the offset test below, so
        // finer fractions are refused rather than rounded.
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && n < 7) {
            fraction = fraction * 10 + (s[pos] - '0');
            ++pos;
            ++n;
        }
        if (n == 0) return std::nullopt;
        // Scales short fractions up to ticks: ".5" reads as 5 and becomes 5,000,000, half a
        // second.
        for (; n < 7; ++n) fraction *= 10;
    }
    int offset = 0;
    if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
    } else {
        if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return std::nullopt;
        const bool negative = s[pos] == '-';
        ++pos;
        int oh, om;
        // Minutes past 59 must be caught here, because the sum would hide them: "+01:75" would
        // pass as 135 minutes. The hours are left to the 14-hour limit in FromParts.
        if (!digits(2, oh) || !expect(':') || !digits(2, om) || om > 59) return std::nullopt;
        offset = (oh * 60 + om) * (negative ? -1 : 1);
    }
    if (pos != s.size()) return std::nullopt;
    return DateTime::FromParts(y, mo, d, h, mi, sec, fraction, offset);
}

DateTime DeviceClock::Now() {
    ClockState& s = State();
    if (s.source == Source::System) {
        const DateTime now = SystemNow();
        if (s.observer) s.observer(now);
        return now;
    }
    if (s.source == Source::PlayBack) {
        // With readings A and B queued, three calls give A, B and B again, and the third counts as
        // a miss.
        if (s.queued.empty()) {
            ++s.missed;
            return s.last;
        }
        s.last = s.queued.front();
        s.queued.pop_front();
        return s.last;
    }
    // Works from the fixed base at each call instead of adding to the last result, so frequent
    // reads pile up no rounding error.
    DateTime base = *DateTime::FromParts(1, 1, 1, 0, 0, 0, 0, s.offset) + TimeSpan{s.baseTicks};
    return base + TimeSpan::FromSeconds(Time::unscaledTimeAsDouble() - s.anchorClock);
}

void DeviceClock::UseSystemClock() { State().source = Source::System; }

void DeviceClock::ObserveSystemReads(std::function<void(const DateTime&)> observer) {
    State().observer = std::move(observer);
}

void DeviceClock::PlayBack(const std::vector<DateTime>& readings) {
    ClockState& s = State();
    // Only entering playback resets the misses and the fallback value. A further call during
    // playback swaps the queue but keeps both, so an empty list then repeats the last reading
    // given back.
    if (s.source != Source::PlayBack) {
        s.queued.clear();
        s.missed = 0;
        s.last = readings.empty() ? *ParseIso8601(kDefaultStart) : readings.front();
    }
    s.source = Source::PlayBack;
    s.queued.assign(readings.begin(), readings.end());
}

size_t DeviceClock::playbackLeft() { return State().queued.size(); }
size_t DeviceClock::playbackMissed() { return State().missed; }

void DeviceClock::RunWithWorld(DateTime start) { Set(start); }

// The base and the anchor must change together: the elapsed time is then 0 at this moment, and an
// old anchor would make the clock jump ahead.
void DeviceClock::Set(DateTime at) {
    ClockState& s = State();
    s.source = Source::World;
    s.baseTicks = at.localTicks();
    s.offset = at.offsetMinutes();
    s.anchorClock = Time::unscaledTimeAsDouble();
}

// Now() runs before the switch to the world-driven clock, so a move during playback uses up one
// reading, and one on the system clock reaches the observer.
void DeviceClock::Move(TimeSpan by) { Set(Now() + by); }

bool DeviceClock::usesSystemClock() { return State().source == Source::System; }

}  // namespace fl
