/*
 * Puts the process-wide state back to its starting values around each case and steps the case's
 * world. Run and RunUntil turn a time into a frame count and go through Frames, which, like
 * PhysicsSteps, calls Tick once per step; Tick alone chooses between a full frame and a paused
 * step. Nested log guards share one depth counter, and the lines they keep quiet stay readable for
 * the fixture's destructor to print.
 */
#include "support/game_test.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "content/gameplay_scene.h"
#include "content/level_files.h"
#include "movement/snake_controller.h"
#include "platform/device_clock.h"
#include "platform/ui.h"
#include "platform/audio.h"
#include "platform/crash_report.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/saved_settings.h"
#include "platform/services.h"
#include "platform/sim/sim_scheduler.h"
#include "services/firebase_remote.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"
#include "startup/save_data_progress.h"

namespace fl::testing {

namespace {
int g_quietDepth = 0;

// The asset folder the process started with, read before any case can change it.
const std::string g_assetRoot = Resources::Root();

// Unset, empty and exactly "0" keep the log quiet; any other value, even "false", turns the echo
// on.
bool LogWanted() {
    const char* v = std::getenv("FROSTALOO_TEST_LOG");
    return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

QuietLog::QuietLog() {
    // Only the outermost guard changes the echo, but a nested one still empties the log and so
    // drops the lines gathered before it.
    if (g_quietDepth++ == 0) Log::SetEcho(LogWanted());
    Log::Clear();
}

QuietLog::~QuietLog() {
    if (--g_quietDepth == 0) Log::SetEcho(true);
}

int ErrorLines() {
    int n = 0;
    for (const LogLine& line : Log::Lines()) n += line.level == LogLevel::Error;
    return n;
}

void ResetGameState() {
    // Jobs first: nothing may call back into the services or the settings while they change.
    sim::Scheduler::Instance().CancelAll();
    MainThread::Reset();
    Services::Reset();
    CrashReport::SetCrashCollectionEnabled(false);
    SavedSettings::Install(MakeMemorySettings());
    Resources::SetRoot(g_assetRoot);
    GameConstants::RestoreInitialValues();
    SaveDataProgress::ResetForTests();
    LevelFiles::Unload();
    SnakeController::m_cash = 1;
    FirebaseRemote::versionNumber.clear();
    MaxAdsManager::OnAdsLoaded.Clear();
    MaxAdsManager::OnAdsLoadedFailed.Clear();
    BonusOfferMoment::ForgetOffers();
    InputDevices::Reset();
    Random::InitState(GameTest::kSeed);
    Screen::SetSize(540, 960);  // the sim's default screen
    Screen::sleepTimeout = 0;
    Application::targetFrameRate = -1;
    Application::ResetQuit();
    SystemInfo::ClearMemoryOverride();
    Haptics::ClearPulses();
    Haptics::hapticsEnabled = true;
    Haptics::SetPlayMode(false);
    AudioBackend::Install(nullptr);
    // kDefaultStart has to parse, since the result is dereferenced at once.
    DeviceClock::RunWithWorld(*ParseIso8601(DeviceClock::kDefaultStart));
    UiDriver::SetCoverSource(nullptr);
}

int GameTest::FramesFor(double seconds) {
    // For 0.505 s this is about 30.3 frames, rounded up to 31. For -1 s it is -60, which the next
    // line turns into 0.
    const double frames = std::ceil((seconds - kSlack) / static_cast<double>(kFrame));
    return frames > 0 ? static_cast<int>(frames) : 0;
}

// This body runs before the members are destroyed, so lines logged while the world goes away are
// not printed.
GameTest::~GameTest() {
    if (!HasFailure() || Log::Lines().empty()) return;
    std::cout << "log of the failed case:\n";
    for (const LogLine& line : Log::Lines())
        std::cout << "  " << (line.level == LogLevel::Error ? "[error] " : "[info] ") << line.time << " s "
                  << line.text << "\n";
}

void GameTest::NewWorld() {
    // Same type, same storage: `world` (and every reference a fixture took to it) names the
    // fresh world afterwards.
    std::destroy_at(&world);
    std::construct_at(&world);
}

void GameTest::Tick(float dt) {
    // Asked anew at each step, so a pause that begins or ends midway through a run counts from the
    // next step on.
    if (world.applicationPaused()) {
        world.AdvanceClockWhilePaused(dt);
        sim::PumpPaused(world);
    } else {
        world.RunFrame(dt);
    }
}

void GameTest::Frames(int n, const std::function<void()>& afterEachFrame) {
    for (int i = 0; i < n; ++i) {
        Tick(kFrame);
        // Calling an empty std::function would throw, hence the test. The callback also runs after
        // paused steps.
        if (afterEachFrame) afterEachFrame();
    }
}

void GameTest::PhysicsSteps(int n, const std::function<void()>& afterEachFrame) {
    for (int i = 0; i < n; ++i) {
        Tick(kPhysicsStep);
        if (afterEachFrame) afterEachFrame();
    }
}

void GameTest::Run(double seconds, const std::function<void()>& afterEachFrame) {
    Frames(FramesFor(seconds), afterEachFrame);
}

void GameTest::RunUntil(double clock, const std::function<void()>& afterEachFrame) {
    // The clock is read once, before the first step; a target already passed gives a negative time
    // and no frames.
    Run(clock - world.clock(), afterEachFrame);
}

}  // namespace fl::testing
