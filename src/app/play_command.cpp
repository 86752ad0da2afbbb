// `frostaloo play`: the game in a window. SDL2 window, OpenGL 3.3 renderer, the engine's real-time
// frame loop, mouse/touch to the pointer input, Escape / back key to the input actions.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "app/app_options.h"
#include "app/replay.h"
#include "app/run_folders.h"
#include "app/run_session.h"
#include "app/sim_dump.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_warmup.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/pointer_input.h"
#include "platform/scene_render.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_window.h"
#include "platform/time.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "platform/ui_layout_check.h"
#include "platform/world.h"
#include "startup/game_constants.h"
#include "startup/smooth_loader.h"

namespace fl::app {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// How long ago the kernel started this process, from /proc/self/stat's start time (field 22,
// clock ticks since boot) against the boot clock. It counts what happens before main (the
// dynamic loader bringing in SDL, Mesa and the rest), which a stamp taken in main would miss.
// Empty where /proc cannot tell.
std::optional<double> SecondsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces and parentheses: count fields after its last ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) {
            const long ticks = sysconf(_SC_CLK_TCK);
            timespec now{};
            if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
            const double started = std::stod(field) / static_cast<double>(ticks);
            return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9 - started;
        }
    return std::nullopt;
}

// The process's resident memory in MB from /proc/self/status (0 where it cannot tell).
double ResidentMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0.0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(4096, '\n');
    }
    return 0.0;
}

// Boot to playable: from the process's start to the end of the first frame in which the game
// takes a drag, that is the first frame that begins with a shown, switched-on touch translate
// (the head's drag) and nothing of the UI under the point where a drag starts. Also the longest
// frame on the way and the hand-over frame (the one at whose end the loading screen's scene gives
// way), the two places a stall shows.
class BootWatch {
public:
    BootWatch() : created_(Clock::now()), sinceStart_(SecondsSinceProcessStart()) {}

    // Before a frame runs: whether this one takes a drag.
    void FrameBegins(World& world) {
        if (playable_) return;
        sceneBefore_ = world.activeScene();
        const TouchTranslate* drag = world.FindObjectOfType<TouchTranslate>();
        const Vec2 dragStart(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 5.0f / 6.0f);
        takesDrag_ = drag && !UiRaycast(world, dragStart, Screen::width(), Screen::height());
    }

    // After the frame is shown: its work is from the turn's start to the end of the swap.
    void FrameShown(World& world, Clock::time_point turnStart, Clock::time_point shownAt) {
        if (playable_) return;
        const double work = Seconds(shownAt - turnStart);
        if (frames_ == 0) firstFrameAt_ = SinceStart(turnStart);
        ++frames_;
        if (work > longest_.work) longest_ = {frames_, work};
        if (world.activeScene() != sceneBefore_) handOver_ = {frames_, work};
        if (takesDrag_) {
            playable_ = true;
            playableAt_ = SinceStart(shownAt);
            firstPlayable_ = {frames_, work};
            residentMB_ = ResidentMegabytes();
        }
    }

    // One line at exit, next to the frame summary.
    void LogBoot() const {
        const char* from = sinceStart_ ? "the kernel's process start" : "the start of play";
        if (!playable_) {
            Log::Infof("play: not playable after {} frames, longest frame #{} {:.1f} ms", frames_, longest_.number,
                       longest_.work * 1000.0);
            return;
        }
        Log::Infof("play: boot to playable {:.3f} s (from {}), first frame at {:.3f} s, hand-over frame #{} {:.1f} ms, "
                   "first playable frame #{} {:.1f} ms, longest boot frame #{} {:.1f} ms, resident {:.0f} MB",
                   playableAt_, from, firstFrameAt_, handOver_.number, handOver_.work * 1000.0, firstPlayable_.number,
                   firstPlayable_.work * 1000.0, longest_.number, longest_.work * 1000.0, residentMB_);
    }

private:
    struct Frame {
        int number = 0;  // counted from 1, the process's first frame
        double work = 0.0;
    };
    double SinceStart(Clock::time_point t) const { return Seconds(t - created_) + sinceStart_.value_or(0.0); }

    Clock::time_point created_;
    std::optional<double> sinceStart_;
    bool playable_ = false;
    double playableAt_ = 0.0;
    int sceneBefore_ = -1;
    bool takesDrag_ = false;
    int frames_ = 0;
    double firstFrameAt_ = 0.0;
    double residentMB_ = 0.0;  // at the first playable frame
    Frame handOver_, firstPlayable_, longest_;
};

