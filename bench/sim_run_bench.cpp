// The whole sim, in-process, as `frostaloo sim --script FILE --seconds N` runs it (no dump): the
// session set-up, the boot scene and its loading bar, the gameplay scene and N seconds of
// scripted play, so one run gives the real-time factor with start-up included.
//
// BM_SimRun/<script>/<seconds>: script 0 is docs/examples/first-drag.json (level 1, two drags),
// script 1 the longest shipped level (level 3, 280 units of floor) with a few drags, played to
// its ending and win screen. Counters:
//   x_realtime      simulated seconds per wall second, start-up included
//   startup_ms      wall time from the session's set-up to the end of the gameplay scene's first
//                   frame (the boot's 2 s of frames and the gameplay scene's build included)
//   us_per_sim_s    wall time per simulated second after that
//   cold_startup_ms the start-up of the first run this process made, which alone pays for what
//                   a process builds once and keeps (run the filter BM_SimRun alone for it)
// Every iteration starts from the process state of a fresh launch (the tests' reset) and a new
// data folder. What a process builds once and keeps is paid by its first run only (hence
// cold_startup_ms); `perf stat -r 20 frostaloo sim --seconds S` measures whole launches,
// dynamic loading included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_options.h"
#include "app/run_session.h"
#include "platform/device.h"
#include "platform/world.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGameplayScene = 1;

const char* const kLongestLevel = R"({"saved": {"Level": 3}, "steps": [
    {"at": 3.0, "drag": 1.0, "over": 0.3}, {"at": 6.0, "drag": -1.5, "over": 0.3},
    {"at": 9.0, "drag": 1.0, "over": 0.3}]})";

using Clock = std::chrono::steady_clock;

double g_coldStartup = -1;  // ms, once per process

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SimRun(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(1));
    fl::testing::TempDir root("frostaloo-bench");
    std::string script = std::string(FROSTALOO_ASSET_DIR) + "/../docs/examples/first-drag.json";
    if (state.range(0) == 1) {
        script = root.path + "/longest-level.json";
        std::ofstream(script) << kLongestLevel;
    }

    double total = 0, startup = 0, startClock = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fl::testing::ResetGameState();
        fl::app::AppOptions options;
        options.scriptPath = script;
        options.seconds = seconds;
        options.dataDir = root.path + "/run-" + std::to_string(runs);
        std::filesystem::create_directories(options.dataDir);
        state.ResumeTiming();

        const Clock::time_point begin = Clock::now();
        Clock::time_point started = begin;
        {
            fl::app::RunSession session(options, fl::app::RunMode::Sim);
            std::string error;
            fl::app::RunDevice device;
            device.memoryMB = 4096;
            if (!session.LoadScript(error) || !session.Start(device, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            fl::World& world = session.world();
            world.RunFrame(0.0f);
            world.RunFrame(0.0f);
            bool inGameplay = false;
            const double end = seconds - 1e-9;
            while (world.clock() < end && !session.failed()) {
                session.Advance(kFrame);
                if (!inGameplay && world.activeScene() == kGameplayScene) {
                    // The gameplay scene is switched in at the end of a frame; the next one is its first.
                    session.Advance(kFrame);
                    inGameplay = true;
                    started = Clock::now();
                    startClock = world.clock();
                }
            }
            if (session.failed()) {
                state.SkipWithError(session.failure().c_str());
                return;
            }
        }
        const Clock::time_point done = Clock::now();
        total += Seconds(done - begin);
        startup += Seconds(started - begin);
        if (g_coldStartup < 0) g_coldStartup = Seconds(started - begin) * 1e3;
        ++runs;

        state.PauseTiming();
        std::filesystem::remove_all(options.dataDir);
        state.ResumeTiming();
    }
    const double startupEach = startup / runs;
    const double afterEach = (total - startup) / runs;
    state.counters["x_realtime"] = seconds * runs / total;
    state.counters["startup_ms"] = startupEach * 1e3;
    state.counters["cold_startup_ms"] = g_coldStartup;
    state.counters["us_per_sim_s"] = afterEach * 1e6 / (seconds - startClock);
}

}  // namespace

BENCHMARK(BM_SimRun)
    ->ArgNames({"script", "seconds"})
    ->Args({0, 25})
    ->Args({1, 25})
    ->Args({1, 400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
