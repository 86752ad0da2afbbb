/*
 * Picks the folder for saved data, creates it, and names the settings database inside it. An
 * explicit option wins, then a sim run's fresh temporary folder, then XDG_DATA_HOME, then the home
 * folder. Once a source is chosen, its failure gives an empty string instead of trying the next,
 * and SettingsPathIn passes that emptiness on.
 */
#include "platform/data_dir.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/log.h"

namespace fl {
namespace {

namespace fs = std::filesystem;

// The size check keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Creates `dir` (and its parents) unless it is already a folder; "" after one logged error.
std::string EnsureFolder(const std::string& dir, const char* what) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder check decides success; ec only words the log message.
    if (fs::is_directory(dir)) return WithoutTrailingSlash(dir);
    Log::Errorf("Data folder '{}' ({}) cannot be used: {}; this run keeps settings in memory only", dir,
                what, ec ? ec.message() : std::string("it exists and is not a folder"));
    return {};
}

std::string HomeDir() {
    // An unset or empty HOME falls back to the user's password database entry.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buf(16384);
    struct passwd pw, *found = nullptr;
    // pw_dir points into buf, so the returned string must copy it before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

std::string ResolveDataDir(const std::optional<std::string>& option, bool sim) {
    if (option) {
        if (option->empty()) {
            Log::Error("Data folder option is empty; this run keeps settings in memory only");
            return {};
        }
        return EnsureFolder(*option, "from the data folder option");
    }
    if (sim) {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char templ[] = "/tmp/frostaloo-sim-XXXXXX";
        if (!mkdtemp(templ)) {
            Log::Errorf("Data folder '{}' for this sim run cannot be created: {}; settings stay in memory",
                        templ, std::strerror(errno));
            return {};
        }
        return templ;
    }
    // XDG wants relative values ignored: they would depend on the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return EnsureFolder(std::string(xdg) + "/frostaloo", "from XDG_DATA_HOME");
    std::string home = HomeDir();
    if (home.empty()) {
        Log::Error("Data folder '~/.local/share/frostaloo' cannot be found: no home folder is known; "
                   "this run keeps settings in memory only");
        return {};
    }
    return EnsureFolder(WithoutTrailingSlash(home) + "/.local/share/frostaloo", "under the home folder");
}

std::string SettingsPathIn(const std::string& dataDir) {
    if (dataDir.empty()) return {};
    return WithoutTrailingSlash(dataDir) + "/settings.sqlite";
}

}  // namespace fl
