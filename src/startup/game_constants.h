#pragma once
// The process-wide flags and counters every scene shares, plus the one instance that holds the
// level records. The flags are class-level on purpose: they must outlive scene loads and exist
// before any scene's first frame. Everything here is touched from the main thread only.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "startup/levels.h"

namespace fl {

// A handle to an object needs only its declaration here; this header is read by a third of the
// tree, and most of those units never touch a scene object.
class GameObject;

// X(type, name, initial value). The one list of the class-level values, so restoring them in
// tests and listing them in the sim dump cannot miss one.
#define FL_GAME_CONSTANTS_FIELDS(X)        \
    X(bool, IsPlayerMoving, false)         \
    X(bool, LevelStarted, false)           \
    X(int, centerOffset, 3)                \
    X(int, AdsCounter, 1)                  \
    X(int, LevelPerAd, 1)                  \
    X(bool, bonusLevel, false)             \
    X(bool, revive, false)                 \
    X(bool, canShowAd, false)              \
    X(bool, isMaxInitialized, false)       \
    X(bool, isRewardedAdReady, false)      \
    X(bool, isInterstitialAdReady, false)  \
    X(bool, AdsRemoved, false)             \
    X(int, memorySize, 1024)               \
    X(Ref<GameObject>, AdsManager, nullptr) \
    X(bool, magnetAd, false)               \
    X(bool, magnetRecieved, false)         \
    X(bool, shieldRecieved, false)         \
    X(float, shieldTime, 10.0f)            \
    X(int, scoreToAdd, 0)                  \
    X(int, _onion, 0)                      \
    X(int, _lettuce, 0)                    \
    X(int, _tomato, 0)                     \
    X(int, _beacon, 0)                     \
    X(int, _cheese, 0)                     \
    X(int, _chilli, 0)                     \
    X(int, _poop, 0)                       \
    X(int, _cucumber, 0)                   \
    X(int, _pattieCooked, 0)               \
    X(int, candy1, 0)                      \
    X(int, candy2, 0)                      \
    X(int, candy3, 0)                      \
    X(int, candy4, 0)                      \
    X(int, candy5, 0)                      \
    X(int, _distributecounter, 0)          \
    X(bool, Haptic, false)                 \
    X(bool, Sound, false)                  \
    X(bool, Music, false)

class GameConstants {
public:
#define FL_DECLARE_GAME_CONSTANT(Type, name, initial) static inline Type name = initial;
    FL_GAME_CONSTANTS_FIELDS(FL_DECLARE_GAME_CONSTANT)
#undef FL_DECLARE_GAME_CONSTANT

    // The level records read from the level data file ("level" in the file).
    std::vector<Levels> level;

    // The stored instance; the first read creates one with an empty level list. A write
    // replaces it, so never keep the reference across SetInstance.
    static GameConstants& Instance();
    static void SetInstance(std::unique_ptr<GameConstants> instance);

    // Fresh values for the ad pacing, rewarded-ad and boost state, run at the hand-over from the
    // boot scene to the gameplay scene. Reads saved "LevelPerAd", "AdmobMemoryLimit", "RemoveAds".
    static void InitializeConstants();
    // Zeroes the fourteen topping counters and _distributecounter (after the face ending).
    static void ResetCounters();

    // Puts every class-level value back to its first-use value and drops the instance. Tests
    // use it; the game never does (its values live for the whole process).
    static void RestoreInitialValues();

    // Calls fn(name, value) for every class-level value, in declaration order.
    template <class F>
    static void ForEachField(F&& fn) {
#define FL_VISIT_GAME_CONSTANT(Type, name, initial) fn(std::string_view(#name), name);
        FL_GAME_CONSTANTS_FIELDS(FL_VISIT_GAME_CONSTANT)
#undef FL_VISIT_GAME_CONSTANT
    }
};

}  // namespace fl
