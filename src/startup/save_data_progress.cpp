#include "startup/save_data_progress.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/log.h"
#include "platform/resources.h"

namespace fl {
namespace {

bool IsWholeInt(const nlohmann::json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
    if (v.is_number_integer()) {
        int64_t i = v.get<int64_t>();
        return i >= INT32_MIN && i <= INT32_MAX;
    }
    return false;
}

// The mapper would quietly turn 2.5 into 2, true into 1 and 3000000000 into a wrapped value; an
// index in a level record that is not a whole number is a mistake in the file and must be named,
// not built as a different track.
void CheckWholeNumbers(const nlohmann::json& entry) {
    static constexpr const char* kFields[] = {"_levelNo", "_floor",    "_machine", "_machinePoints", "_obstacle",
                                              "_obstaclePoints", "_bodyPos", "_gate",    "_gatePoints"};
    for (const char* key : kFields) {
        auto it = entry.find(key);
        if (it == entry.end()) continue;
        if (it->is_array()) {
            for (size_t i = 0; i < it->size(); ++i)
                if (((*it)[i].is_number() || (*it)[i].is_boolean()) && !IsWholeInt((*it)[i]))
                    throw JsonFieldError(std::string(key) + "[" + std::to_string(i) + "]: " + (*it)[i].dump() +
                                         " is not a whole number");
        } else if ((it->is_number() || it->is_boolean()) && !IsWholeInt(*it)) {
            throw JsonFieldError(std::string(key) + ": " + it->dump() + " is not a whole number");
        }
        // Anything else (text, objects, a number where a list belongs) the mapper names itself.
    }
}

}  // namespace

void from_json(const nlohmann::json& j, GameConstants& out) {
    if (!j.is_object()) throw JsonFieldError("(the file) is not a JSON object");
    auto it = j.find("level");
    if (it == j.end()) return;  // no records: an empty list, as a fresh GameConstants has
    if (!it->is_array()) throw JsonFieldError("level: is not an array");
    std::vector<Levels> records;
    records.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& entry = (*it)[i];
        std::string where = "level[" + std::to_string(i) + "]";
        if (!entry.is_object()) throw JsonFieldError(where + ": is not an object");
        Levels record;
        try {
            CheckWholeNumbers(entry);
            from_json(entry, record);
        } catch (const JsonFieldError& e) {
            throw JsonFieldError(where + "." + e.what());
        }
        records.push_back(std::move(record));
    }
    out.level = std::move(records);
}

bool ParseLevelData(const std::string& text, std::string_view fileName, GameConstants& out, std::string& error) {
    GameConstants parsed;
    if (!FromJson(text, fileName, parsed, error)) {
        out.level.clear();
        return false;
    }
    out.level = std::move(parsed.level);
    return true;
}

void SaveDataProgress::LoadData() {
    if (!isFirstTime) return;
    dataPath = persistentDataFolder + "/data.json";
    Log::Info("Data Loaded." + dataPath);

    auto loaded = std::make_unique<GameConstants>();
    std::string error;
    std::string fileName = Resources::PathOf("LevelJson/data");
    std::optional<std::string> text = Resources::LoadText("LevelJson/data", &error);
    if (!text || !ParseLevelData(*text, fileName, *loaded, error)) {
        // A read that failed stores nothing and does not count as the one read: the stored list
        // stays as it was, and the next call tries the file again.
        Log::Error("Level data: " + error);
        return;
    }
    GameConstants::SetInstance(std::move(loaded));
    Log::Info("File Loaded.");
    isFirstTime = false;
}

}  // namespace fl