// CPU time this thread has spent: the frame's own cost on a loaded machine, where the wall clock
// also counts the time other processes (and a software renderer's raster threads) took the core.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The value below which the fraction `q` of `values` lies (nearest rank); 0 for none. Reorders.
template <typename T>
T Quantile(std::vector<T>& values, double q) {
    if (values.empty()) return T{};
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    auto at = values.begin() + static_cast<std::ptrdiff_t>(std::clamp<std::size_t>(rank, 1, values.size()) - 1);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Where a frame's main-thread CPU time goes, frame by frame, for finding what makes the slow
// ones slow: FROSTALOO_FRAME_PHASES=FILE writes one tab-separated line per shown frame at exit
// (kept in memory until then, so the writing does not land in the frames it measures).
class FramePhases {
public:
    explicit FramePhases(std::string path) : path_(std::move(path)) { rows_.reserve(1 << 14); }
    ~FramePhases() { Write(); }
    FramePhases(const FramePhases&) = delete;
    FramePhases& operator=(const FramePhases&) = delete;

    // Inside the world's render slot: the scene walk, then the GL calls.
    void Rendered(double start, double listBuilt, double submitted, const RenderList& list, const RenderStats& stats) {
        pending_.renderStart = start;
        pending_.list = listBuilt - start;
        pending_.submit = submitted - listBuilt;
        pending_.renderEnd = submitted;
        pending_.meshes = static_cast<int>(list.meshes.size());
        pending_.ui = static_cast<int>(list.ui.size());
        pending_.particles = static_cast<int>(list.particles.size());
        pending_.stats = stats;
    }
    // After the swap: `turnStart` and `swapStart` are thread CPU readings, `total` the frame's.
    void Shown(double turnStart, double swapStart, double total, bool gameplay, bool run) {
        Row r = pending_;
        r.time = Time::time();
        r.phase = run ? 'R' : gameplay ? 'S' : 'B';
        r.update = r.renderStart > 0.0 ? r.renderStart - turnStart : swapStart - turnStart;
        r.afterRender = r.renderStart > 0.0 ? swapStart - r.renderEnd : 0.0;
        r.swap = turnStart + total - swapStart;
        r.total = total;
        rows_.push_back(r);
        pending_ = {};
    }

private:
    struct Row {
        double renderStart = 0.0, renderEnd = 0.0;
        float time = 0.0f;
        char phase = 'B';
        double update = 0.0, list = 0.0, submit = 0.0, afterRender = 0.0, swap = 0.0, total = 0.0;
        int meshes = 0, ui = 0, particles = 0;
        RenderStats stats;
    };
    void Write() const {
        std::FILE* f = std::fopen(path_.c_str(), "w");
        if (!f) {
            Log::Errorf("frame phases cannot be written: {}", path_);
            return;
        }
        // B boot, S start screen, R run; milliseconds of main-thread CPU.
        std::fputs("frame\ttime\tphase\ttotal\tupdate\tlist\tsubmit\tafter\tswap\tdraws\tinstances\tvertices\t"
                   "culled\ttextUploads\tmeshes\tui\tparticles\n",
                   f);
        int n = 0;
        for (const Row& r : rows_)
            std::fprintf(f, "%d\t%.3f\t%c\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", ++n,
                         r.time, r.phase, r.total * 1e3, r.update * 1e3, r.list * 1e3, r.submit * 1e3,
                         r.afterRender * 1e3, r.swap * 1e3, r.stats.drawCalls, r.stats.meshInstances,
                         r.stats.meshVertices, r.stats.culledMeshes, r.stats.textUploads, r.meshes, r.ui, r.particles);
        std::fclose(f);
        Log::Infof("frame phases written: {} ({} frames)", path_, rows_.size());
    }

    std::string path_;
    Row pending_;
    std::vector<Row> rows_;
};

// The gameplay scene's build index: frames before it are the boot and loading bar, whose cost
// says nothing about the run's frame. Its frames before the first drag are the start screen, a
// still scene with its menus up, reported apart from the run.
constexpr int kGameplayScene = 1;

// The window side of a play run: what each turn of the loop does besides running the frame.
class PlayWindow {
public:
    PlayWindow(const AppOptions& options, std::unique_ptr<SdlWindow> window, std::unique_ptr<GlRenderer> renderer)
        : options_(options), window_(std::move(window)), renderer_(std::move(renderer)) {}

    int width() const { return window_->Width(); }
    int height() const { return window_->Height(); }

    // Every frame of the world ends in a drawing of it. The first turn's time counts from here.
    void AttachTo(World& world) {
        world_ = &world;
        last_ = Clock::now();
        world.SetRenderer([this] {
            sceneOptions_.screenWidth = Screen::width();
            sceneOptions_.screenHeight = Screen::height();
            // Behind the loading screen, one step of the renderer's warm-up a frame, drawn
            // first so the screen's own frame covers it.
            if (!warmup_.Done() && world_->FindObjectOfType<LoadingScreenBar>())
                warmup_.Step(*renderer_, Screen::width(), Screen::height());
            const double renderStart = ThreadCpuSeconds();
            BuildRenderList(*world_, sceneOptions_, list_);
            const double listBuilt = ThreadCpuSeconds();
            renderer_->Render(list_, Screen::width(), Screen::height());
            if (phases_) phases_->Rendered(renderStart, listBuilt, ThreadCpuSeconds(), list_, renderer_->LastFrameStats());
        });
        if (const char* path = std::getenv("FROSTALOO_FRAME_PHASES"); path && *path)
            phases_ = std::make_unique<FramePhases>(path);
    }

    // The time since the last turn; starts this turn's work clock.
    float BeginTurn() {
        turnStart_ = Clock::now();
        turnCpuStart_ = ThreadCpuSeconds();
        inGameplay_ = world_->activeScene() == kGameplayScene;
        const float dt = static_cast<float>(Seconds(turnStart_ - last_));
        last_ = turnStart_;
        return dt;
    }

    // Pointer events to the pointer input, the back key to the input devices, focus to the app's
    // pause, each through ApplyInput (a recording keeps them as they go). False once the window is
    // closed.
    bool DispatchWindowEvents() {
        using K = InputEvent::Kind;
        bool open = true;
        for (const WindowEvent& e : window_->PollEvents()) {
            switch (e.type) {
            case WindowEventType::Quit: open = false; break;
            case WindowEventType::PointerDown: Apply({K::Press, e.x, e.y}); break;
            case WindowEventType::PointerMove: Apply({K::Move, e.x, e.y}); break;
            case WindowEventType::PointerUp: Apply({K::Release, e.x, e.y}); break;
            case WindowEventType::BackPressed: Apply({K::Back, 0, 0, true}); break;
            case WindowEventType::BackReleased: Apply({K::Back, 0, 0, false}); break;
            case WindowEventType::Resized:
                Apply({K::Resize, static_cast<float>(e.width), static_cast<float>(e.height)});
                break;
            case WindowEventType::Pause: FocusLost(); break;
            case WindowEventType::Resume: FocusBack(); break;
            }
        }
        return open;
    }

    void RecordInto(Recorder* recorder) { recorder_ = recorder; }
    Clock::time_point turnStart() const { return turnStart_; }
    Clock::time_point shownAt() const { return shownAt_; }
    // The turn that just ran: a frame, a tick under an ad card, or a tick without focus.
    TurnKind LastPausedTurn() const { return focusLost_ ? TurnKind::Asleep : TurnKind::Paused; }

    // While paused without focus, only wait. Paused by a full-screen ad card, keep the card on
    // screen and its close button pressable.
    void PresentWhilePaused() {
        if (focusLost_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        world_->pointer().ApplyQueued();
        world_->Render();
        window_->SwapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }

    // Once the game clock reaches --screenshot-at, writes the PNG; true when the run is over.
    bool ScreenshotDone(int& exitCode) {
        if (options_.screenshotPath.empty() || Time::time() < options_.screenshotAt) return false;
        const bool ok = renderer_->SavePng(options_.screenshotPath);
        if (ok)
            Log::Infof("screenshot written: {} ({}x{}, game time {:.2f} s)", options_.screenshotPath, Screen::width(),
                       Screen::height(), Time::time());
        exitCode = ok && (!options_.checkLayout || LayoutPasses()) ? 0 : 1;
        return true;
    }

    // The shown screen UI as the shot caught it: nothing outside the screen, no two live controls
    // on top of each other, every label fitting its box (measured with the game's font).
    bool LayoutPasses() {
        const GameObject* canvas = UiDriver::Find(*world_, "Canvas");
        if (!canvas) {
            Log::Error("layout: no screen canvas \"Canvas\" to check");
            return false;
        }
        const std::vector<std::string> problems = CheckUiLayout(*world_, *canvas, GameFontMeasurer());
        for (const std::string& p : problems) Log::Errorf("layout: {}", p);
        if (problems.empty()) Log::Info("layout: the screen passes the layout check");
        return problems.empty();
    }

    // Shows the frame, then, where v-sync is missing (virtual displays), sleeps off the rest of
    // the frame's share of a second.
    void PaceFrame() {
        const double swapStart = phases_ ? ThreadCpuSeconds() : 0.0;
        window_->SwapBuffers();
        shownAt_ = Clock::now();
        const double spent = Seconds(shownAt_ - turnStart_);
        work_.push_back(spent);
        // The run starts with the level's: the frame of the first drag, which sets the head moving,
        // is its first. From then on every frame counts, whatever the scene.
        if (inGameplay_ && GameConstants::LevelStarted) runStarted_ = true;
        const double cpu = ThreadCpuSeconds() - turnCpuStart_;
        if (runStarted_) {
            runCpu_.push_back(cpu);
            runDrawCalls_.push_back(renderer_->LastFrameStats().drawCalls);
        } else if (inGameplay_) {
            startScreenCpu_.push_back(cpu);
        }
        if (phases_) phases_->Shown(turnCpuStart_, swapStart, cpu, inGameplay_, runStarted_);
        const double target = 1.0 / static_cast<double>(std::max(1, Application::targetFrameRate));
        if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
    }

    // One line at exit: frames shown and the median of their work (update, render, swap, wall
    // time); the start screen's frames and their median main-thread CPU time; then, over the frames
    // from the run's start on, the main thread's CPU time per frame (median and 95th percentile)
    // and the draw calls per frame (median).
    void LogSummary() {
        const double median = Quantile(work_, 0.5);
        const std::size_t runFrames = runCpu_.size();
        const double cpuMedian = Quantile(runCpu_, 0.5), cpuP95 = Quantile(runCpu_, 0.95);
        Log::Infof(
            "play: {} frames, median frame work {:.2f} ms; start screen: {} frames, main-thread CPU per frame "
            "median {:.2f} ms; run: {} frames, main-thread CPU per frame median {:.2f} ms, p95 {:.2f} ms, {} draw "
            "calls per frame",
            work_.size(), median * 1000.0, startScreenCpu_.size(), Quantile(startScreenCpu_, 0.5) * 1000.0, runFrames,
            cpuMedian * 1000.0, cpuP95 * 1000.0, Quantile(runDrawCalls_, 0.5));
    }

private:
    void Apply(const InputEvent& e) {
        ApplyInput(*world_, e);
        if (recorder_) recorder_->Input(e);
    }

    void FocusLost() {
        // A screenshot run under a virtual display keeps going whatever the focus does.
        if (!options_.screenshotPath.empty() || focusLost_) return;
        focusLost_ = true;
        if (!world_->applicationPaused()) {
            Apply({InputEvent::Kind::Pause, 0, 0, true});
            wePausedWorld_ = true;
        }
    }
    void FocusBack() {
        if (!focusLost_) return;
        focusLost_ = false;
        if (wePausedWorld_) {
            wePausedWorld_ = false;
            Apply({InputEvent::Kind::Pause, 0, 0, false});
        }
    }

    const AppOptions& options_;
    std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    GlWarmup warmup_;
    World* world_ = nullptr;
    Recorder* recorder_ = nullptr;
    RenderList list_;
    SceneRenderOptions sceneOptions_;
    bool focusLost_ = false;
    bool wePausedWorld_ = false;  // the world may also be paused by an ad card, which is not ours to end
    Clock::time_point last_;
    Clock::time_point turnStart_;
    Clock::time_point shownAt_;  // the end of the last frame's swap
    std::vector<double> work_;  // seconds of frame work per shown frame, pacing excluded
    double turnCpuStart_ = 0.0;
    std::unique_ptr<FramePhases> phases_;  // only with FROSTALOO_FRAME_PHASES set
    bool inGameplay_ = false;  // this turn began in the gameplay scene
    bool runStarted_ = false;  // the level's run has started: the head moves
    std::vector<double> startScreenCpu_;  // main-thread CPU seconds per gameplay frame before that
    std::vector<double> runCpu_;  // main-thread CPU seconds per frame, from the run's start on
    std::vector<int> runDrawCalls_;  // draw calls per frame, from then on
};

std::unique_ptr<PlayWindow> OpenPlayWindow(const AppOptions& options, std::string& error) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    // A screenshot must come out at exactly the asked size.
    wo.resizable = options.screenshotPath.empty();
    std::unique_ptr<SdlWindow> window = SdlWindow::Open(wo, error);
    if (!window) {
        error = "cannot open the game window: " + error +
                "; without a screen, run it under a virtual one: xvfb-run -a frostaloo";
        return nullptr;
    }
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(GlRendererOptions{}, error);
    if (!renderer) {
        error = "the renderer cannot start: " + error;
        return nullptr;
    }
    return std::make_unique<PlayWindow>(options, std::move(window), std::move(renderer));
}

}  // namespace

