#include "app/run_session.h"

#include <algorithm>
#include <fstream>
#include <optional>

#include "app/replay.h"

#include "content/level_files.h"
#include "content/scenes.h"
#include "platform/audio.h"
#include "platform/data_dir.h"
#include "platform/device.h"
#include "platform/device_clock.h"
#include "platform/haptics.h"
#include "platform/input_actions.h"
#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_scheduler.h"
#include "startup/save_data_progress.h"

namespace fl::app {

namespace {

void ApplySavedValues(const SimScript& script) {
    SavedSettings& store = SavedSettings::Current();
    for (const SimSavedValue& v : script.saved) {
        switch (v.key.type) {
            case SettingType::Int: store.SetInt(v.key.name, v.i); break;
            case SettingType::Float: store.SetFloat(v.key.name, v.f); break;
            case SettingType::Text: store.SetString(v.key.name, v.s); break;
        }
    }
}

void WriteSettings(const std::vector<SettingValue>& values) {
    SavedSettings& store = SavedSettings::Current();
    for (const SettingValue& v : values) {
        switch (v.type) {
            case SettingType::Int: store.SetInt(v.key, v.i); break;
            case SettingType::Float: store.SetFloat(v.key, v.f); break;
            case SettingType::Text: store.SetString(v.key, v.s); break;
        }
    }
}

// The simulated ad views as a finger meets them: a full-screen card over everything, the banner
// along the bottom (a twelfth of the height), the MREC centred (three quarters of the width, at
// its 300 x 250 shape), as the game places them.
std::vector<UiCoverRect> AdCovers(int w, int h) {
    std::vector<UiCoverRect> out;
    sim::SimAds* ads = sim::CurrentAds();
    if (!ads) return out;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (ads->CurrentCard()) out.push_back({"the ad card", {0, 0, fw, fh}});
    if (ads->IsViewVisible(sim::AdFormat::Banner)) out.push_back({"the banner", {0, fh - fh / 12, fw, fh / 12}});
    if (ads->IsViewVisible(sim::AdFormat::MRec)) {
        const float mw = fw * 0.75f, mh = mw * 250.0f / 300.0f;
        out.push_back({"the MREC", {(fw - mw) / 2, (fh - mh) / 2, mw, mh}});
    }
    return out;
}

}  // namespace

RunSession::RunSession(const AppOptions& options, RunMode mode) : options_(options), mode_(mode) {
    // Play talks to the person at the terminal; sim keeps its log for the dump.
    Log::SetEcho(mode == RunMode::Play);
    if (mode == RunMode::Sim) Log::Clear();
}

RunSession::~RunSession() {
    if (world_) sim::Scheduler::Instance().CancelAll();
    if (mode_ == RunMode::Play) AudioBackend::Install(nullptr);  // closes the device
}

void RunSession::UseRecording(const Recording& recording, const std::string& recordingPath) {
    replay_ = &recording;
    replayPath_ = recordingPath;
}

bool RunSession::LoadScript(std::string& error) {
    if (replay_)
        return replay_->script.is_null() ||
               ParseSimScript(replay_->script.dump(), replayPath_ + ": script", script_, error);
    return options_.scriptPath.empty() || LoadSimScript(options_.scriptPath, script_, error);
}

bool RunSession::Start(const RunDevice& device, std::string& error) {
    const bool sim = mode_ == RunMode::Sim;
    // A bad level file stops the run here, with one line naming the file, the object and the
    // field, before the store is opened.
    if (!LevelFiles::Load(replay_ ? replay_->levelsDir : options_.levelsDir, error)) return false;
    // A play script's saved values are a set-up to look at (a level, a purse), not the player's
    // progress: without --data-dir they go to a fresh folder like a sim run's, so the player's
    // own store is never overwritten by them.
    scratchData_ = options_.dataDir.empty() && (sim || !script_.saved.empty());
    dataDir_ = ResolveDataDir(options_.dataDir.empty() ? std::nullopt : std::optional<std::string>(options_.dataDir),
                              scratchData_);
    if (!sim && scratchData_ && !dataDir_.empty())
        Log::Infof("play: the script's saved values are kept in a fresh data folder, {}; the player's store is "
                   "left as it was",
                   dataDir_);
    // A sim run's own folder is removed when the run ends, so its store need not wait on the
    // disk; a named --data-dir (the kill trials, the crash tests) keeps every write durable.
    SavedSettings::Install(OpenSqliteSettings(SettingsPathIn(dataDir_), sim && scratchData_ ? SettingsSync::None
                                                                                            : SettingsSync::Full));
    SaveDataProgress::persistentDataFolder = dataDir_;
    // A replay starts from the store as the recorded session found it (the script's values are
    // among them, so writing those again changes nothing).
    if (replay_) WriteSettings(replay_->saved);
    ApplySavedValues(script_);
    Random::InitState(replay_ ? replay_->seed : options_.seed);

    Screen::SetSize(device.width, device.height);
    if (device.memoryMB) SystemInfo::OverrideMemorySize(*device.memoryMB);
    AudioBackend::Install(device.openAudio ? device.openAudio() : nullptr);
    if (sim) Haptics::ClearPulses();
    Haptics::SetPlayMode(!sim);

    world_ = std::make_unique<World>();
    // A script that speaks of the clock gets the world-driven one in play too, so a screenshot
    // of a countdown shows the same time on every run.
    const bool clockSteps = std::any_of(script_.steps.begin(), script_.steps.end(),
                                        [](const SimStep& s) { return s.kind == SimStep::Kind::Clock; });
    if (sim || script_.clockStart || clockSteps)
        DeviceClock::RunWithWorld(script_.clockStart.value_or(*ParseIso8601(DeviceClock::kDefaultStart)));
    else
        DeviceClock::UseSystemClock();
    if (!ConfigureServices(error)) return false;
    UiDriver::SetCoverSource(&AdCovers);
    steps_ = std::make_unique<StepRunner>(*world_, script_.steps, sim ? "sim" : "play");
    world_->SetScriptSteps([this] {
        steps_->FireDue();
        if (inputDriver_) inputDriver_();
    });
    InputDevices::Reset();
    world_->AttachInputDevices();

    RegisterGameScenes(*world_);
    if (script_.generate) SetGeneratorPreviewLevel(*script_.generate);
    world_->LoadScene(script_.generate ? kGeneratorPreviewScene : 0);
    return true;
}

// Sim always runs on the script's services (absent: the defaults); play takes the script's when
// it has any, else the player's settings file.
bool RunSession::ConfigureServices(std::string& error) {
    if (replay_) {
        services_ = replay_->services, ads_ = replay_->ads;
        std::string why;
        if (sim::ConfigureServices(services_, ads_, dataDir_, why)) return true;
        error = replayPath_ + ": services: " + why;
        return false;
    }
    const bool fromScript = mode_ == RunMode::Sim || !script_.services.is_null() || !script_.ads.is_null();
    // Found where the run's other files are (the asset folder, FROSTALOO_ASSETS if set), not
    // only in the folder the build was made from.
    const std::string file = Resources::Root() + "/config/services.json";
    std::string why;
    const bool ok = fromScript ? sim::ConfigureServices(script_.services, script_.ads, dataDir_, why)
                               : sim::ConfigureServicesFromFile(file, dataDir_, why);
    if (!ok) {
        // A sim without a script runs on the default settings, which the reason names itself.
        const std::string source = fromScript ? options_.scriptPath : file;
        error = source.empty() ? why : source + ": " + why;
        return false;
    }
    if (fromScript) {
        services_ = script_.services, ads_ = script_.ads;
    } else {
        // The settings file was read and accepted just now; read again through the same reader,
        // so a file changed in between is refused rather than half taken.
        nlohmann::json j;
        if (!ReadJsonFile(file, j, why) || !j.is_object()) {
            error = why.empty() ? file + ": not an object" : why;
            return false;
        }
        services_ = j.value("services", nlohmann::json()), ads_ = j.value("ads", nlohmann::json());
    }
    return true;
}

void RunSession::TickPaused(float dt) {
    world_->AdvanceClockWhilePaused(dt);
    sim::PumpPaused(*world_);
    steps_->FireDue();
}

void RunSession::Advance(float dt) {
    if (world_->applicationPaused()) {
        TickPaused(dt);
    } else {
        world_->RunFrame(dt);
    }
}

const std::string& RunSession::failure() const {
    static const std::string none;
    return steps_ ? steps_->failure() : none;
}

}  // namespace fl::app
