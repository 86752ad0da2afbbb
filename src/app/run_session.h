#pragma once
// One run of the game as `frostaloo play` and `frostaloo sim` both set it up. The order is the
// point: the script is read first; then the level files are checked, the store opened and the
// script's saved values written, the generator seeded; then the device (screen, memory, sound,
// haptics); then the world with its services, the script's steps, the input devices and the
// scenes, ending with the first scene (boot, or the generator preview) due at the end of the
// first frame. Each command adds only what is its own: the window and its loop, or the fixed
// frames and the dump.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/script_runner.h"
#include "app/sim_script.h"
#include "platform/world.h"

namespace fl {
class AudioBackend;
}

namespace fl::app {

struct Recording;

enum class RunMode { Play, Sim };

// What the command brings of the device.
struct RunDevice {
    int width = 540;
    int height = 960;
    // Opened after the store, as the world's sound; null: the silent recorder.
    std::unique_ptr<AudioBackend> (*openAudio)() = nullptr;
    std::optional<int> memoryMB;          // sim pins the device's memory
};

class RunSession {
public:
    RunSession(const AppOptions& options, RunMode mode);
    // Cancels what the services still had pending before the world goes, and closes the sound.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Runs the session a recording describes instead of the options' script, levels, seed and
    // store: its script, level folder, seed, services and saved values. Call before LoadScript;
    // the recording outlives the session.
    void UseRecording(const Recording& recording, const std::string& recordingPath);

    // Reads the script --script names (none: an empty one). False with one line in `error`.
    bool LoadScript(std::string& error);
    // Everything after the script, up to the first scene. False with one line in `error` (the
    // file and field at fault), and then nothing else of the run is set up.
    bool Start(const RunDevice& device, std::string& error);

    // Something else that gives input in the same phase as the script's steps, right after
    // them, every frame (the autoplay bot). Set it before the first frame.
    void SetInputDriver(std::function<void()> driver) { inputDriver_ = std::move(driver); }

    World& world() { return *world_; }
    // The data folder Start settled on ("" before, or when settings live in memory).
    const std::string& dataDir() const { return dataDir_; }
    // Whether that folder is a fresh one of this run's own (a sim run, or play with a script's
    // saved values and no --data-dir), to go when the run ends.
    bool scratchData() const { return scratchData_; }
    // What the simulated services were set up with (a recording keeps them).
    const nlohmann::json& servicesConfig() const { return services_; }
    const nlohmann::json& adsConfig() const { return ads_; }
    const SimScript& script() const { return script_; }

    // While the app is paused no frame runs, but the clock and the services go on (ads keep
    // loading, a card counts down and closes) and the script's steps still fire.
    void TickPaused(float dt);
    // One turn of a headless run: the paused tick, or a frame.
    void Advance(float dt);

    // A script step failed (a click on a path that names no control); the run stops.
    bool failed() const { return steps_ && steps_->failed(); }
    const std::string& failure() const;

private:
    bool ConfigureServices(std::string& error);

    const AppOptions& options_;
    const RunMode mode_;
    const Recording* replay_ = nullptr;
    std::string replayPath_;
    nlohmann::json services_, ads_;
    SimScript script_;
    std::string dataDir_;
    bool scratchData_ = false;
    std::unique_ptr<World> world_;
    std::unique_ptr<StepRunner> steps_;
    std::function<void()> inputDriver_;
};

}  // namespace fl::app
