#include "app/script_runner.h"

#include <optional>

#include <fmt/format.h>

#include "app/app_options.h"
#include "content/level_files.h"
#include "platform/data_dir.h"
#include "platform/input_actions.h"
#include "platform/random.h"
#include "startup/save_data_progress.h"
#include "platform/log.h"
#include "platform/text_escape.h"
#include "platform/saved_settings.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "platform/world.h"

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

}  // namespace

bool PrepareRun(const AppOptions& options, const SimScript& script, bool sim, std::string& dataDir,
                std::string& error) {
    // A bad level file stops the run here, with one line naming the file, the object and the
    // field, before the store is opened.
    if (!LevelFiles::Load(options.levelsDir, error)) return false;
    dataDir = ResolveDataDir(options.dataDir.empty() ? std::nullopt : std::optional<std::string>(options.dataDir), sim);
    SavedSettings::Install(OpenSqliteSettings(SettingsPathIn(dataDir)));
    SaveDataProgress::persistentDataFolder = dataDir;
    ApplySavedValues(script);
    Random::InitState(options.seed);
    return true;
}

StepRunner::StepRunner(World& world, const std::vector<SimStep>& steps, std::string logPrefix)
    : world_(world), steps_(steps), prefix_(std::move(logPrefix)) {}

void StepRunner::FireDue() {
    const double clock = world_.clock();
    while (next_ < steps_.size() && steps_[next_].at <= clock + 1e-9 && !failed_) Fire(steps_[next_++]);
}

void StepRunner::Fire(const SimStep& s) {
    switch (s.kind) {
        case SimStep::Kind::Drag: {
            std::string error;
            if (!StartScriptedDrag(world_, s.drag, s.over, s.from, &error))
                Log::Errorf("{}: {}: {}", prefix_, s.Describe(), error);
            break;
        }
        case SimStep::Kind::Back: InputDevices::SetBack(s.flag); break;
        case SimStep::Kind::Click: {
            UiClickResult r = UiDriver::Click(world_, s.path);
            if (r == UiClickResult::NotFound || r == UiClickResult::NotAControl) {
                failed_ = true;
                failure_ = fmt::format("{}: click {}: {}", s.Describe(), QuoteText(s.path), ToString(r));
                Log::Error(prefix_ + ": " + failure_);
            }
            break;
        }
        case SimStep::Kind::Pause: world_.SetApplicationPaused(s.flag); break;
    }
}

}  // namespace fl::app
