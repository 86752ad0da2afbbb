#include "startup/game_constants.h"

#include "startup/saved_keys.h"

namespace fl {
namespace {
std::unique_ptr<GameConstants>& Stored() {
    static std::unique_ptr<GameConstants> instance;
    return instance;
}
}  // namespace

GameConstants& GameConstants::Instance() {
    auto& s = Stored();
    if (!s) s = std::make_unique<GameConstants>();
    return *s;
}

void GameConstants::SetInstance(std::unique_ptr<GameConstants> instance) { Stored() = std::move(instance); }

void GameConstants::InitializeConstants() {
    // Order matters only in that each saved key is read at this moment, not cached earlier:
    // the remote configuration may have rewritten them while the boot bar filled.
    AdsCounter = 1;
    LevelPerAd = ReadSaved(keys::LevelPerAd, 1);
    shieldTime = 10.0f;
    scoreToAdd = 0;
    bonusLevel = false;
    revive = false;
    magnetAd = false;
    magnetRecieved = false;
    shieldRecieved = false;
    canShowAd = true;
    isMaxInitialized = false;
    isRewardedAdReady = false;
    isInterstitialAdReady = false;
    memorySize = ReadSaved(keys::AdmobMemoryLimit, 1024);
    AdsRemoved = ReadSaved(keys::RemoveAds, 0) != 0;
}

void GameConstants::ResetCounters() {
    _onion = _lettuce = _tomato = _beacon = _cheese = _chilli = _poop = _cucumber = _pattieCooked = 0;
    candy1 = candy2 = candy3 = candy4 = candy5 = 0;
    _distributecounter = 0;
}

void GameConstants::RestoreInitialValues() {
#define FL_RESTORE_GAME_CONSTANT(Type, name, initial) name = initial;
    FL_GAME_CONSTANTS_FIELDS(FL_RESTORE_GAME_CONSTANT)
#undef FL_RESTORE_GAME_CONSTANT
    Stored().reset();
}

}  // namespace fl
