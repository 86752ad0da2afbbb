#include "game_flow/daily_rewards.h"

#include "game_flow/daily_rewards_interface.h"
#include "platform/log.h"
#include "platform/text_escape.h"
#include "platform/time.h"
#include "services/analytics_events.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

// A claim recorded more than this behind the device clock means the calendar's own clock fell
// behind (the phone slept, its owner moved the date): the streak starts again.
constexpr TimeSpan kMaxLag{2 * TimeSpan::kTicksPerHour};

}  // namespace

void DailyRewards::Start() {
    now = DeviceClock::Now();
    debugTime = SavedDebugTime();
    CheckRewards();
    if (DailyRewardsInterface* ui = gameObject().GetComponent<DailyRewardsInterface>()) ui->OnCalendarStarted();
}

// The step's own length, not the frame's: a long frame runs several steps, and each moves the
// calendar by its 0.02 s once.
void DailyRewards::FixedUpdate() { now = now + TimeSpan::FromSeconds(Time::fixedDeltaTime()); }

void DailyRewards::OnApplicationPause(bool paused) {
    if (!paused) now = DeviceClock::Now();
    CheckRewards();
}

int DailyRewards::SavedLastReward() {
    const int v = ReadSaved(keys::LastReward, 0);
    const int most = static_cast<int>(rewards.size());
    if (v >= 0 && v <= most) return v;
    if (!reportedLastReward_)
        Log::Errorf("saved \"LastReward\" is {}, outside 0 to {}: the daily reward counts it as 0", v, most);
    reportedLastReward_ = true;
    return 0;
}

TimeSpan DailyRewards::SavedDebugTime() {
    const int hours = ReadSaved(keys::DebugTime, 0);
    if (hours >= 0) return TimeSpan::FromHours(hours);
    if (!reportedDebugTime_)
        Log::Errorf("saved \"DebugTime\" is {}, below 0: the daily reward counts it as 0", hours);
    reportedDebugTime_ = true;
    return TimeSpan{};
}

void DailyRewards::CheckRewards() {
    lastReward = SavedLastReward();
    const std::string text = ReadSaved(keys::LastRewardTime, "");
    if (text.empty()) {
        availableReward = 1;
        lastRewardTime = DateTime::MinValue();
        return;
    }
    std::optional<DateTime> parsed = ParseIso8601(text);
    if (!parsed) {
        // A claim time nobody can read is no claim: the streak starts from the first prize.
        if (!reportedTime_ || reportedTimeText_ != text)
            Log::Errorf("saved \"LastRewardTime\" {} is not a time: the daily reward counts it as never claimed",
                        QuoteText(text));
        reportedTime_ = true;
        reportedTimeText_ = text;
        availableReward = 1;
        lastReward = 0;
        lastRewardTime = DateTime::MinValue();
        return;
    }
    lastRewardTime = *parsed;
    const DateTime clock = now + debugTime;
    if (lastRewardTime > clock) {
        // A claim in the future would hold the next prize back for as long as it lies ahead;
        // taken as now, the next one is at most a day away and the streak stays.
        Log::Errorf("saved \"LastRewardTime\" {} is later than the clock ({}): the daily reward takes it as now",
                    text, FormatIso8601(clock));
        lastRewardTime = clock;
        WriteSaved(keys::LastRewardTime, FormatIso8601(clock));
    }
    const int64_t days = (clock - lastRewardTime).Days();
    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        availableReward = lastReward + 1;
        if (lastReward == static_cast<int>(rewards.size())) {
            availableReward = 1;
            lastReward = 0;
        }
    } else {
        availableReward = 1;
        lastReward = 0;
    }
}

bool DailyRewards::ClaimPrize(int day, SettingsGroup group) {
    const DateTime claimed = now + debugTime;
    group.SetInt(keys::LastReward.name, day)
        .SetString(keys::LastRewardTime.name, FormatIso8601(claimed))
        .SetInt(keys::DebugTime.name, static_cast<int32_t>(debugTime.WholeHours()));
    const DateTime device = DeviceClock::Now() + debugTime;
    const bool lagged = device - claimed > kMaxLag;
    if (lagged) {
        // Reset, except that the claim just paid is recorded at the device clock: deleting it
        // would make the prize due again at once.
        group.SetInt(keys::RewardDay.name, 0)
            .DeleteKey(keys::LastReward.name)
            .DeleteKey(keys::DebugTime.name)
            .SetString(keys::LastRewardTime.name, FormatIso8601(DeviceClock::Now()));
    }
    if (!SavedSettings::Current().Write(group)) return false;
    AnalyticsEvents::DailyPrize();
    for (const auto& fn : onClaimPrize)
        if (fn) fn(day);
    if (lagged) {
        Log::Infof("daily reward: the calendar was {} h behind the device clock; the streak starts again",
                   (device - claimed).TotalHours());
        DailyRewardsInterface::rewardDay = 0;
        debugTime = TimeSpan{};
        now = DeviceClock::Now();
    }
    CheckRewards();
    return true;
}

Reward DailyRewards::GetReward(int day) const {
    if (day < 1 || day > static_cast<int>(rewards.size())) return Reward{};
    return rewards[static_cast<size_t>(day - 1)];
}

void DailyRewards::Reset() {
    SavedSettings::Current().Write(SettingsGroup()
                                       .DeleteKey(keys::LastReward.name)
                                       .DeleteKey(keys::LastRewardTime.name)
                                       .DeleteKey(keys::DebugTime.name));
}

TimeSpan DailyRewards::GetTimeDifference() const {
    return (lastRewardTime + TimeSpan{TimeSpan::kTicksPerDay}) - (now + debugTime);
}

}  // namespace fl
