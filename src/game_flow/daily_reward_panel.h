#pragma once
// On the daily-reward panel itself: each time the panel is shown, the panel logic (which lives
// on the always-shown holder) opens the box or shows the countdown.
#include "platform/game_object.h"

namespace fl {

class DailyRewardsInterface;

class DailyRewardPanel : public Behaviour {
public:
    Ref<DailyRewardsInterface> RewardInterface;
    void OnEnable() override;
};

}  // namespace fl
