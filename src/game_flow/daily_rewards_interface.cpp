/*
 * Runs the daily-reward panel: the countdown, the box opening, the claim and the coins flying to
 * the counter. DailyRewards on the same object owns the clock and the saved claim; each physics
 * step compares the time left with zero and raises readyToClaim once the prize is due. Showing the
 * panel then starts the opening, which fills rewardValue and brings up the claim buttons. A claim
 * saves coins and day in one write before any coin moves, so the animation after it is display
 * only. The day counter rewardDay is also reset by DailyRewards, when its calendar lagged behind
 * the device.
 */
#include "game_flow/daily_rewards_interface.h"

#include <fmt/format.h>

#include "game_flow/daily_reward_panel.h"
#include "game_flow/daily_reward_ui.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

constexpr int kCoinImages = 5;
// The coins scatter by a whole number of steps from -5 to 4 on each screen axis; a step of one
// reference pixel would leave them on top of each other, so a step is this many.
constexpr float kScatterStep = 24.0f;

void Show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->SetActive(on);
}

void ShowButton(const Ref<Button>& b, bool on) {
    if (Button* button = b.get()) button->gameObject().SetActive(on);
}

// Null when the object, its first child or the child's Text is absent; callers then leave the
// label out.
Text* LabelOnChild0(const Ref<GameObject>& g) {
    if (!g) return nullptr;
    Transform* c = g->transform().GetChild(0);
    return c ? c->gameObject().GetComponent<Text>() : nullptr;
}

// "HH:MM:SS" of a time left; whole hours may pass 24.
std::string Clock(TimeSpan t) {
    // Fractions of a second are dropped and hours are not wrapped into days: 90,061 seconds gives
    // 25:01:01.
    const int64_t total = t.ticks / TimeSpan::kTicksPerSecond;
    return fmt::format("{:02}:{:02}:{:02}", total / 3600, (total / 60) % 60, total % 60);
}

}  // namespace

void DailyRewardUI::Refresh() {
    Text* label = textReward.get();
    if (!label) return;
    if (reward.reward < 1)
        label->text = reward.unit;
    else if (showRewardName)
        label->text = GameManager::ScoreShow(reward.reward) + " " + reward.unit;
    else
        label->text = GameManager::ScoreShow(reward.reward);
}

void DailyRewardPanel::OnEnable() {
    if (DailyRewardsInterface* ui = RewardInterface.get()) ui->StartOpeningReward();
}

// The calendar is looked up once here. The reference stays empty if the object carries none, which
// is why the methods below test it.
void DailyRewardsInterface::Awake() {
    Show(canvas, false);
    dailyRewards = gameObject().GetComponent<DailyRewards>();
}

// A value outside 0 to 8 is reported once and read as 0. The store itself is not corrected here;
// the bad value stays until something writes the key again.
int DailyRewardsInterface::SavedRewardDay() {
    const int v = ReadSaved(keys::RewardDay, 0);
    if (v >= 0 && v <= 8) return v;
    if (!reportedRewardDay_) Log::Errorf("saved \"RewardDay\" is {}, outside 0 to 8: the daily reward counts it as 0", v);
    reportedRewardDay_ = true;
    return 0;
}

void DailyRewardsInterface::Start() {
    if (rewardContainer) boxAnimation = rewardContainer->GetComponent<Animator>();
    // Must come before SetUpDayTile, which derives the tile's day from this counter.
    rewardDay = SavedRewardDay();
    SetUpDayTile();
    ShowButton(buttonClaim, false);
    ShowButton(buttonDoubleClaim, false);
    Show(panelDebug, isDebug);
    // The listeners hold a Ref instead of a bare pointer, so a press that arrives after this
    // behaviour is gone does nothing.
    Ref<DailyRewardsInterface> self = this;
    auto bind = [&self](const Ref<Button>& b, void (DailyRewardsInterface::*fn)()) {
        if (Button* button = b.get())
            button->onClick.AddListener([self, fn] {
                if (DailyRewardsInterface* ui = self.get()) (ui->*fn)();
            });
    };
    bind(buttonClaim, &DailyRewardsInterface::Claim);
    bind(buttonDoubleClaim, &DailyRewardsInterface::DoubleClaim);
    bind(buttonGetNow, &DailyRewardsInterface::GetNow);
    bind(buttonClose, &DailyRewardsInterface::Close);
    bind(buttonCloseWindow, &DailyRewardsInterface::Close);
    UpdateUI();
}

