// `frostaloo sim`: the game from the boot scene, headless and deterministic. Fixed frames of
// 1/60 s, the seeded generator, a fixed device (screen size from --size, 4096 MB of memory),
// saved settings in the data folder (a fresh temporary one unless --data-dir is given), the
// simulated services, and input from the script's timed steps.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/autoplay.h"
#include "app/run_folders.h"
#include "app/run_session.h"
#include "app/sim_dump.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/saved_settings.h"
#include "platform/sim/sim_config.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "startup/data.h"
#include "startup/game_constants.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

constexpr float kFrame = 1.0f / 60.0f;

const char* LevelName(LogLevel l) { return l == LogLevel::Error ? "error" : "info"; }

json SettingJson(const SettingValue& v) {
    switch (v.type) {
        case SettingType::Int: return v.i;
        case SettingType::Float: return v.f;
        case SettingType::Text: return v.s;
    }
    return nullptr;
}

void RegisterCommonSections(World& world) {
    AddDumpSection("time", [] { return json(Time::timeAsDouble()); });
    AddDumpSection("clock", [&world] { return json(world.clock()); });
    AddDumpSection("scene", [&world] { return json(world.activeScene()); });
    AddDumpSection("GameConstants", [] {
        json out = json::object();
        GameConstants::ForEachField([&](std::string_view name, const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Ref<GameObject>>) {
                out[std::string(name)] = value ? json(value->name) : json(nullptr);
            } else {
                out[std::string(name)] = value;
            }
        });
        out["level"] = GameConstants::Instance().level;
        return out;
    });
    AddDumpSection("Data", [] {
        if (!Data::HasInstance()) return json(nullptr);
        return json{{"firebaseLoaded", Data::Instance()->firebaseLoaded.load()}};
    });
    AddDumpSection("saved", [] {
        json out = json::object();
        for (const SettingValue& v : SavedSettings::Current().All()) out[v.key] = SettingJson(v);
        return out;
    });
    AddDumpSection("log", [] {
        json out = json::array();
        for (const LogLine& l : Log::Lines()) out.push_back({{"level", LevelName(l.level)}, {"text", l.text}, {"time", l.time}});
        return out;
    });
    AddDumpSection("sounds", [] {
        json out = json::array();
        if (SilentAudio* audio = CurrentSilentAudio())
            for (const AudioEvent& e : audio->Events())
                out.push_back({{"kind", e.kind}, {"clip", e.clip}, {"channel", e.channel}, {"time", e.time},
                               {"pitch", e.pitch}, {"volume", e.volume}});
        return out;
    });
    AddDumpSection("haptics", [] {
        json out = json::array();
        for (const HapticPulse& p : Haptics::Pulses()) out.push_back({{"kind", p.kind}, {"time", p.time}, {"felt", p.felt}});
        return out;
    });
    AddDumpSection("analytics", [] { return sim::AnalyticsDump(); });
    AddDumpSection("ads", [] { return sim::AdsDump(); });
    AddDumpSection("ui", [&world] {
        json out = json::array();
        for (const UiNodeInfo& n : UiDriver::ListShown(world)) {
            json node{{"path", n.path}};
            if (!n.texts.empty()) node["texts"] = n.texts;
            if (n.fillAmount) node["fillAmount"] = *n.fillAmount;
            if (n.sliderValue) node["sliderValue"] = *n.sliderValue;
            if (n.interactable) node["interactable"] = *n.interactable;
            out.push_back(std::move(node));
        }
        return out;
    });
}

