// The level data file ("LevelJson/data"), read by the game's own parser; an accepted one goes in
// place of the shipped file and the level-generator preview builds one of its records, as
// `frostaloo sim` does with "generate".
#include <cstdint>
#include <string>

#include "platform/log.h"
#include "startup/save_data_progress.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    fl::fuzz::AssetsCopy();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fl::GameConstants parsed;
    std::string error;
    if (!fl::ParseLevelData(text, "fuzz-data.json", parsed, error)) {
        fl::fuzz::CheckErrorLine(error);
        return 0;
    }
    fl::fuzz::WriteFile(fl::fuzz::AssetsCopy() + "/LevelJson/data.json", text);
    fl::fuzz::SimRun run;
    run.seconds = 1.0;
    // Record numbers past the end are allowed: the generator then draws an earlier one.
    run.script = "{\"generate\": " + std::to_string(1 + fl::fuzz::Pick(data, size, 12)) + "}";
    fl::fuzz::RunSim(run);
    return 0;
}