void DailyRewardsInterface::SetUpDayTile() {
    // The counter stops at the eighth prize. A saved 8 becomes 7 in memory, so the tile shows day
    // 8 (entry 7 of the list) again and the next claim counts 7 up to 8, while the store keeps 8.
    if (rewardDay >= 8) {
        rewardDay = 7;
        WriteSaved(keys::RewardDay, 8);
    }
    if (!dailyRewardsGroup) return;
    DailyRewardUI* tile = dailyRewardsGroup->GetComponent<DailyRewardUI>();
    if (!tile) return;
    tile->day = rewardDay + 1;
    tile->reward = dailyRewards ? dailyRewards->GetReward(tile->day) : Reward{};
    tile->state = readyToClaim ? DailyRewardUI::DailyRewardState::UNCLAIMED_AVAILABLE
                               : DailyRewardUI::DailyRewardState::UNCLAIMED_UNAVAILABLE;
    tile->Refresh();
    dailyRewardsUI.assign(1, Ref<DailyRewardUI>(tile));
}

// Called at the end of DailyRewards::Start, when the last claim time has been read and the time
// left can first be worked out.
void DailyRewardsInterface::OnCalendarStarted() {
    UpdateUI();
    CheckTimeDifference();
}

void DailyRewardsInterface::FixedUpdate() { CheckTimeDifference(); }

void DailyRewardsInterface::CheckTimeDifference() {
    if (!dailyRewards) return;
    const TimeSpan t = dailyRewards->GetTimeDifference();
    if (readyToClaim) {
        // The time left reaches minus one day 48 hours after the last claim: 24 until the prize
        // was due and 24 more unclaimed. The streak is lost then, and the counter returns to 0 in
        // memory only. CheckRewards drops the streak at the same two-day mark.
        if (t.ticks <= -TimeSpan::kTicksPerDay) {
            UpdateUI();
            rewardDay = 0;
        }
        return;
    }
    // This is where waiting turns into ready. The flag stays up until PayAndRecord clears it, so
    // the countdown text below is no longer written meanwhile.
    if (t.ticks <= 0) {
        readyToClaim = true;
        UpdateUI();
        return;
    }
    const std::string left = Clock(t);
    if (Text* due = textTimeDue.get()) due->text = fmt::format("Come back in {} for your next reward", left);
    if (Text* time = timeText.get()) time->text = left;
    Show(rewardAvailable, false);
}

// While the prize is not due only the particle is updated; the countdown text and the buttons
// belong to CheckTimeDifference and StartOpeningReward. The claim buttons are not shown here
// either, since they wait for the opening to finish.
void DailyRewardsInterface::UpdateUI() {
    Show(rewardParticle, readyToClaim);
    if (!readyToClaim) return;
    if (Text* due = textTimeDue.get()) due->text = "You can claim your reward!";
    if (Text* time = timeText.get()) time->text = "Daily Reward";
    Show(rewardAvailable, true);
    ShowButton(buttonClose, false);
    ShowButton(buttonGetNow, false);
}

void DailyRewardsInterface::StartOpeningReward() {
    // One opening at a time: a panel closed and shown again mid-opening starts over.
    if (opening_) StopCoroutine(opening_);
    opening_ = {};
    if (readyToClaim) {
        // An opening cut short leaves its coins in the list, so they go before five new ones are
        // spawned.
        DestroyCoins();
        opening_ = StartCoroutine(OpeningReward());
        return;
    }
    // The tile shows the next prize, not the one just claimed.
    SetUpDayTile();
    Show(RewardText, false);
    Show(rewardContainer, true);
    Show(claimParticle, true);
    if (Animator* a = boxAnimation.get()) a->SetBool("BoxOpen", false);
    ShowButton(buttonClose, true);
    ShowButton(buttonGetNow, true);
    ShowButton(buttonClaim, false);
    ShowButton(buttonDoubleClaim, false);
}

