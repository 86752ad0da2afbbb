// The service settings play reads (assets/config/services.json: how the simulated services
// behave) and the ad settings (assets/config/ads.json: the SDK key and ad units). The first byte
// picks which one the rest is; accepted settings drive a boot of three simulated seconds.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/json_input.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/sim/sim_config.h"
#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool adUnits = data[0] & 1;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = fl::fuzz::Scratch() + (adUnits ? "/ads.json" : "/services.json");
    fl::fuzz::WriteFile(path, rest);
    std::string error;
    nlohmann::json script;
    if (adUnits) {
        fl::AdConfig config;
        if (!fl::LoadAdConfig(path, config, error)) {
            fl::fuzz::CheckErrorLine(error);
            return 0;
        }
        script = {{"ads", {{"config_file", path}}}};
    } else {
        const bool accepted = fl::sim::ConfigureServicesFromFile(path, "", error);
        fl::Services::Reset();
        if (!accepted) {
            fl::fuzz::CheckErrorLine(error);
            return 0;
        }
        // The same settings as a script hands them over, since a sim run takes its services there.
        nlohmann::json file;
        if (!fl::ReadJsonFile(path, file, error)) __builtin_trap();  // it was just read once
        script = nlohmann::json::object();
        for (const char* part : {"services", "ads"})
            if (file.contains(part)) script[part] = file[part];
    }
    fl::fuzz::SimRun run;
    run.seconds = 3.0;
    run.script = script.dump();
    fl::fuzz::RunSim(run);
    return 0;
}
