/*
 * Stores the player's choice in the shared bonusLevel flag before asking the manager to load.
 */
#include "level_end/bonus_level.h"

#include "game_flow/game_manager.h"
#include "startup/game_constants.h"

namespace fl {

void BonusLevel::WatchAd() {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    // The callback keeps a Ref, so an ad finishing after this object is gone starts nothing.
    Ref<BonusLevel> self = this;
    gm->ShowRewardedAds([self] {
        if (BonusLevel* b = self.get()) b->StartBonusLevel();
    });
}

void BonusLevel::StartBonusLevel() {
    GameConstants::bonusLevel = true;
    if (GameManager* gm = GameManager::inst.get()) gm->LoadScene();
}

void BonusLevel::SkipBonusLevel() {
    GameConstants::bonusLevel = false;
    if (GameManager* gm = GameManager::inst.get()) gm->LoadScene();
}

}  // namespace fl
