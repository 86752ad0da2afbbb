// A sim script, read by `frostaloo sim`'s own reader; an accepted one runs the whole game for
// two and a half simulated seconds (boot, hand-over, the first gameplay frames) and writes the
// dump. One script in four runs six seconds with the autoplay bot as well, pressing through
// whatever the script's saved values and services bring up.
#include <cstdint>
#include <string>

#include "app/sim_script.h"
#include "platform/log.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fl::app::SimScript script;
    std::string error;
    if (!fl::app::ParseSimScript(text, "fuzz-script.json", script, error)) {
        fl::fuzz::CheckErrorLine(error);
        return 0;
    }
    fl::fuzz::SimRun run;
    run.script = text;
    run.autoplay = fl::fuzz::Pick(data, size, 4) == 0;
    if (run.autoplay) run.seconds = 6;  // past the boot, into the bot's first drags
    fl::fuzz::RunSim(run);
    return 0;
}
