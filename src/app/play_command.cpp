// `frostaloo play`: the game in a window. SDL2 window, OpenGL 3.3 renderer, the engine's real-time
// frame loop, mouse/touch to the pointer input, Escape / back key to the input actions.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/script_runner.h"
#include "app/sim_script.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/haptics.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/pointer_input.h"
#include "platform/saved_settings.h"
#include "platform/scene_render.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_scheduler.h"
#include "platform/world.h"

#if __has_include("content/scenes.h")
#include "content/scenes.h"
#define FROSTALOO_HAS_GAME_SCENES 1
#else
#include "content/gameplay_scene.h"
#endif

namespace fl::app {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void RegisterScenes(World& world, std::optional<int> generate) {
#ifdef FROSTALOO_HAS_GAME_SCENES
    RegisterGameScenes(world);
    // The world starts in scene 0 (boot), or in the generator preview when the script asks for
    // a record of the level data file; build it now so the first frame has something to run.
    if (generate) {
        SetGeneratorPreviewLevel(*generate);
        world.LoadScene(kGeneratorPreviewScene);
    } else if (world.HasScene(0)) {
        world.LoadScene(0);
    }
#else
    (void)generate;
    // Until the boot scene exists the window opens straight on the gameplay scene.
    world.RegisterScene(1, [](World& w) { BuildGameplayScene(w); });
    world.LoadScene(1);
#endif
}

// Frame times of the run, for the one summary line at exit.
struct FrameStats {
    std::vector<double> work;  // seconds of frame work (update + render + swap), pacing excluded
    double Median() {
        if (work.empty()) return 0.0;
        auto mid = work.begin() + static_cast<std::ptrdiff_t>(work.size() / 2);
        std::nth_element(work.begin(), mid, work.end());
        return *mid;
    }
};

}  // namespace

