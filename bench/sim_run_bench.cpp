// The whole sim, in-process, as `frostaloo sim` runs it (no dump): the session set-up, the boot
// scene and its loading bar, the gameplay scene and the play, so one run gives the real-time
// factor with start-up included.
//
// BM_SimRun/run:<r>/seconds:<s>:
//   run 0  docs/examples/first-drag.json (level 1, two drags) for s seconds;
//   run 1  the longest shipped level (level 24, 770 units of floor, about 72 s for the bot) played
//          by the autoplay bot for s seconds, so every frame of the run has a chain, hazards and
//          steering to work through (400 s goes on into the levels after it);
//   run 2  the bot's run of 26 levels from fresh saved settings, as `frostaloo sim --autoplay
//          --levels-to-play 26` makes it (s is not used: the bot ends the run).
// Counters:
//   x_realtime      simulated seconds per wall second, start-up included
//   startup_ms      wall time from the session's set-up to the end of the gameplay scene's first
//                   frame (the boot's 2 s of frames and the gameplay scene's build included)
//   us_per_sim_s    wall time per simulated second after that
//   cold_startup_ms the start-up of the first run this process made, which alone pays for what
//                   a process builds once and keeps (run the filter for one case alone for it)
//   sim_s, wall_s   (run 2) the simulated and the wall seconds of one run
// Every iteration starts from the process state of a fresh launch (the tests' reset) and, as the
// command without --data-dir, a fresh temporary data folder of the session's own, removed after. `perf stat -r 20 frostaloo sim --seconds S` measures whole launches, dynamic
// loading included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "app/autoplay.h"
#include "app/run_session.h"
#include "platform/device.h"
#include "platform/saved_settings.h"
#include "platform/world.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameplayScene = 1;
constexpr int kLongestLevel = 24;
constexpr int kBotLevels = 26;

enum Run { kFirstDrag = 0, kLongestByBot = 1, kBotLevelsRun = 2 };

using Clock = std::chrono::steady_clock;

double g_coldStartup = -1;  // ms, once per process

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SimRun(benchmark::State& state) {
    const auto run = static_cast<Run>(state.range(0));
    fl::testing::TempDir root("frostaloo-bench");
    fl::app::AppOptions options;
    options.scriptPath = std::string(FROSTALOO_ASSET_DIR) + "/../docs/examples/first-drag.json";
    options.seconds = static_cast<double>(state.range(1));
    if (run == kLongestByBot) {
        options.scriptPath = root.path + "/longest-level.json";
        std::ofstream(options.scriptPath) << R"({"saved": {"Level": )" << kLongestLevel << "}}";
    }
    if (run != kFirstDrag) {
        options.autoplay = true;
        // Run 1 plays on past the level, so the bot never ends it early.
        options.levelsToPlay = run == kBotLevelsRun ? kBotLevels : 1000;
    }
    if (run == kBotLevelsRun) {
        options.scriptPath.clear();
        options.seconds = 600.0 * kBotLevels;  // the sim's own guard for a bot run
    }

    double total = 0, startup = 0, startClock = 0, simSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fl::testing::ResetGameState();
        state.ResumeTiming();

        const Clock::time_point begin = Clock::now();
        Clock::time_point started = begin;
        std::string dataDir;
        {
            fl::app::RunSession session(options, fl::app::RunMode::Sim);
            std::unique_ptr<fl::app::Autoplay> bot;
            if (options.autoplay)
                session.SetInputDriver([&bot] {
                    if (bot) bot->Tick();
                });
            std::string error;
            fl::app::RunDevice device;
            device.memoryMB = 4096;
            if (!session.LoadScript(error) || !session.Start(device, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            dataDir = session.dataDir();
            fl::World& world = session.world();
            if (options.autoplay) bot = std::make_unique<fl::app::Autoplay>(world, options.levelsToPlay);
            world.RunFrame(0.0f);
            world.RunFrame(0.0f);
            bool inGameplay = false;
            const double end = options.seconds - 1e-9;
            while (world.clock() < end && !session.failed() && !(bot && bot->finished())) {
                session.Advance(kFrame);
                if (!inGameplay && world.activeScene() == kGameplayScene) {
                    // The gameplay scene is switched in at the end of a frame; the next one is its first.
                    session.Advance(kFrame);
                    inGameplay = true;
                    started = Clock::now();
                    startClock = world.clock();
                }
            }
            if (session.failed() || (bot && bot->stuck())) {
                state.SkipWithError(session.failed() ? session.failure().c_str() : bot->stuckReason().c_str());
                return;
            }
            if (run == kBotLevelsRun && !bot->finished()) {
                state.SkipWithError("the bot's run ran out of time before its last level");
                return;
            }
            simSeconds = world.clock();
            fl::SavedSettings::Install(nullptr);  // closes the store before its folder goes
        }
        const Clock::time_point done = Clock::now();
        total += Seconds(done - begin);
        startup += Seconds(started - begin);
        if (g_coldStartup < 0) g_coldStartup = Seconds(started - begin) * 1e3;
        ++runs;

        state.PauseTiming();
        if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
        state.ResumeTiming();
    }
    const double startupEach = startup / runs;
    const double afterEach = (total - startup) / runs;
    state.counters["x_realtime"] = simSeconds * runs / total;
    state.counters["startup_ms"] = startupEach * 1e3;
    state.counters["cold_startup_ms"] = g_coldStartup;
    state.counters["us_per_sim_s"] = afterEach * 1e6 / (simSeconds - startClock);
    if (run == kBotLevelsRun) {
        state.counters["sim_s"] = simSeconds;
        state.counters["wall_s"] = total / runs;
    }
}

}  // namespace

BENCHMARK(BM_SimRun)
    ->ArgNames({"run", "seconds"})
    ->Args({kFirstDrag, 25})
    ->Args({kLongestByBot, 25})
    ->Args({kLongestByBot, 400})
    ->Args({kBotLevelsRun, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
