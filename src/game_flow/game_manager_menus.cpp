// The level progress bar, the exit panel and the ad placements around the start screen.
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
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

void GameManager::UnicornHit(Vec3 pos) {
    if (SnakeController* head = PlayerController.get()) head->UnicornHitted(pos);
}

}  // namespace fl
