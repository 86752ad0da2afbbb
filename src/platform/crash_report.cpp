#include "platform/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/device.h"
#include "platform/time.h"

namespace fl {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr const char* kSignalNames[] = {"SIGSEGV", "SIGABRT", "SIGFPE", "SIGILL", "SIGBUS"};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handler needs is prepared here ahead of time: no allocation once it runs.
char g_path[4096] = {0};
char g_version[64] = {0};
std::string g_dataDir;
// A fatal signal may land on any thread (the service thread too), so the switch is a lock-free
// atomic rather than a sig_atomic_t, which only covers a handler on the thread that set it.
std::atomic<bool> g_enabled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the switch");
struct sigaction g_previous[kSignalCount];
bool g_installed = false;

void Put(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

// Decimal text of a non-negative integer without printf (not async-signal-safe).
void PutUnsigned(int fd, unsigned long long v) {
    char buf[24];
    int i = sizeof(buf) - 1;
    buf[i] = '\0';
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 0);
    Put(fd, buf + i);
}

void OnFatalSignal(int sig) {
    if (g_enabled.load() && g_path[0] != '\0') {
        int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            const char* name = "unknown";
            for (int i = 0; i < kSignalCount; ++i)
                if (kSignals[i] == sig) name = kSignalNames[i];
            Put(fd, "frostaloo crash report\nsignal: ");
            PutUnsigned(fd, static_cast<unsigned long long>(sig));
            Put(fd, " ");
            Put(fd, name);
            Put(fd, "\nversion: ");
            Put(fd, g_version);
            Put(fd, "\ngame time: ");
            double t = Time::timeAsDouble();
            if (!(t >= 0)) t = 0;  // also catches NaN
            auto whole = static_cast<unsigned long long>(t);
            PutUnsigned(fd, whole);
            Put(fd, ".");
            auto millis = static_cast<unsigned long long>((t - static_cast<double>(whole)) * 1000.0);
            if (millis < 100) Put(fd, "0");
            if (millis < 10) Put(fd, "0");
            PutUnsigned(fd, millis);
            Put(fd, " s\n");
            ::close(fd);
        }
    }
    // SA_RESETHAND put the default action back; dying by the same signal keeps exit codes and
    // core dumps what they would have been.
    ::raise(sig);
}

void Install() {
    if (g_installed) return;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_installed = true;
}

void Uninstall() {
    if (!g_installed) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

}  // namespace

void CrashReport::SetDataDir(const std::string& dataDir) {
    g_dataDir = dataDir;
    std::string path = ReportPath();
    if (path.size() >= sizeof(g_path)) path.clear();  // too long to keep: no file rather than a wrong one
    std::memcpy(g_path, path.c_str(), path.size() + 1);
    std::string v = Application::version();
    if (v.size() >= sizeof(g_version)) v.resize(sizeof(g_version) - 1);
    std::memcpy(g_version, v.c_str(), v.size() + 1);
}

void CrashReport::SetCrashCollectionEnabled(bool on) {
    if (g_version[0] == '\0') SetDataDir(g_dataDir);
    g_enabled.store(on);
    if (on)
        Install();
    else
        Uninstall();
}

bool CrashReport::IsCrashCollectionEnabled() { return g_enabled.load(); }

std::string CrashReport::ReportPath() { return g_dataDir.empty() ? std::string() : g_dataDir + "/crash_report.txt"; }

}  // namespace fl
