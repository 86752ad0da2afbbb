// The remote values file the simulated remote-configuration service serves. Accepted values are
// fetched, activated and written into the saved settings by a boot of three simulated seconds,
// and the gameplay scene then starts on them.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/services.h"
#include "platform/sim/sim_config.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fl::fuzz::Scratch() + "/remote.json";
    fl::fuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const nlohmann::json services = {{"remote_file", path}};
    std::string error;
    const bool accepted = fl::sim::ConfigureServices(services, nullptr, "", error);
    fl::Services::Reset();
    if (!accepted) {
        fl::fuzz::CheckErrorLine(error);
        return 0;
    }
    fl::fuzz::SimRun run;
    run.seconds = 3.0;
    run.script = nlohmann::json{{"services", services}}.dump();
    fl::fuzz::RunSim(run);
    return 0;
}
