// The level progress bar, the start screen's menus and panels (settings, store, daily reward,
// draw, exit, no internet) and the ad placements around them.
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "level_end/unlock_shape.h"
#include "movement/snake_controller.h"
#include "startup/saved_keys.h"
#include "platform/device.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"

namespace fl {

namespace {
// An unset reference is skipped, so a scene that lacks one of the panels or buttons still runs the
// rest of the method.
void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
// Child 0 shows while a setting is on, child 1 while it is off.
void ShowSettingIcon(const Ref<GameObject>& image, bool on) {
    if (!image) return;
    if (Transform* c = image->transform().GetChild(0)) c->gameObject().SetActive(on);
    if (Transform* c = image->transform().GetChild(1)) c->gameObject().SetActive(!on);
}
}  // namespace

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
    // With no head set, the panels below decide alone. A head past the finish line, or one with a
    // sequence running, returns here before IsPlayerMoving is touched.
    if (head && (head->finishlineCrossed || !head->runningSequence.empty())) return;
    // activeInHierarchy also takes the parents into account, so a panel switched on under a hidden
    // parent does not hold the head back.
    for (const Ref<GameObject>* panel : {&ui_winMultiplier, &ui_unlockShape, &ui_claimDonut, &ui_levelFail,
                                         &ui_BonusPlayUI})
        if (*panel && (*panel)->activeInHierarchy()) return;
    GameConstants::IsPlayerMoving = true;
}

void GameManager::CloseApp() {
    // Reports the exit before asking for it; HideExitPanel sends the same event with false when
    // the player stays.
    AnalyticsEvents::GameExit(true);
    Application::Quit();
}

void GameManager::ShowMRECAd() {
    // Needs ads not removed and the ad service initialized. HideMRECAd tests initialization alone,
    // so an ad already on screen can still be taken down once AdsRemoved is set.
    if (!GameConstants::AdsRemoved && GameConstants::isMaxInitialized) links::ShowMrec(*this);
}

void GameManager::HideMRECAd() {
    if (GameConstants::isMaxInitialized) links::HideMrec(*this);
    if (button_CloseMrec) button_CloseMrec->SetActive(false);
}

void GameManager::ShowBannerAd() {
    if (!AdsManager || !GameConstants::isMaxInitialized) return;
    // With ads removed, a call to show the banner hides it instead, so calling this again after
    // AdsRemoved is set takes down a banner already up.
    if (GameConstants::AdsRemoved)
        links::HideBanner(*this);
    else
        links::ShowBanner(*this);
}

void GameManager::ShowDailyRewardPanel() {
    Show(button_dailyReward, false);
    HideMRECAd();
    Show(ui_dailyRewardPanel, true);
}

// ---- settings ----

void GameManager::SettingButtonClicked() {
    // The flag decides, not the panel's own active state. ShowSettings and HideSettings set it
    // along with the panel; hiding the panel some other way would turn the next click into a
    // second close.
    if (showingSettings)
        HideSettings();
    else
        ShowSettings();
}

void GameManager::ShowSettings() {
    HideMRECAd();
    Show(ui_SettingPanel, true);
    showingSettings = true;
    Show(button_dailyReward, false);
}

void GameManager::HideSettings() {
    ShowMRECAd();
    Show(ui_SettingPanel, false);
    showingSettings = false;
    Show(button_dailyReward, true);
}

void GameManager::ToggleHaptic() {
    // The flag flips first because the saved value, the icon and ApplySwitch are all taken from
    // it: from true it becomes false, 0 is saved and child 1 of the icon shows.
    GameConstants::Haptic = !GameConstants::Haptic;
    WriteSaved(keys::Haptic, GameConstants::Haptic ? 1 : 0);
    ShowSettingIcon(hapticImage, GameConstants::Haptic);
    HapticFeedback::ApplySwitch();
}

void GameManager::ToggleSound() {
    // No audio call is needed here: SoundManager::Play reads the flag at each effect.
    GameConstants::Sound = !GameConstants::Sound;
    WriteSaved(keys::Sound, GameConstants::Sound ? 1 : 0);
    ShowSettingIcon(soundImage, GameConstants::Sound);
}

void GameManager::ToggleMusic() {
    if (GameConstants::Music) {
        GameConstants::Music = false;
        WriteSaved(keys::Music, 0);
        links::StopMusic();
    } else {
        // Set before the music is asked for, since SoundManager::PlayMusic returns at once while
        // the flag is false. SoundManager::StopMusic ignores the flag, so the branch above does
        // not depend on that order.
        GameConstants::Music = true;
        WriteSaved(keys::Music, 1);
        links::PlayMusic(s_music);
    }
    ShowSettingIcon(musicImage, GameConstants::Music);
}

// ---- store ----

void GameManager::ShowStore() {
    HideMRECAd();
    Show(ui_Store, true);
    Show(button_Store, false);
    Show(button_dailyReward, false);
}

void GameManager::HideStore() {
    Show(ui_Store, false);
    Show(button_Store, true);
    Show(button_dailyReward, true);
    ShowMRECAd();
    // HideNoInternetPanel holds the MREC ad back while this flag is set, so closing the store
    // lifts that hold.
    showTutorial = false;
}

void GameManager::HideStoreTutorial() {
    Show(ui_coin, true);
    Show(ui_swipe, true);
    Show(ui_tutorialSwipe, false);
    WriteSaved(keys::StoreTutorial, 0);
    WriteSaved(keys::CanShowTutorial, 0);
}

// ---- draw and no-internet panels ----

void GameManager::OpenDrawPanel() {
    HideMRECAd();
    Show(ui_DrawPanel, true);
    Show(button_Name, false);
    Show(button_dailyReward, false);
}

void GameManager::CloseDrawPanel() {
    Show(ui_DrawPanel, false);
    Show(button_dailyReward, true);
}

void GameManager::ShowNoInternetPanel() {
    Show(ui_NoInternetPanel, true);
    HideMRECAd();
}

void GameManager::HideNoInternetPanel() {
    Show(ui_NoInternetPanel, false);
    // The MREC ad returns only with both flags clear; ShowMRECAd then makes its own checks on
    // removed ads and initialization.
    if (!showTutorial && !bonusOnce) ShowMRECAd();
}

// ---- forwarders ----

void GameManager::ChangeDonutShape() {
    if (SnakeController* snake = PlayerController.get()) snake->ChangeShape();
}

void GameManager::ChangeHand() {
    HapticFeedback::Pulse(HapticKind::MediumImpact);
    if (SnakeController* snake = PlayerController.get()) snake->ChangePlayerHand();
}

void GameManager::StartLeaderBoard() { links::PlayClip(s_levelComplete); }

void GameManager::HideDailyRewardpanel() {
    if (button_dailyReward) button_dailyReward->SetActive(true);
    ShowMRECAd();
    if (ui_dailyRewardPanel) ui_dailyRewardPanel->SetActive(false);
}

void GameManager::UnicornHit(Vec3 pos) {
    if (SnakeController* head = PlayerController.get()) head->UnicornHitted(pos);
}

void GameManager::ShowUnlockPanel() {
    if (ui_winMultiplier) ui_winMultiplier->SetActive(false);
    if (ui_claimDonut) ui_claimDonut->SetActive(false);
    // The win and claim panels are already hidden by now, even when no unlock panel is set. The
    // button is set up again at each showing, not just the first.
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
