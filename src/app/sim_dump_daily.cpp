// The sim dump's "dailyReward" section: the device clock and the calendar's view of it (its own
// clock, the offset the get-now ad adds, the last claim), the panel's state and the time left
// until the next prize. Null while no calendar exists (the boot scene).
#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "game_flow/daily_rewards.h"
#include "game_flow/daily_rewards_interface.h"
#include "platform/device_clock.h"
#include "platform/world.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

const DumpSectionRegistrar kDaily("dailyReward", [] {
    const DailyRewards* calendar = World::HasCurrent() ? World::Current().FindObjectOfType<DailyRewards>() : nullptr;
    if (!calendar) return json(nullptr);
    const DailyRewardsInterface* ui = calendar->gameObject().GetComponent<DailyRewardsInterface>();
    const TimeSpan left = calendar->GetTimeDifference();
    return json{
        {"deviceClock", FormatIso8601(DeviceClock::Now())},
        {"now", FormatIso8601(calendar->now)},
        {"debugTime", calendar->debugTime.TotalHours()},
        {"lastRewardTime", calendar->lastRewardTime == DateTime::MinValue() ? json(nullptr)
                                                                            : json(FormatIso8601(calendar->lastRewardTime))},
        {"availableReward", calendar->availableReward},
        {"lastReward", calendar->lastReward},
        {"readyToClaim", ui ? json(ui->readyToClaim) : json(nullptr)},
        {"rewardDay", DailyRewardsInterface::rewardDay},
        {"rewardValue", ui ? json(ui->rewardValue) : json(nullptr)},
        {"timeLeft", left.TotalSeconds()},
        {"coinsInFlight", ui ? json(ui->cashParticles.size()) : json(nullptr)},
    };
});

}  // namespace
}  // namespace fl::app
