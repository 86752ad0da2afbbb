// A recording (`frostaloo sim --replay`), read by the game's own reader twice: as it came, and
// made to match this build (its version, the shipped levels and their hash, turns up to three
// seconds in all), so the reader's checks past the version and the level set get reached too.
// An accepted recording is replayed as the command replays it, dump written.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/replay.h"
#include "platform/device.h"
#include "platform/json_input.h"
#include "platform/log.h"
#include "support.h"

namespace {

using json = nlohmann::json;

// Turns past this much time are cut, so one input stays a short run.
constexpr double kMaxReplaySeconds = 3.0;

std::string MadeToMatch(json j) {
    j["version"] = fl::Application::version();
    j["levels"] = "";
    j["levels_hash"] = fl::app::LevelSetHash("");
    if (auto turns = j.find("turns"); turns != j.end() && turns->is_array()) {
        double total = 0;
        size_t keep = 0;
        for (; keep < turns->size(); ++keep) {
            const json& t = (*turns)[keep];
            const json* dt = t.is_object() && t.contains("dt") ? &t["dt"] : nullptr;
            if (dt && dt->is_number()) total += dt->get<double>();
            if (total > kMaxReplaySeconds) break;
        }
        turns->erase(turns->begin() + static_cast<std::ptrdiff_t>(keep), turns->end());
    }
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fl::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = fl::fuzz::Scratch() + "/recording.json";
    fl::app::Recording recording;
    std::string error;
    fl::fuzz::WriteFile(path, text);
    if (!fl::app::LoadRecording(path, recording, error)) fl::fuzz::CheckErrorLine(error);

    json j;
    if (!fl::ParseJson(text, "fuzz-recording.json", j, error) || !j.is_object()) return 0;
    fl::fuzz::WriteFile(path, MadeToMatch(std::move(j)));
    if (!fl::app::LoadRecording(path, recording, error)) {
        fl::fuzz::CheckErrorLine(error);
        return 0;
    }
    fl::fuzz::SimRun run;
    run.replayPath = path;
    fl::fuzz::RunSim(run);
    return 0;
}
