// A sim script, read by `frostaloo sim`'s own reader; an accepted one runs the whole game for
// two and a half simulated seconds (boot, hand-over, the first gameplay frames) and writes the dump.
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
    fl::fuzz::RunSim(run);
    return 0;
}
