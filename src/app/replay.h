#pragma once
// Recordings of play sessions and their replays. `frostaloo play --record FILE` writes what the
// session needs to be run again: the game's version, the seed, the level set, the script, the
// services' settings, the saved values at the start, the screen size, and per turn of the play
// loop its length, what ran (a frame, or a paused tick), the input the window delivered before
// it and how many service callbacks it handed over. `frostaloo sim --replay FILE` runs those
// turns headless, with the same lengths and input, and holds each callback to the turn it was
// handed over in, so the end-of-run dump matches the one `play --dump` wrote. docs/sim.md
// describes the file.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device_clock.h"
#include "platform/saved_settings.h"

namespace fl {
class World;
}

namespace fl::app {

class RunSession;

// One thing the window delivered, as the game took it.
struct InputEvent {
    enum class Kind { Press, Move, Release, Back, Pause, Resize };
    Kind kind = Kind::Press;
    float x = 0, y = 0;  // pointer: screen pixels, top-left origin; resize: width, height
    bool flag = false;  // back: pressed; pause: paused (the window lost focus) or resumed
};

// What play does with an event; a replay does the same.
void ApplyInput(World& world, const InputEvent& e);

// A turn of the play loop: a frame of the world, a paused tick with an ad card on screen (its
// buttons take presses), or a paused tick while the window has no focus (nothing is drawn).
enum class TurnKind { Frame, Paused, Asleep };

struct RecordedTurn {
    float dt = 0;
    TurnKind kind = TurnKind::Frame;
    std::vector<InputEvent> input;  // delivered before the turn ran, in order
    uint32_t handedOver = 0;  // service callbacks handed to the main thread in the turn
    std::vector<DateTime> clockReads;  // what the system clock gave the game in the turn
};

struct Recording {
    static constexpr int kFormat = 1;
    std::string version;  // the game's version text
    uint64_t seed = 1;
    int width = 540, height = 960;  // the window's size at the start
    int memoryMB = 4096;  // the device's memory, which decides whether it gets ads
    std::string levelsDir;  // as the command was given it ("" : the shipped set)
    std::string levelsHash;  // of every level file's name and bytes
    nlohmann::json script;  // the script as read, or null
    nlohmann::json services, ads;  // what the simulated services ran on
    std::vector<SettingValue> saved;  // the store at the start, script values written
    bool systemClock = false;  // the device clock was the system's (else the world's, from the script)
    std::vector<RecordedTurn> turns;
    std::vector<DateTime> endClockReads;  // read after the last turn (the dump's)
};

// A hash of the level folder's files (names and bytes, bonus/ too), so a replay on other level
// files is refused instead of played wrongly.
std::string LevelSetHash(const std::string& levelsDir);

bool WriteRecording(const std::string& path, const Recording& r, std::string& error);
// Reads a recording; refuses one of another format or another version of the game, or one made
// on other level files, with one line naming the file.
bool LoadRecording(const std::string& path, Recording& out, std::string& error);

// Collects a recording while play runs.
class Recorder {
public:
    // After the session started: the store, services and device as they are now.
    void Begin(const RunSession& session, uint64_t seed, int width, int height, const std::string& levelsDir,
               const std::string& scriptPath);
    void Input(const InputEvent& e) { pending_.push_back(e); }
    // After each turn that ran.
    void EndTurn(float dt, TurnKind kind);
    // After the last turn and the dump: what was read since goes with the end.
    void End();
    const Recording& recording() const { return rec_; }

private:
    Recording rec_;
    std::vector<InputEvent> pending_;
    std::vector<DateTime> reads_;
    uint64_t handed_ = 0;
};

// Runs a recording's turns on a started session (its device and store from the recording), and
// leaves the readings of the device clock made after them queued for the dump. Returns false with
// a line per turn where the replay left the recording (a different hand-over count, pause state
// or number of device clock readings); the run still plays to the end.
bool ReplayTurns(RunSession& session, const Recording& r, std::string& divergence);

}  // namespace fl::app