Routine DailyRewardsInterface::OpeningReward() {
    GameManager* gm = GameManager::inst.get();
    if (gm) links::PlayClip(gm->s_reward);
    SetUpDayTile();
    if (Animator* a = boxAnimation.get()) a->SetBool("BoxOpen", true);
    // The last claimed day doubles as the index of the next prize, because day d is entry d - 1:
    // after day 2 the index is 2, which is day 3's entry. CheckRewards sets it to 0 when the
    // streak breaks, giving the first entry.
    int index = dailyRewards ? dailyRewards->lastReward : 0;
    const int count = dailyRewards ? static_cast<int>(dailyRewards->rewards.size()) : 0;
    if (index < 0 || index >= count) {
        // Past the list (the day after the last prize, before the calendar starts over): the
        // first prize, never a read past the end.
        if (count > 0) Log::Infof("daily reward: no prize {} in a list of {}; showing the first", index + 1, count);
        index = 0;
    }
    co_await WaitForSeconds(0.2f);

    rewardValue = count > 0 ? dailyRewards->rewards[static_cast<size_t>(index)].reward : 0;
    if (Text* amount = LabelOnChild0(RewardText)) amount->text = GameManager::ScoreShow(rewardValue);
    Show(RewardText, true);

    for (int i = 0; i < kCoinImages; ++i) {
        // If one of the three objects is absent no coin is made, but the waits and pulses still
        // run, so the opening lasts as long.
        if (cashImage && coinSystem && collectImage) {
            GameObject* coin =
                Instantiate(cashImage, collectImage->transform().position(), Quat{1, 0, 0, 0}, nullptr);
            coin->transform().SetParent(&coinSystem->transform(), true);
            coin->transform().localScale = Vec3(1, 1, 1);
            cashParticles.push_back(coin);
            const Vec3 at = coin->transform().position();
            // With steps from -5 to 4, each offset lies between -120 and 96 units.
            const float dx = static_cast<float>(Random::Range(-5, 5)) * kScatterStep;
            const float dy = static_cast<float>(Random::Range(-5, 5)) * kScatterStep;
            Tween::Move(coin, at + Vec3(dx, dy, 0), 0.3f);
        }
        co_await WaitForSeconds(0.1f);
        HapticFeedback::Pulse(HapticKind::MediumImpact);
    }

    // Longer than the 0.3 s scatter, so the last coin has settled before the box disappears. The
    // claim buttons come up only now, after rewardValue was set.
    co_await WaitForSeconds(0.4f);
    Show(rewardContainer, false);
    ShowButton(buttonClaim, true);
    ShowButton(buttonDoubleClaim, true);
    // Marks the opening as finished, so Close and StartOpeningReward do not try to stop it.
    opening_ = {};
}

bool DailyRewardsInterface::PayAndRecord(int v) {
    GameManager* gm = GameManager::inst.get();
    if (!dailyRewards || !gm) return false;
    const int previous = rewardDay;
    // Counts 0 to 1 and so on up to 7 to 8, then stays at 8.
    rewardDay = rewardDay <= 6 ? rewardDay + 1 : 8;
    SettingsGroup group;
    // The new balance and day counter travel in the group that ClaimPrize writes, so coins cannot
    // be saved without the claim or the other way round.
    group.SetInt(keys::RewardDay.name, rewardDay).SetInt(keys::Coins.name, gm->BalanceAfter(v));
    if (!dailyRewards->ClaimPrize(rewardDay, std::move(group))) {
        // The store refused the write, so the counter goes back and the buttons return for another
        // try.
        rewardDay = previous;
        ShowButton(buttonClaim, true);
        ShowButton(buttonDoubleClaim, true);
        return false;
    }
    StartCoroutine(CoinFlight(v));
    // Cleared only after ClaimPrize has moved the last claim time; earlier, the time left would
    // still be below zero and the next step would raise the flag again.
    readyToClaim = false;
    UpdateUI();
    return true;
}

void DailyRewardsInterface::Claim() {
    // Both buttons go before the payment, so a second press cannot claim the same prize again.
    ShowButton(buttonClaim, false);
    ShowButton(buttonDoubleClaim, false);
    PayAndRecord(rewardValue);
}

void DailyRewardsInterface::DoubleClaim() {
    GameConstants::revive = false;
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    Ref<DailyRewardsInterface> self = this;
    // The payment sits in the callback, not after this call. The amount is read when the callback
    // runs: a prize of 100 pays 200.
    gm->ShowRewardedAds([self] {
        DailyRewardsInterface* ui = self.get();
        if (!ui) return;
        ShowButton(ui->buttonClaim, false);
        ShowButton(ui->buttonDoubleClaim, false);
        AnalyticsEvents::DailyDoublePrize();
        GameConstants::revive = false;
        ui->PayAndRecord(2 * ui->rewardValue);
    });
}

