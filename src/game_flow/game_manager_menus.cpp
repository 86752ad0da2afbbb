// The level progress bar, the exit panel and the ad placements around the start screen.
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "level_end/unlock_shape.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"

namespace fl {

void GameManager::UpdateLevelMenu(float f) {
    if (Image* bar = levelMenuBar.get()) bar->fillAmount = f;
}

void GameManager::ShowExitPanel() {
    if (button_dailyReward) button_dailyReward->SetActive(false);
    if (ui_exitPanel) ui_exitPanel->SetActive(true);
}

void GameManager::HideExitPanel() {
    HideMRECAd();
    AnalyticsEvents::GameExit(false);
    if (ui_exitPanel) ui_exitPanel->SetActive(false);
    // "No" goes back to what the back key interrupted: a run goes on, and the start screen starts
    // one. Over a finished or lost level (an ending, the reward screens, the fail screen, the
    // bonus offer) the head stays where it is.
    const SnakeController* head = PlayerController.get();
    if (head && (head->finishlineCrossed || !head->runningSequence.empty())) return;
    for (const Ref<GameObject>* panel : {&ui_winMultiplier, &ui_unlockShape, &ui_claimDonut, &ui_levelFail,
                                         &ui_BonusPlayUI})
        if (*panel && (*panel)->activeInHierarchy()) return;
    GameConstants::IsPlayerMoving = true;
}

void GameManager::CloseApp() {
    AnalyticsEvents::GameExit(true);
    Application::Quit();
}

void GameManager::ShowMRECAd() {
    if (!GameConstants::AdsRemoved && GameConstants::isMaxInitialized) links::ShowMrec(*this);
}

void GameManager::HideMRECAd() {
    if (GameConstants::isMaxInitialized) links::HideMrec(*this);
    if (button_CloseMrec) button_CloseMrec->SetActive(false);
}

void GameManager::ShowBannerAd() {
    if (!AdsManager || !GameConstants::isMaxInitialized) return;
    if (GameConstants::AdsRemoved)
        links::HideBanner(*this);
    else
        links::ShowBanner(*this);
}

void GameManager::HideDailyRewardpanel() {
    if (button_dailyReward) button_dailyReward->SetActive(true);
    ShowMRECAd();
    if (ui_dailyRewardPanel) ui_dailyRewardPanel->SetActive(false);
}

void GameManager::ShowDailyRewardPanel() {
    if (button_dailyReward) button_dailyReward->SetActive(false);
    HideMRECAd();
    if (ui_dailyRewardPanel) ui_dailyRewardPanel->SetActive(true);
}

void GameManager::UnicornHit(Vec3 pos) {
    if (SnakeController* head = PlayerController.get()) head->UnicornHitted(pos);
}

void GameManager::ShowUnlockPanel() {
    if (ui_winMultiplier) ui_winMultiplier->SetActive(false);
    if (ui_claimDonut) ui_claimDonut->SetActive(false);
    if (!ui_unlockShape) return;
    ui_unlockShape->SetActive(true);
    if (UnlockShape* panel = ui_unlockShape->GetComponent<UnlockShape>()) panel->SetButton();
}

void GameManager::ShowClaim() {
    if (ui_claimDonut) ui_claimDonut->SetActive(true);
}

void GameManager::HideClaim() {
    if (ui_claimDonut) ui_claimDonut->SetActive(false);
}

}  // namespace fl
