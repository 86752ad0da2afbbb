#include "support/game_test.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "content/gameplay_scene.h"
#include "content/level_files.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/haptics.h"
#include "platform/input_actions.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/random.h"
#include "platform/saved_settings.h"
#include "platform/services.h"
#include "platform/sim/sim_scheduler.h"
#include "startup/game_constants.h"

namespace fl::testing {

namespace {
int g_quietDepth = 0;

bool LogWanted() {
    const char* v = std::getenv("FROSTALOO_TEST_LOG");
    return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

QuietLog::QuietLog() {
    if (g_quietDepth++ == 0) Log::SetEcho(LogWanted());
    Log::Clear();
}

QuietLog::~QuietLog() {
    if (--g_quietDepth == 0) Log::SetEcho(true);
}

void ResetGameState() {
    // Jobs first: nothing may call back into the services or the settings while they change.
    sim::Scheduler::Instance().CancelAll();
    MainThread::Reset();
    Services::Reset();
    SavedSettings::Install(MakeMemorySettings());
    GameConstants::RestoreInitialValues();
    LevelFiles::Unload();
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
}

int GameTest::FramesFor(double seconds) {
    const double frames = std::ceil((seconds - kSlack) / static_cast<double>(kFrame));
    return frames > 0 ? static_cast<int>(frames) : 0;
}

GameTest::GameTest() = default;

GameTest::~GameTest() {
    if (!HasFailure() || Log::Lines().empty()) return;
    std::cout << "log of the failed case:\n";
    for (const LogLine& line : Log::Lines())
        std::cout << "  " << (line.level == LogLevel::Error ? "[error] " : "[info] ") << line.time << " s "
                  << line.text << "\n";
}

void GameTest::Tick(float dt) {
    if (world.applicationPaused()) {
        world.AdvanceClockWhilePaused(dt);
        sim::PumpPaused(world);
    } else {
        world.RunFrame(dt);
    }
}

void GameTest::Frames(int n) {
    for (int i = 0; i < n; ++i) Tick(kFrame);
}

void GameTest::PhysicsSteps(int n) {
    for (int i = 0; i < n; ++i) Tick(kPhysicsStep);
}

void GameTest::Run(double seconds) { Frames(FramesFor(seconds)); }

void GameTest::RunUntil(double clock) { Run(clock - world.clock()); }

}  // namespace fl::testing