void DailyRewardsInterface::GetNow() {
    GameConstants::revive = false;
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    Ref<DailyRewardsInterface> self = this;
    gm->ShowRewardedAds([self] {
        DailyRewardsInterface* ui = self.get();
        if (!ui || !ui->dailyRewards) return;
        // Moves the calendar's clock a day ahead: with 5 hours left, the time left becomes minus
        // 19 hours. The offset lives in memory until ClaimPrize saves it.
        ui->dailyRewards->debugTime = ui->dailyRewards->debugTime + TimeSpan{TimeSpan::kTicksPerDay};
        // The offset changed the day: the prize due must follow it, or the box would show the
        // prize after the last claimed one from before the skip.
        ui->dailyRewards->CheckRewards();
        ui->UpdateUI();
        // The opening needs readyToClaim, which the next FixedUpdate raises from the new offset;
        // the one-second delay leaves time for that step.
        ui->Invoke([self] {
            if (DailyRewardsInterface* again = self.get()) again->StartOpeningReward();
        }, 1.0f);
    });
}

void DailyRewardsInterface::DestroyCoins() {
    for (const Ref<GameObject>& coin : cashParticles)
        if (GameObject* c = coin.get()) Destroy(c);
    cashParticles.clear();
}

void DailyRewardsInterface::Close() {
    // An opened box whose prize was not claimed leaves its coins behind otherwise, and every
    // opening adds five more.
    if (opening_) StopCoroutine(opening_);
    opening_ = {};
    // A coin flight already under way is not stopped here; it carries on and skips the coins that
    // are gone.
    DestroyCoins();
    Show(canvas, false);
    if (GameManager* gm = GameManager::inst.get()) gm->HideDailyRewardpanel();
}

// Display only, as the claim is already saved. With five coins it takes about 3.1 s: two waits of
// 0.5, five of 0.1, then 1.1 and 0.5.
Routine DailyRewardsInterface::CoinFlight(int v) {
    if (Animator* a = boxAnimation.get()) a->SetBool("BoxOpen", true);
    co_await WaitForSeconds(0.5f);

    if (Text* amount = LabelOnChild0(RewardText)) amount->text = GameManager::ScoreShow(v);
    Show(RewardText, true);
    Show(rewardContainer, false);
    co_await WaitForSeconds(0.5f);

    // The list may change under the loop (a close destroys the coins), so walk a copy.
    const std::vector<Ref<GameObject>> coins = cashParticles;
    for (const Ref<GameObject>& c : coins) {
        GameObject* coin = c.get();
        if (coin && coinSystem) {
            const Vec3 target = coinSystem->transform().position();
            const Vec3 from = coin->transform().position();
            // Keeps the coin's own depth and travels only in x and y.
            Tween::Move(coin, Vec3(target.x, target.y, from.z), 1.0f);
            Tween::Rotate(coin, coinSystem->transform().rotation(), 1.0f);
        }
        co_await WaitForSeconds(0.1f);
    }

    GameManager* gm = GameManager::inst.get();
    if (gm) links::PlayClip(gm->s_addcash);
    HapticFeedback::Pulse(HapticKind::MediumImpact);
    // Slightly more than the 1 s move, so the last coin arrives before DestroyCoins removes them
    // all.
    co_await WaitForSeconds(1.1f);

    if (coinSystem) Tween::ScaleFrom(coinSystem.get(), Vec3(0.3f, 0.3f, 0), 0.25f);
    Show(RewardText, false);
    DestroyCoins();
    // Looked up again after the wait, since the manager may have gone in the meantime.
    gm = GameManager::inst.get();
    // The coins were paid with the claim; the counter catches up as they land.
    if (gm) gm->ShowBalance(ReadSaved(keys::Coins, 100));
    Show(claimParticle, false);
    if (gm) gm->UpdateBoostButtonUI();
    co_await WaitForSeconds(0.5f);

    if ((gm = GameManager::inst.get())) gm->HideDailyRewardpanel();
}

}  // namespace fl
