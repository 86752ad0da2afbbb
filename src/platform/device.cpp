/*
 * Holds process-wide screen, application and memory settings in static members, and reads total
 * memory from /proc/meminfo unless an override of zero or more is set.
 */
#include "platform/device.h"

#include <fstream>
#include <sstream>

namespace fl {

int Screen::width_ = 540;
int Screen::height_ = 960;
int Screen::sleepTimeout = 0;
int Application::targetFrameRate = -1;
bool Application::quitRequested_ = false;
int SystemInfo::memoryOverride_ = -1;

void Screen::SetSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
}

std::string Application::version() { return FROSTALOO_VERSION; }

void Application::Quit() { quitRequested_ = true; }

int SystemInfo::systemMemorySize() {
    if (memoryOverride_ >= 0) return memoryOverride_;
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "MemTotal:") {
            in >> kb;
            // The value is in kilobytes and the result in megabytes: 8192000 gives 8000.
            return static_cast<int>(kb / 1024);
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

}  // namespace fl