bool WriteDump(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int RunSim(const AppOptions& options) {
    // Before the session, so the folder goes only after the world and the store have.
    SimDataFolder dataFolder(options);
    RunSession session(options, RunMode::Sim);
    // A run's dump holds its own snapshots only, also when an earlier run in this process took some.
    ClearSnapshots();
    std::string error;
    if (!session.LoadScript(error)) {
        std::fprintf(stderr, "frostaloo sim: %s\n", error.c_str());
        return 2;
    }
    if (!std::isfinite(options.seconds) || options.seconds < 0) {
        std::fprintf(stderr, "frostaloo sim: --seconds must be 0 or more\n");
        return 2;
    }
    if (!CheckDumpPath(options.dumpPath, error)) {
        std::fprintf(stderr, "frostaloo sim: %s\n", error.c_str());
        return 2;
    }
    // The bot gives its input right after the script's steps; it exists once the world does.
    std::unique_ptr<Autoplay> bot;
    // Its dump section reads the bot on this stack, so it goes with it: the benches, the fuzz
    // targets and the kill trials run the sim again in the same process, where a later run
    // without the bot would otherwise read a bot long gone.
    struct DropBotSection {
        ~DropBotSection() { RemoveDumpSection("autoplay"); }
    } dropBotSection;
    if (options.autoplay) session.SetInputDriver([&bot] {
        if (bot) bot->Tick();
    });
    RunDevice device;
    device.width = options.width;
    device.height = options.height;
    device.memoryMB = 4096;
    const bool started = session.Start(device, error);
    // Adopted even when the start failed: a folder made before the refusal goes too.
    dataFolder.Adopt(session.dataDir());
    if (!started) {
        std::fprintf(stderr, "frostaloo sim: %s\n", error.c_str());
        return 2;
    }
    World& world = session.world();
    RegisterCommonSections(world);
    // The level lines go where the dump does not, so a dump on stdout stays one JSON text.
    std::FILE* lines = options.dumpPath == "-" ? stderr : stdout;
    if (options.autoplay) {
        bot = std::make_unique<Autoplay>(world, options.levelsToPlay);
        bot->onRecord = [lines](const AutoplayLevel& l) {
            std::fprintf(lines, "%s\n", FormatLevelLine(l).c_str());
            std::fflush(lines);
        };
        AddDumpSection("autoplay", [&bot] { return bot->Summary(); });
    }
    // Frame 0 builds the first scene; frame 1 is that scene's first frame (its Starts and first
    // Update) at game time 0, as on a freshly launched device. Frames of 1/60 s follow.
    world.RunFrame(0.0f);
    world.RunFrame(0.0f);

    // The bot ends its own run; without --seconds only a guard far beyond any level's length
    // stops one that never gets there.
    const double seconds = options.autoplay && !options.secondsGiven ? 600.0 * options.levelsToPlay : options.seconds;
    const double end = seconds - 1e-9;
    while (world.clock() < end && !session.failed() && !Application::quitRequested() && !(bot && bot->finished())) {
        session.Advance(kFrame);
        // A phone dying mid-frame: nothing after this point runs, no store is closed.
        if (options.killAt >= 0 && world.clock() >= options.killAt - 1e-9) raise(SIGKILL);
    }

    int status = session.failed() ? 1 : 0;
    if (session.failed()) std::fprintf(stderr, "frostaloo sim: %s\n", session.failure().c_str());
    if (bot) {
        const nlohmann::json summary = bot->Summary();
        std::fprintf(lines, "autoplay: %d of %d levels won, %d attempts lost, %.2f s\n", summary["won"].get<int>(),
                     options.levelsToPlay, summary["lost"].get<int>(), world.clock());
        if (bot->stuck()) {
            std::fprintf(stderr, "frostaloo sim: autoplay: %s\n", bot->stuckReason().c_str());
            status = 1;
        } else if (!bot->finished()) {
            std::fprintf(stderr, "frostaloo sim: autoplay: the run's %g s ran out before the last level\n", seconds);
            status = 1;
        }
    }
    if (!options.dumpPath.empty()) {
        // Replaced rather than thrown on: a byte that is not UTF-8 (a folder name, a hand-edited
        // value) must not cost the whole dump.
        std::string text = BuildDump().dump(2, ' ', false, json::error_handler_t::replace);
        if (!WriteDump(options.dumpPath, text)) {
            std::fprintf(stderr, "frostaloo sim: cannot write the dump to %s\n", options.dumpPath.c_str());
            status = status ? status : 1;
        }
    }
    return status;
}

}  // namespace fl::app
