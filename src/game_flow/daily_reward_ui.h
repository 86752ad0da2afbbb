#pragma once
// One day tile of the daily-reward panel: which day it stands for and what that day pays.
#include "game_flow/daily_rewards.h"
#include "platform/game_object.h"

namespace fl {

class Text;

class DailyRewardUI : public Behaviour {
public:
    enum class DailyRewardState { UNCLAIMED_AVAILABLE, UNCLAIMED_UNAVAILABLE, CLAIMED };

    bool showRewardName = true;
    Ref<Text> textReward;
    int day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    // The label: the amount in the cash format, then a blank and the unit when showRewardName;
    // the unit alone for a prize of no coins.
    void Refresh();
};

}  // namespace fl
