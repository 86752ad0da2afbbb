/*
 * Both levels end in one Write, which holds the mutex while it stamps the line, appends it to the
 * in-memory list, lets the window trim that list and then echoes to stderr. Searching and clearing
 * take the same mutex, so neither runs halfway through a write.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

#include "platform/record_window.h"

namespace fl {
namespace {
std::mutex g_mutex;
std::vector<LogLine> g_lines;
RecordWindow g_window{Log::kWindow};
bool g_echo = true;
double (*g_clock)() = nullptr;

void Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // Until a clock is installed, lines are stamped 0.
    double t = g_clock ? g_clock() : 0.0;
    g_lines.push_back({level, std::string(text), t});
    g_window.Trim(g_lines);
    if (g_echo) {
        // A string_view need not end in a zero byte, so its length goes in as the precision.
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                     static_cast<int>(text.size()), text.data());
    }
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
const std::vector<LogLine>& Log::Lines() { return g_lines; }
uint64_t Log::Dropped() {
    std::lock_guard lock(g_mutex);
    return g_window.dropped;
}
void Log::SetWindow(size_t lines) {
    std::lock_guard lock(g_mutex);
    g_window.limit = lines;
}
void Log::Clear() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
    g_window.dropped = 0;
}
void Log::SetEcho(bool echo) { g_echo = echo; }
void Log::SetClock(double (*clock)()) { g_clock = clock; }
bool Log::Contains(std::string_view needle) {
    std::lock_guard lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace fl
