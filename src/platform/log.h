#pragma once
// The game's log: info and error lines go to stderr and to an in-memory sink that tests and the
// sim dump read back.
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace fl {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    double time;  // game time when written
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

    // The in-memory lines are a rolling window (record_window.h): at most kWindow lines, the
    // oldest half dropped when it is full, so a run of thousands of levels does not grow the log
    // for ever. Dropped() counts what went since the last Clear; SetWindow changes the size
    // (0 keeps everything).
    static constexpr size_t kWindow = 10000;
    static const std::vector<LogLine>& Lines();
    static uint64_t Dropped();
    static void SetWindow(size_t lines);
    static void Clear();
    // Whether lines also go to stderr (tests and sim keep it quiet unless asked).
    static void SetEcho(bool echo);
    // True when some line contains `needle` (tests use it to check a diagnostic was written).
    static bool Contains(std::string_view needle);
    // Where the time stamp comes from; the world installs its game clock here.
    static void SetClock(double (*clock)());
};

}  // namespace fl