int RunPlay(const AppOptions& options) {
    BootWatch boot;
    // Before the session, so a script's scratch folder goes only after the world and the store.
    SimDataFolder scratch(options);
    std::unique_ptr<PlayWindow> play;  // outlives the session: the world goes before the window
    RunSession session(options, RunMode::Play);
    std::string error;
    if (!session.LoadScript(error)) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        return 2;
    }
    // Both are written when the session ends: a folder that is not there must not cost the
    // session's dump or recording, so it is refused before the window opens.
    if (!CheckDumpPath(options.dumpPath, error) || !CheckDumpPath(options.recordPath, error, "--record")) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        return 2;
    }
    play = OpenPlayWindow(options, error);
    if (!play) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        return 3;
    }
    RunDevice device;
    device.width = play->width();
    device.height = play->height();
    device.openAudio = &OpenSdlAudio;
    const bool started = session.Start(device, error);
    if (session.scratchData()) scratch.Adopt(session.dataDir());  // never the player's own folder
    if (!started) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        return 2;
    }
    World& world = session.world();
    RegisterRunSections(world);
    play->AttachTo(world);
    Application::ResetQuit();
    if (Application::targetFrameRate <= 0) Application::targetFrameRate = 60;
    std::unique_ptr<Recorder> recorder;
    if (!options.recordPath.empty()) {
        recorder = std::make_unique<Recorder>();
        recorder->Begin(session, options.seed, device.width, device.height, options.levelsDir, options.scriptPath);
        play->RecordInto(recorder.get());
    }

    int exitCode = 0;
    // A screenshot run steps the game by the sim's frame whatever the real time, so a scripted
    // shot catches the same moment on every run and on any machine (a slow software renderer
    // would otherwise shift it), the moment the sim shows at that time.
    const bool fixedFrames = !options.screenshotPath.empty();
    for (;;) {
        const float elapsed = play->BeginTurn();
        const float dt = fixedFrames ? 1.0f / 60.0f : elapsed;
        if (!play->DispatchWindowEvents() || Application::quitRequested() || world.quitRequested || session.failed())
            break;
        if (world.applicationPaused()) {
            session.TickPaused(dt);
            if (recorder) recorder->EndTurn(dt, play->LastPausedTurn());
            play->PresentWhilePaused();
            continue;
        }
        boot.FrameBegins(world);
        world.RunFrame(dt);
        if (recorder) recorder->EndTurn(dt, TurnKind::Frame);
        if (play->ScreenshotDone(exitCode)) break;
        play->PaceFrame();
        boot.FrameShown(world, play->turnStart(), play->shownAt());
    }
    if (session.failed()) {
        std::fprintf(stderr, "frostaloo: %s\n", session.failure().c_str());
        exitCode = 1;
    }
    // The dump first: what it reads of the device clock belongs to the recording's end.
    // Bytes that are not UTF-8 are replaced rather than thrown on, as in the sim's dump.
    const std::string dump = options.dumpPath.empty()
                                 ? std::string()
                                 : BuildDump().dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (recorder) recorder->End();
    if (recorder && !WriteRecording(options.recordPath, recorder->recording(), error)) {
        std::fprintf(stderr, "frostaloo: %s\n", error.c_str());
        exitCode = exitCode ? exitCode : 1;
    }
    if (!options.dumpPath.empty() && !WriteDumpText(options.dumpPath, dump)) {
        std::fprintf(stderr, "frostaloo: cannot write the dump to %s\n", options.dumpPath.c_str());
        exitCode = exitCode ? exitCode : 1;
    }
    play->LogSummary();
    boot.LogBoot();
    return exitCode;
}

}  // namespace fl::app
