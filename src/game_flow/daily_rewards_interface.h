#pragma once
// The daily-reward panel's logic: the countdown texts, the box that opens to show the prize,
// the claim, the doubled claim and the get-now ad, and the coins that fly to the counter.
// It sits on the calendar's object (the always-shown holder); `canvas` is the panel it shows.
//
// A claim pays at once, in the same grouped write that records it; the coin flight after it
// only animates, and the counter shows the new balance when the coins land.
#include <vector>

#include "game_flow/daily_rewards.h"
#include "platform/game_object.h"
#include "platform/routine.h"
#include "platform/world.h"

namespace fl {

class Animator;
class Button;
class Text;
class DailyRewardUI;

class DailyRewardsInterface : public Behaviour {
public:
    Prefab cashImage;           // one flying coin image
    Ref<GameObject> coinSystem;  // where the coins fly to: the coin counter
    Ref<GameObject> canvas;      // the panel
    bool isDebug = false;
    Ref<GameObject> panelDebug;

    // The debug buttons are not part of the shipped panel; they stay empty.
    Ref<Button> buttonAdvanceDay, buttonAdvanceHour, buttonReset, buttonReloadScene;
    Ref<Button> buttonClaim, buttonDoubleClaim, buttonGetNow, buttonClose, buttonCloseWindow;

    Ref<Text> textTimeDue, timeText;

    Ref<GameObject> RewardText;  // child 0 carries the amount label
    Ref<GameObject> rewardAvailable, collectImage, dailyRewardsGroup, rewardParticle, claimParticle;
    Ref<GameObject> rewardContainer;  // the box
    Ref<Animator> boxAnimation;       // found on rewardContainer before the first frame
    Ref<GameObject> box, boxTop, boxTrans, boxTopTrans;

    bool readyToClaim = false;
    std::vector<Ref<DailyRewardUI>> dailyRewardsUI;
    std::vector<Ref<GameObject>> cashParticles;  // the coin images in flight
    Ref<DailyRewards> dailyRewards;
    int rewardValue = 500;  // the prize being shown
    static inline int rewardDay = 0;  // the panel's day counter, saved as "RewardDay"

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // The calendar has started: texts and the time left.
    void OnCalendarStarted();
    void UpdateUI();
    void StartOpeningReward();

    // The buttons.
    void Claim();
    void DoubleClaim();
    void GetNow();
    void Close();

private:
    void SetUpDayTile();
    void CheckTimeDifference();
    // Pays v coins for the next day and starts the flight; false when the store refused it.
    bool PayAndRecord(int v);
    void DestroyCoins();
    Routine OpeningReward();
    Routine CoinFlight(int v);
    int SavedRewardDay();

    RoutineHandle opening_;
    bool reportedRewardDay_ = false;
};

}  // namespace fl
