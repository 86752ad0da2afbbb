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

    static const std::vector<LogLine>& Lines();
    static void Clear();
    // Whether lines also go to stderr (tests and sim keep it quiet unless asked).
    static void SetEcho(bool echo);
    // True when some line contains `needle` (tests use it to check a diagnostic was written).
    static bool Contains(std::string_view needle);
    // Where the time stamp comes from; the world installs its game clock here.
    static void SetClock(double (*clock)());
};

}  // namespace fl
