#pragma once
// Every key the game keeps in the saved-settings store, with its type. Readers pass their own
// default (several keys are read with different defaults in different places, on purpose), so
// the descriptors carry only the spelling and the type. Spellings are exact: the store is
// case-sensitive and players' stores already hold these names.
//
//   int level = ReadSaved(keys::Level, 1);
//   WriteSaved(keys::Coins, coins + change);
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/saved_settings.h"

namespace fl {

template <SettingType Type>
struct SavedKey {
    std::string_view name;
    static constexpr SettingType type = Type;
};
using IntKey = SavedKey<SettingType::Int>;
// (Not FloatKey: that name is the animator's keyframe.)
using RealKey = SavedKey<SettingType::Float>;
using TextKey = SavedKey<SettingType::Text>;

// X(identifier, "spelling", descriptor type). One list, so the lookup by name and the typed
// descriptors can never disagree.
#define FL_SAVED_KEYS(X)                                 \
    /* progress and cash */                              \
    X(Level, "Level", IntKey)                            \
    X(Restart, "Restart", IntKey)                        \
    X(BonuslvlPlayed, "BonuslvlPlayed", IntKey)          \
    X(ShowReview, "ShowReview", IntKey)                  \
    X(Coins, "Coins", IntKey)                            \
    X(Coin, "Coin", IntKey)                              \
    X(FirstMagnet, "FirstMagnet", IntKey)                \
    /* boost prices */                                   \
    X(SpeedPrice, "SpeedPrice", IntKey)                  \
    X(ScorePrice, "ScorePrice", IntKey)                  \
    X(ShieldPrice, "ShieldPrice", IntKey)                \
    /* store and unlocking */                            \
    X(Shapes, "Shapes", TextKey)                         \
    X(Hands, "Hands", TextKey)                           \
    X(SelectedShape, "SelectedShape", IntKey)            \
    X(SelectedHand, "SelectedHand", IntKey)              \
    X(Shape, "Shape", IntKey)                            \
    X(Hand, "Hand", IntKey)                              \
    X(ShapePrice, "ShapePrice", IntKey)                  \
    X(UnlockIndex, "UnlockIndex", IntKey)                \
    X(UnlockHandIndex, "UnlockHandIndex", IntKey)        \
    X(UnlockingHand, "UnlockingHand", IntKey)            \
    X(Render, "Render", RealKey)                        \
    X(StoreTutorial, "StoreTutorial", IntKey)            \
    X(CanShowTutorial, "CanShowTutorial", IntKey)        \
    /* settings */                                       \
    X(Haptic, "Haptic", IntKey)                          \
    X(Sound, "Sound", IntKey)                            \
    X(Music, "Music", IntKey)                            \
    X(PlayerName, "PlayerName", TextKey)                 \
    X(RemoveAds, "RemoveAds", IntKey)                    \
    /* copies of remote configuration */                 \
    X(AdmobMemoryLimit, "AdmobMemoryLimit", IntKey)      \
    X(LevelPerAd, "LevelPerAd", IntKey)                  \
    X(ShowMaxAds, "ShowMaxAds", IntKey)                  \
    X(InGameAd, "InGameAd", IntKey)                      \
    X(Internet_Must, "Internet_Must", IntKey)            \
    X(Game_Setting, "Game_Setting", IntKey)              \
    X(Move_Camera, "Move_Camera", IntKey)                \
    X(Note_title, "Note_title", TextKey)                 \
    X(Note_desc, "Note_desc", TextKey)                   \
    X(Notification_Time, "Notification_Time", IntKey)    \
    X(Version_Number, "Version_Number", TextKey)         \
    /* daily reward */                                   \
    X(RewardDay, "RewardDay", IntKey)                    \
    X(LastReward, "LastReward", IntKey)                  \
    X(LastRewardTime, "LastRewardTime", TextKey)         \
    X(DebugTime, "DebugTime", IntKey)

namespace keys {
#define FL_DECLARE_SAVED_KEY(id, spelling, Kind) inline constexpr Kind id{spelling};
FL_SAVED_KEYS(FL_DECLARE_SAVED_KEY)
#undef FL_DECLARE_SAVED_KEY
}  // namespace keys

struct SavedKeyInfo {
    std::string_view name;
    SettingType type;
};

// Every key in table order.
std::span<const SavedKeyInfo> AllSavedKeys();
// The key spelled exactly `name`, or null.
const SavedKeyInfo* FindSavedKey(std::string_view name);
// "int", "float" or "text", for messages.
std::string_view SettingTypeName(SettingType type);

inline int32_t ReadSaved(IntKey k, int32_t def) { return SavedSettings::Current().GetInt(k.name, def); }
inline float ReadSaved(RealKey k, float def) { return SavedSettings::Current().GetFloat(k.name, def); }
inline std::string ReadSaved(TextKey k, std::string_view def) { return SavedSettings::Current().GetString(k.name, def); }
inline void WriteSaved(IntKey k, int32_t v) { SavedSettings::Current().SetInt(k.name, v); }
inline void WriteSaved(RealKey k, float v) { SavedSettings::Current().SetFloat(k.name, v); }
inline void WriteSaved(TextKey k, std::string_view v) { SavedSettings::Current().SetString(k.name, v); }
// An int the game counts from ("Level" >= 1, "BonuslvlPlayed" >= 0). A stored value below `min`
// (a hand-edited or foreign store) reads as `def`, with one error line naming the key; the store
// is left as it is.
int32_t ReadSavedAtLeast(IntKey k, int32_t def, int32_t min);
template <SettingType T>
bool HasSaved(SavedKey<T> k) { return SavedSettings::Current().HasKey(k.name); }
template <SettingType T>
void DeleteSaved(SavedKey<T> k) { SavedSettings::Current().DeleteKey(k.name); }

}  // namespace fl
