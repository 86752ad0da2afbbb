#pragma once
// The bonus-level offer on ui_BonusPlayUI: play a bonus level for a rewarded ad, or skip it.
// Either way the game manager prepares the next level in the running scene.
#include "platform/game_object.h"

namespace fl {

class Button;

class BonusLevel : public Behaviour {
public:
    Ref<Button> bonusButton;
    void WatchAd();
    void StartBonusLevel();
    void SkipBonusLevel();
};

}  // namespace fl
