#pragma once
// The daily reward's calendar: which day's prize is due and when. It lives on the always-shown
// "DailyReward" holder, so it keeps counting while the panel is closed, and reads the device
// clock only when it starts and when the app comes back from a pause, as a phone app does;
// in between its own `now` moves on by each physics step.
//
//   calendar.rewards = {{"Coins", 100}, ...};   // day d pays entry d - 1
//   calendar.ClaimPrize(day, group);            // the caller's keys (coins, day counter) ride along
#include <functional>
#include <string>
#include <vector>

#include "platform/device_clock.h"
#include "platform/game_object.h"
#include "platform/saved_settings.h"

namespace fl {

class DailyRewardsInterface;

// One prize.
struct Reward {
    std::string unit;    // a name for the prize
    int reward = 0;      // coins
    std::string sprite;  // picture
};

class DailyRewards : public Behaviour {
public:
    // The prize of day d is entry d - 1. The panel's day counter reaches 8, so at least 8.
    std::vector<Reward> rewards;

    DateTime lastRewardTime;
    int availableReward = 0;  // the day whose prize is due, 0 = none
    int lastReward = 0;       // the day last claimed
    bool keepOpen = true;
    std::vector<std::function<void(int day)>> onClaimPrize;
    TimeSpan debugTime;  // added to the clock; the get-now ad adds a day
    DateTime now;

    void Start() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override;

    // Works out `availableReward` (and `lastReward`) from the saved claim and the clock.
    void CheckRewards();
    // Records the claim of `day` together with what `group` already holds (the caller puts the
    // coins it pays and the panel's day counter there), as one grouped write: a claim is paid
    // and recorded, or neither. False when the store refused it; then nothing changed.
    bool ClaimPrize(int day, SettingsGroup group = {});
    // Entry day - 1; an empty prize for a day outside the list.
    Reward GetReward(int day) const;
    void Reset();
    // Time left until the next prize (negative once it is due).
    TimeSpan GetTimeDifference() const;

private:
    // The saved counters with their repairs (one error line per key and calendar).
    int SavedLastReward();
    TimeSpan SavedDebugTime();
    bool reportedLastReward_ = false;
    bool reportedDebugTime_ = false;
    bool reportedTime_ = false;
    std::string reportedTimeText_;
};

}  // namespace fl
