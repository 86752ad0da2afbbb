#pragma once
// A world with the simulated services installed, for the suites of the ad manager, the remote
// configuration, analytics and the simulated services themselves. Configure() installs the
// services with a settings object as a sim script gives it; the data folder (analytics files,
// crash reports) is a fresh temporary one per case. Stepping is the base fixture's, which already
// moves only the clock (and the service hand-over) while an ad card pauses the app.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/services.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_scheduler.h"
#include "support/game_test.h"
#include "support/temp_dir.h"

namespace fl::testing {

class SimWorldTest : public GameTest {
protected:
    // No service job may still be running while the world goes away.
    void TearDown() override { sim::Scheduler::Instance().CancelAll(); }

    // Installs the simulated services; fails the test on a settings error.
    void Configure(const nlohmann::json& services = {}, const nlohmann::json& ads = {}) {
        std::string error;
        ASSERT_TRUE(sim::ConfigureServices(services, ads, dataDir, error)) << error;
    }

    TempDir data{"frostaloo-services"};
    std::string dataDir = data.path;
};

}  // namespace fl::testing
