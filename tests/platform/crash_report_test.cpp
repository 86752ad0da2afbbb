/*
 * Raises a fatal signal in a child process, once with crash collection on and once with it off,
 * and then looks in the data folder from the parent to see whether a report was written and what
 * it says.
 */
#include "platform/crash_report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/device.h"

using namespace fl;

TEST(CrashReportTest, AFatalSignalWritesAReportOnlyWhileSwitchedOn) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool on : {true, false}) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("frostaloo-crash-" + std::to_string(::getpid()) + (on ? "-on" : "-off"));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The child must still die of the signal after the report is written. The off case
        // switches collection on first, so it proves that switching off undoes an earlier
        // switching on.
        EXPECT_EXIT(
            {
                CrashReport::SetDataDir(dir.string());
                CrashReport::SetCrashCollectionEnabled(true);
                if (!on) CrashReport::SetCrashCollectionEnabled(false);
                std::raise(SIGABRT);
            },
            ::testing::KilledBySignal(SIGABRT), "");
        std::ifstream in(dir / "crash_report.txt");
        EXPECT_EQ(static_cast<bool>(in), on);
        if (on) {
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(text.find("signal: 6 SIGABRT"), std::string::npos) << text;
            EXPECT_NE(text.find("version: " + Application::version()), std::string::npos) << text;
        }
        std::filesystem::remove_all(dir);
    }
}
