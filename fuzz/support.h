#pragma once
// What the fuzz targets share: a private scratch folder (in /dev/shm when there is one, so the
// store's synchronous writes cost nothing), files written into it, and the real `frostaloo sim`
// run in-process on what a target accepted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fl::fuzz {

// The target's scratch folder, made on first use and removed at exit.
const std::string& Scratch();
// A copy of the shipped assets inside the scratch folder (made once), for targets that replace
// one of its files; the resource root points at it from then on.
const std::string& AssetsCopy();

void WriteFile(const std::string& path, std::string_view bytes);
// Empties a folder inside the scratch folder, making it when missing; returns its path.
std::string FreshFolder(std::string_view name);

struct SimRun {
    double seconds = 2.5;
    std::string script;     // script text ("" for none)
    std::string levelsDir;  // "" for the shipped levels
    std::string dataDir;    // "" for a fresh folder of this run
    bool dump = true;       // write the dump (to /dev/null): every section is built and written
    bool autoplay = false;  // the bot plays (sim --autoplay) for the run's seconds
    std::string replayPath;  // a recording to replay instead of a script (sim --replay)
};
// Runs the sim as the command does, from a clean slate of the game's class-level state.
int RunSim(const SimRun& run);

// A small stable number drawn from the input, for choices the input should make itself.
uint32_t Pick(const uint8_t* data, size_t size, uint32_t range);

}  // namespace fl::fuzz

namespace fl::fuzz {

// The one-line rule of every refusal: a line that is not empty, holds no control character and
// no byte that is not UTF-8, and stays short enough to read. Traps (a finding) otherwise.
void CheckErrorLine(std::string_view line);

}  // namespace fl::fuzz
