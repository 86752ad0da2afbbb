#include "startup/saved_keys.h"

#include <array>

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

std::string_view SettingTypeName(SettingType type) {
    switch (type) {
        case SettingType::Int: return "int";
        case SettingType::Float: return "float";
        case SettingType::Text: return "text";
    }
    return "?";
}

}  // namespace fl
