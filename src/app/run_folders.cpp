/*
 * Removes or reports a run's temporary data folder, and checks up front that an output path can be
 * written. Whether the folder is temporary and kept is fixed in the constructor, while its path
 * comes later through Adopt; until then both clean-up routes do nothing. A normal end goes through
 * the destructor, a kill through BeforeKill.
 */
#include "app/run_folders.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_options.h"
#include "platform/saved_settings.h"

namespace fl::app {

namespace fs = std::filesystem;

SimDataFolder::SimDataFolder(const AppOptions& options)
    : temporary_(options.dataDir.empty()), keep_(options.keepData) {}

SimDataFolder::~SimDataFolder() {
    if (!temporary_ || dir_.empty()) return;
    if (keep_) {
        std::fprintf(stderr, "frostaloo sim: the run's data is kept in %s\n", dir_.c_str());
        return;
    }
    // The store holds its database open (and would fold its journal back on close): close it
    // before its folder goes.
    SavedSettings::Install(nullptr);
    std::error_code ec;
    // With an error_code a failed removal is reported rather than thrown, which from a destructor
    // would end the process. A folder already gone is no error.
    fs::remove_all(dir_, ec);
    if (ec) std::fprintf(stderr, "frostaloo sim: cannot remove the run's data folder %s: %s\n", dir_.c_str(),
                         ec.message().c_str());
}

void SimDataFolder::BeforeKill() {
    if (!temporary_ || dir_.empty()) return;
    if (keep_) {
        std::fprintf(stderr, "frostaloo sim: the run's data is kept in %s\n", dir_.c_str());
        return;
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // An empty path makes the destructor return at once, should it still run.
    dir_.clear();
}

bool CheckDumpPath(const std::string& path, std::string& error, const char* option) {
    if (path.empty() || path == "-") return true;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = std::string(option) + " " + path + ": is a folder, not a file";
        return false;
    }
    fs::path folder = fs::path(path).parent_path();
    // A bare name such as "dump.json" has no parent path, so the current folder is checked
    // instead.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
        error = std::string(option) + " " + path + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = std::string(option) + " " + path + ": the folder " + folder.string() + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace fl::app
