#pragma once
// Facts about the device the game runs on. Play fills them from SDL and the host; sim sets fixed,
// documented values so runs do not depend on the machine.
#include <functional>
#include <string>

namespace fl {

class Screen {
public:
    // Sim uses 540 x 960 unless --size says otherwise; never zero, so camera maths is safe.
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int w, int h);

    // Seconds of no input before the device may dim; the game asks for never.
    static constexpr int kNeverSleep = -1;
    static int sleepTimeout;

private:
    static int width_;
    static int height_;
};

class Application {
public:
    // Frames per second the play loop aims at; -1 means the platform's default.
    static int targetFrameRate;
    // The build's version text, e.g. "0.1.0".
    static std::string version();
    // Asks the loop to end after the current frame (play closes the window, sim stops the run).
    static void Quit();
    static bool quitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }

private:
    static bool quitRequested_;
};

class SystemInfo {
public:
    // Device memory in MB: /proc/meminfo's MemTotal unless an override is set (sim: 4096).
    static int systemMemorySize();
    static void OverrideMemorySize(int mb) { memoryOverride_ = mb; }
    static void ClearMemoryOverride() { memoryOverride_ = -1; }

private:
    static int memoryOverride_;
};

}  // namespace fl
