#pragma once
// A world with the simulated services installed, stepped the way the sim command steps it: one
// frame per 1/60 s while the app runs, only the clock (and the service hand-over) while an ad
// card pauses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/services.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_scheduler.h"

namespace fl::testing {

class SimWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        MainThread::Reset();
        SavedSettings::Install(MakeMemorySettings());
        dataDir = (std::filesystem::temp_directory_path() /
                   ("frostaloo-services-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                      .string();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        world = std::make_unique<World>();
    }

    void TearDown() override {
        sim::Scheduler::Instance().CancelAll();
        world.reset();
        MainThread::Reset();
        Services::Reset();
        SystemInfo::ClearMemoryOverride();
        std::filesystem::remove_all(dataDir);
    }

    // Installs the simulated services; fails the test on a settings error.
    void Configure(const nlohmann::json& services = {}, const nlohmann::json& ads = {}) {
        std::string error;
        ASSERT_TRUE(sim::ConfigureServices(services, ads, dataDir, error)) << error;
    }

    void RunFor(double seconds) { RunUntil(world->clock() + seconds); }

    void RunUntil(double clock) {
        const float dt = 1.0f / 60.0f;
        while (world->clock() < clock - 1e-9) {
            if (world->applicationPaused()) {
                world->AdvanceClockWhilePaused(dt);
                sim::PumpPaused(*world);
            } else {
                world->RunFrame(dt);
            }
        }
    }

    std::string dataDir;
    std::unique_ptr<World> world;
};

}  // namespace fl::testing
