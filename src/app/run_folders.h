#pragma once
// The folders a sim run touches besides its script: the data folder it makes for itself and the
// folder its dump goes to.
#include <string>

namespace fl::app {

struct AppOptions;

// The fresh temporary data folder of a sim run without --data-dir (or of play with a script's
// saved values and no --data-dir; play adopts only that one). It goes when the run ends
// (the store is closed first), unless --keep-data asks to keep it; then its path is printed so
// it can be found. A folder named by --data-dir is never removed.
class SimDataFolder {
public:
    explicit SimDataFolder(const AppOptions& options);
    ~SimDataFolder();
    SimDataFolder(const SimDataFolder&) = delete;
    SimDataFolder& operator=(const SimDataFolder&) = delete;

    // The folder the run settled on ("" when it keeps settings in memory).
    void Adopt(const std::string& dir) { dir_ = dir; }
    // The run is about to kill itself (--kill-at), so no destructor will run: the folder goes now,
    // with the store still open as a dying phone leaves it, or its path is printed when kept.
    void BeforeKill();

private:
    bool temporary_;
    bool keep_;
    std::string dir_;
};

// Checks before the run that a file the run writes at its end (the dump, a recording) can be
// written to `path` ("-" is stdout): its folder must exist and be writable, and the path must not
// be a folder. On failure sets one line in `error`, starting with `option` and the path.
bool CheckDumpPath(const std::string& path, std::string& error, const char* option = "--dump");

}  // namespace fl::app
