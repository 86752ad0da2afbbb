#pragma once
// The sim script: saved values to start from, the simulated services' behaviour, and timed
// input steps. docs/sim.md describes every key.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device_clock.h"
#include "platform/math.h"
#include "startup/saved_keys.h"

namespace fl::app {

// How deep arrays and objects may nest in a script (the deepest real one, services.remote, is 3).
inline constexpr int kMaxScriptDepth = 32;

struct SimStep {
    enum class Kind { Drag, Back, Click, Pause, Snapshot, Clock };
    int index = 0;        // position in the file's "steps", for messages
    double at = 0.0;      // on the sim's clock, seconds
    Kind kind = Kind::Drag;
    float drag = 0.0f;    // world units sideways
    float over = 0.25f;   // seconds the drag takes
    std::optional<Vec2> from;  // screen pixels where the finger goes down
    bool flag = false;    // back: pressed; pause: paused
    std::string path;     // click: the control's UI path; snapshot: its name
    std::optional<double> clockHours;    // clock: move the device clock by this many hours
    std::optional<DateTime> clockSet;    // clock: set the device clock to this time
    std::string Describe() const;  // "steps[3] (at 4.2 s)"
};

struct SimSavedValue {
    SavedKeyInfo key;
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
};

struct SimScript {
    std::vector<SimSavedValue> saved;  // in file order
    nlohmann::json services;           // null when absent
    nlohmann::json ads;                // null when absent
    std::optional<int> generate;       // start in the level-generator preview with this record
    // The device clock at clock 0; absent: DeviceClock::kDefaultStart in sim, the system's
    // clock in play (unless a step moves it).
    std::optional<DateTime> clockStart;
    std::vector<SimStep> steps;        // ordered by "at", file order for equal times
};

// Parses a script. On failure returns false with one line in `error` naming `fileName` and the
// key or step at fault.
bool ParseSimScript(const std::string& text, const std::string& fileName, SimScript& out, std::string& error);
bool LoadSimScript(const std::string& path, SimScript& out, std::string& error);

}  // namespace fl::app