int RunPlay(const AppOptions& options) {
    Log::SetEcho(true);
    // A script (the sim's format) gives saved values, service outcomes and timed input, so a
    // scripted run can be watched and screenshotted.
    SimScript script;
    std::string scriptError;
    if (!options.scriptPath.empty() && !LoadSimScript(options.scriptPath, script, scriptError)) {
        std::fprintf(stderr, "frostaloo: %s\n", scriptError.c_str());
        return 2;
    }
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    // A screenshot must come out at exactly the asked size.
    wo.resizable = options.screenshotPath.empty();
    std::string error;
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(wo, error);
    if (!window) {
        std::fprintf(stderr,
                     "frostaloo: cannot open the game window: %s; without a screen, run it under a "
                     "virtual one: xvfb-run -a frostaloo\n",
                     error.c_str());
        return 3;
    }
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(GlRendererOptions{}, error);
    if (!renderer) {
        std::fprintf(stderr, "frostaloo: the renderer cannot start: %s\n", error.c_str());
        return 3;
    }
    // The player's store lives in the data folder; services behave as the settings file says.
    std::string dataDir;
    if (!PrepareRun(options, script, false, dataDir, error)) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        return 2;
    }
    AudioBackend::Install(OpenSdlAudio());
    Haptics::SetPlayMode(true);

    World world;
    const std::string servicesFile = std::string(FROSTALOO_ASSET_DIR) + "/config/services.json";
    const bool scriptedServices = !script.services.is_null() || !script.ads.is_null();
    if (scriptedServices ? !sim::ConfigureServices(script.services, script.ads, dataDir, error)
                         : !sim::ConfigureServicesFromFile(servicesFile, dataDir, error)) {
        std::fprintf(stderr, "frostaloo: %s: %s\n", scriptedServices ? options.scriptPath.c_str() : servicesFile.c_str(),
                     error.c_str());
        return 2;
    }
    Screen::SetSize(window->Width(), window->Height());
    Application::ResetQuit();
    if (Application::targetFrameRate <= 0) Application::targetFrameRate = 60;
    StepRunner steps(world, script.steps, "play");
    world.SetScriptSteps([&steps] { steps.FireDue(); });
    InputDevices::Reset();
    world.AttachInputDevices();

    RenderList list;
    SceneRenderOptions sceneOptions;
    world.SetRenderer([&] {
        sceneOptions.screenWidth = Screen::width();
        sceneOptions.screenHeight = Screen::height();
        BuildRenderList(world, sceneOptions, list);
        renderer->Render(list, Screen::width(), Screen::height());
    });
    RegisterScenes(world, script.generate);

    const bool screenshot = !options.screenshotPath.empty();
    int exitCode = 0;
    bool focusLost = false;
    bool wePausedWorld = false;  // the world may also be paused by an ad card, which is not ours to end
    FrameStats stats;
    Clock::time_point last = Clock::now();
    for (;;) {
        Clock::time_point frameStart = Clock::now();
        float dt = static_cast<float>(Seconds(frameStart - last));
        last = frameStart;

        bool quit = false;
        for (const WindowEvent& e : window->PollEvents()) {
            switch (e.type) {
            case WindowEventType::Quit: quit = true; break;
            case WindowEventType::PointerDown: world.pointer().QueuePress({e.x, e.y}); break;
            case WindowEventType::PointerMove: world.pointer().QueueMove({e.x, e.y}); break;
            case WindowEventType::PointerUp: world.pointer().QueueRelease({e.x, e.y}); break;
            case WindowEventType::BackPressed: InputDevices::SetBack(true); break;
            case WindowEventType::BackReleased: InputDevices::SetBack(false); break;
            case WindowEventType::Resized: Screen::SetSize(e.width, e.height); break;
            case WindowEventType::Pause:
                // A screenshot run under a virtual display keeps going whatever the focus does.
                if (screenshot || focusLost) break;
                focusLost = true;
                if (!world.applicationPaused()) {
                    world.SetApplicationPaused(true);
                    wePausedWorld = true;
                }
                break;
            case WindowEventType::Resume:
                if (!focusLost) break;
                focusLost = false;
                if (wePausedWorld) {
                    wePausedWorld = false;
                    world.SetApplicationPaused(false);
                }
                break;
            }
        }
        if (quit || Application::quitRequested() || world.quitRequested || steps.failed()) break;

        if (world.applicationPaused()) {
            // No frame runs, but the clock and the services go on (ads keep loading, a card
            // counts down and closes).
            world.AdvanceClockWhilePaused(dt);
            sim::PumpPaused(world);
            steps.FireDue();
            if (focusLost) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            // Paused by a full-screen ad card: keep it on screen and its close button pressable.
            world.pointer().ApplyQueued();
            world.Render();
            window->SwapBuffers();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            continue;
        }

        world.RunFrame(dt);
        if (screenshot && Time::time() >= options.screenshotAt) {
            bool ok = renderer->SavePng(options.screenshotPath);
            if (ok) Log::Infof("screenshot written: {} ({}x{}, game time {:.2f} s)", options.screenshotPath, Screen::width(),
                               Screen::height(), Time::time());
            exitCode = ok ? 0 : 1;
            break;
        }
        window->SwapBuffers();
        Clock::time_point frameEnd = Clock::now();
        stats.work.push_back(Seconds(frameEnd - frameStart));

        // V-sync normally paces us; where it is missing (virtual displays) sleep off the rest.
        double target = 1.0 / static_cast<double>(std::max(1, Application::targetFrameRate));
        double spent = Seconds(frameEnd - frameStart);
        if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
    }
    if (steps.failed()) {
        std::fprintf(stderr, "frostaloo: %s\n", steps.failure().c_str());
        exitCode = 1;
    }
    Log::Infof("play: {} frames, median frame work {:.2f} ms", stats.work.size(), stats.Median() * 1000.0);
    AudioBackend::Install(nullptr);
    return exitCode;
}

}  // namespace fl::app
