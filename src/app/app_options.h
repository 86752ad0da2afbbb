#pragma once
// Options shared by `frostaloo play` and `frostaloo sim`; main() parses them, each mode runs them.
#include <cstdint>
#include <string>
#include <vector>

namespace fl::app {

struct AppOptions {
    std::string dataDir;        // empty: play uses the XDG data home, sim a fresh temporary folder
    std::string levelsDir;      // empty: assets/levels/
    std::string scriptPath;     // sim script (play accepts one too)
    std::string dumpPath;  // the end-of-run dump; "-" for stdout
    std::string recordPath;  // play: write a recording of the session here
    std::string replayPath;  // sim: run this recording instead of a script
    std::string screenshotPath; // play: write a PNG and exit
    double screenshotAt = 3.0;  // play: game seconds before the screenshot
    bool checkLayout = false;   // play: with the screenshot, the screen UI must pass the layout check
    double seconds = 10.0;      // sim: how long to run, on the sim's clock
    bool secondsGiven = false;  // sim: --seconds was on the command line
    bool autoplay = false;      // sim: the bot plays (src/app/autoplay.h)
    int levelsToPlay = 1;       // sim --autoplay: levels to win before the run ends
    bool soak = false;  // sim --autoplay: vary the play and report what the engine holds (src/app/soak.h)
    int soakReport = 500;  // sim --soak: levels won between reports
    double soakRssLimit = 10.0;  // sim --soak: percent resident memory may grow after the first report
    double killAt = -1.0;       // sim: SIGKILL itself when the clock reaches this (crash tests); < 0 never
    uint64_t seed = 1;
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool keepData = false;      // sim: keep the temporary data folder after the run
};

// `frostaloo lint`: the level checker.
struct LintOptions {
    std::vector<std::string> paths;  // level files or folders; empty: the shipped set
    bool json = false;  // one JSON document: findings and per-level metrics
    std::string mapOut;  // a PNG for one level, else a folder of them
    std::string pathFile;  // head positions drawn on the map
};

// Each returns the process exit code.
int RunPlay(const AppOptions& options);
int RunSim(const AppOptions& options);
int RunLint(const LintOptions& options);

}  // namespace fl::app
