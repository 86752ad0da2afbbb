/*
 * Expands the saved-key list into one constant table, which lookups by name scan, and guards
 * integer reads against values that are too low.
 */
#include "startup/saved_keys.h"

#include <array>

#include "platform/log.h"

namespace fl {
namespace {
#define FL_SAVED_KEY_INFO(id, spelling, Kind) SavedKeyInfo{spelling, Kind::type},
constexpr std::array kAllKeys{FL_SAVED_KEYS(FL_SAVED_KEY_INFO)};
#undef FL_SAVED_KEY_INFO
}  // namespace

std::span<const SavedKeyInfo> AllSavedKeys() { return kAllKeys; }

const SavedKeyInfo* FindSavedKey(std::string_view name) {
    for (const SavedKeyInfo& k : kAllKeys)
        if (k.name == name) return &k;
    return nullptr;
}

int32_t ReadSavedAtLeast(IntKey k, int32_t def, int32_t min) {
    const int32_t v = ReadSaved(k, def);
    if (v >= min) return v;
    // The default is returned, not the minimum: a stored -3 with default 1 and minimum 0 reads as
    // 1.
    Log::Errorf("Saved settings: \"{}\" holds {}, below its least sane value {}; reading it as {}", k.name, v, min,
                def);
    return def;
}

std::string_view SettingTypeName(SettingType type) {
    switch (type) {
        case SettingType::Int: return "int";
        case SettingType::Float: return "float";
        case SettingType::Text: return "text";
    }
    // Reached only by a value outside the three cases.
    return "?";
}

}  // namespace fl
