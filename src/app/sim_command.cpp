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
#include "app/replay.h"
#include "app/run_folders.h"
#include "app/run_session.h"
#include "app/soak.h"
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

constexpr float kFrame = 1.0f / 60.0f;

// The end of a run: the failed step's line and the dump.
int FinishRun(RunSession& session, const AppOptions& options, int status) {
    if (session.failed()) status = 1, std::fprintf(stderr, "frostaloo sim: %s\n", session.failure().c_str());
    if (!options.dumpPath.empty()) {
        // Replaced rather than thrown on: a byte that is not UTF-8 (a folder name, a hand-edited
        // value) must not cost the whole dump.
        std::string text = BuildDump().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        if (!WriteDumpText(options.dumpPath, text)) {
            std::fprintf(stderr, "frostaloo sim: cannot write the dump to %s\n", options.dumpPath.c_str());
            status = status ? status : 1;
        }
    }
    return status;
}

}  // namespace

int RunSim(const AppOptions& options) {
    // Before the session, so the folder goes only after the world and the store have.
    SimDataFolder dataFolder(options);
    RunSession session(options, RunMode::Sim);
    // A run's dump holds its own snapshots only, also when an earlier run in this process took some.
    ClearSnapshots();
    std::string error;
    Recording recording;
    const bool replay = !options.replayPath.empty();
    if (replay) {
        if (!LoadRecording(options.replayPath, recording, error)) {
            std::fprintf(stderr, "frostaloo sim: %s\n", error.c_str());
            return 2;
        }
        session.UseRecording(recording, options.replayPath);
    }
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
    device.width = replay ? recording.width : options.width;
    device.height = replay ? recording.height : options.height;
    device.memoryMB = replay ? recording.memoryMB : 4096;
    const bool started = session.Start(device, error);
    // Adopted even when the start failed: a folder made before the refusal goes too.
    dataFolder.Adopt(session.dataDir());
    if (!started) {
        std::fprintf(stderr, "frostaloo sim: %s\n", error.c_str());
        return 2;
    }
    World& world = session.world();
    RegisterRunSections(world);
    int status = 0;
    if (replay) {
        // The recorded turns are the whole run: their lengths, input and hand-overs.
        std::string divergence;
        if (!ReplayTurns(session, recording, divergence)) {
            std::fprintf(stderr, "frostaloo sim: %s: the replay left the recording:\n%s", options.replayPath.c_str(),
                         divergence.c_str());
            status = 1;
        }
        return FinishRun(session, options, status);
    }
    // The level lines go where the dump does not, so a dump on stdout stays one JSON text.
    std::FILE* lines = options.dumpPath == "-" ? stderr : stdout;
    std::unique_ptr<Soak> soak;
    if (options.autoplay) {
        bot = std::make_unique<Autoplay>(world, options.levelsToPlay);
        if (options.soak) {
            // Thousands of level lines would bury the reports: the soak prints its own.
            soak = std::make_unique<Soak>(world, options.seed, options.soakReport, options.soakRssLimit / 100.0, lines);
            soak->Attach(*bot);
        } else {
            bot->onRecord = [lines](const AutoplayLevel& l) {
                std::fprintf(lines, "%s\n", FormatLevelLine(l).c_str());
                std::fflush(lines);
            };
        }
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
        if (options.killAt >= 0 && world.clock() >= options.killAt - 1e-9) {
            dataFolder.BeforeKill();
            raise(SIGKILL);
        }
    }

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
        if (soak && soak->Finish(*bot) != 0) status = 1;
    }
    return FinishRun(session, options, status);
}

}  // namespace fl::app
