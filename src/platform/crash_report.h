#pragma once
// The crash-report service: a switch. While it is on, a fatal signal (SIGSEGV, SIGABRT, SIGFPE,
// SIGILL, SIGBUS) writes "crash_report.txt" into the data folder (signal number and name, the
// game time of the last frame, the app version) before the process dies the way it would have.
// The handler uses async-signal-safe calls only (open, write, close, sigaction, raise): the
// text is put together from values prepared ahead of the crash.
#include <string>

namespace fl {

class CrashReport {
public:
    // Where reports go; call before switching on (the app passes its data folder). An empty
    // folder means no report file, the switch is still remembered.
    static void SetDataDir(const std::string& dataDir);
    static void SetCrashCollectionEnabled(bool on);
    static bool IsCrashCollectionEnabled();
    // The report file for the current data folder ("" without one).
    static std::string ReportPath();
};

}  // namespace fl
