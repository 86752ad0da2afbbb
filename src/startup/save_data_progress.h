#pragma once
// Reads the level data file ("LevelJson/data") into GameConstants::Instance().level, once per
// process.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "startup/game_constants.h"

namespace fl {

class SaveDataProgress {
public:
    // The app's persistent data folder followed by "/data.json"; only written to the log.
    static inline std::string dataPath;
    // The level data file has not been read yet.
    static inline bool isFirstTime = true;
    // Set by the app before the first scene (the folder of the saved settings).
    static inline std::string persistentDataFolder;

    // Reads the file on the first call and does nothing once a read has succeeded. A file that
    // is missing or cannot be read logs one error naming the file and the entry, replaces
    // nothing (the stored list stays as it was, empty unless someone stored one) and leaves
    // isFirstTime true, so a later call reads the file again.
    static void LoadData();

    // Tests: back to "never read".
    static void ResetForTests() {
        isFirstTime = true;
        dataPath.clear();
    }
};

// Parses level data text. On failure returns false, leaves `out.level` empty and writes one line
// naming `fileName` and the offending entry ("level[3]._floor: ...") to `error`.
bool ParseLevelData(const std::string& text, std::string_view fileName, GameConstants& out, std::string& error);

// The JSON mapper's view of the file: the only key read is "level".
void from_json(const nlohmann::json& j, GameConstants& out);

}  // namespace fl
