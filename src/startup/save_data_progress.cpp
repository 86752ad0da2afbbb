#include "startup/save_data_progress.h"

#include <memory>

#include "platform/log.h"
#include "platform/resources.h"

namespace fl {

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
