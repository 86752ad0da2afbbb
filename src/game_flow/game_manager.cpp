/*
 * Runs the gameplay scene from set-up to win, fail or revive. Awake restores settings and Start
 * calls LoadScene, which picks the level object and then resets the screen around it. Progress
 * passes through saved keys: a win stores the next level number, and InitializeLevel reads it
 * back, so m_currentLevel keeps the finished level's number until the next load. A loss stores the
 * level index under Restart for a later replay. Winning either prepares the next level in place or
 * reloads the scene, while Restart always reloads.
 */
#include "game_flow/game_manager.h"

#include <fmt/format.h>

#include "game_flow/game_links.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "game_flow/haptic_feedback.h"
#include "level_end/fail_level.h"
#include "level/level_contents.h"
#include "level_end/win_multiplier.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {

namespace {
// Empty references are skipped, so a panel that is not assigned in the scene needs no check at the
// call sites.
void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}
void ShowChild(const Ref<GameObject>& g, int index, bool on) {
    if (!g) return;
    if (Transform* c = g->transform().GetChild(index)) c->gameObject().SetActive(on);
}
// Child 0 shows while a setting is on, child 1 while it is off.
void ShowSettingIcon(const Ref<GameObject>& image, bool on) {
    ShowChild(image, 0, on);
    ShowChild(image, 1, !on);
}
}  // namespace

void GameManager::Awake() {
    Application::targetFrameRate = 60;
    // The first manager to wake keeps the slot; a second one alive at the same time does not
    // replace it.
    if (!inst) inst = this;
    GameConstants::AdsRemoved = ReadSaved(keys::RemoveAds, 0) != 0;
    GameConstants::AdsManager = links::BootAdsManager();
    AdsManager = GameConstants::AdsManager;
    if (AdsManager) links::BindMaxAds(*this);
    if (ui_levelMenu)
        if (Transform* c0 = ui_levelMenu->transform().GetChild(0))
            if (Transform* c00 = c0->GetChild(0)) levelMenuBar = c00->gameObject().GetComponent<Image>();
    // Read once here; afterwards InitializeLevel raises the member and the saved value together,
    // so both stay equal across in-place level loads.
    playedBonusLvlCount = ReadSavedAtLeast(keys::BonuslvlPlayed, 0, 0);

    GameConstants::Haptic = ReadSaved(keys::Haptic, 1) != 0;
    HapticFeedback::ApplySwitch();
    ShowSettingIcon(hapticImage, GameConstants::Haptic);
    GameConstants::Sound = ReadSaved(keys::Sound, 1) != 0;
    ShowSettingIcon(soundImage, GameConstants::Sound);
    if (ReadSaved(keys::Music, 1) != 0) {
        GameConstants::Music = true;
        links::PlayMusic(s_music);
    } else {
        GameConstants::Music = false;
        links::StopMusic();
    }
    ShowSettingIcon(musicImage, GameConstants::Music);
    playerName = ReadSaved(keys::PlayerName, "");
    // The reward callbacks look up inst when they run and do not capture this. An ad can outlast a
    // scene reload, and the reward then goes to the current manager, or nowhere if there is none.
    reviveReward_ = [] {
        if (GameManager* gm = inst.get()) gm->ReviveLevel();
    };
    speedReward_ = [] {
        if (GameManager* gm = inst.get()) gm->IncreaseSpeed();
    };
    scoreReward_ = [] {
        if (GameManager* gm = inst.get()) gm->IncreaseScore();
    };
    shieldReward_ = [] {
        if (GameManager* gm = inst.get()) gm->IncreaseShield();
    };
    magnetReward_ = [] {
        if (GameManager* gm = inst.get()) gm->GetMagnet();
    };
}

void GameManager::OnDestroy() {
    // Only the registered instance clears the slot, so destroying a duplicate leaves the working
    // manager reachable.
    if (inst.get() == this) inst.reset();
}

void GameManager::Start() {
    LoadScene();
    // Adding 0 leaves the wallet's amount alone and just puts the balance on the counter.
    UpdateCoins(0);
}

void GameManager::LoadScene() {
    // The order matters: OnLevelLoaded decides which buttons, ads and tutorial to show from the
    // m_currentLevel and showTutorial set here.
    InitializeLevel();
    OnLevelLoaded();
}

void GameManager::InitializeLevel() {
    gameSetting = ReadSaved(keys::Game_Setting, 2);
    moveCamera = ReadSaved(keys::Move_Camera, 0);
    if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) {
        cam->laziness = 15.0f;
        cam->minDistance = 6.0f;
        cam->generalOffset = Vec3(0, 13, -9);
    }
    // The tutorial needs both the flag LevelComplete saved and enough coins now for the shape it
    // leads the player to buy.
    showTutorial = ReadSaved(keys::StoreTutorial, 0) != 0 && ReadSaved(keys::Coins, 100) >= ReadSaved(keys::ShapePrice, 1500);
    if (!AdsManager) AdsManager = links::BootAdsManager();
    m_currentLevel = ReadSavedAtLeast(keys::Level, 1, 1);
    if (levelText) levelText->text = "LEVEL " + std::to_string(m_currentLevel);

    const int N = Levels ? Levels->transform().childCount() : 0;
    // Everything is switched off first, because an in-place load after a win still has the
    // previous level object active.
    if (Levels)
        for (int i = 0; i < N; ++i) Levels->transform().GetChild(i)->gameObject().SetActive(false);
    if (BonusLevels)
        for (int i = 0; i < BonusLevels->transform().childCount(); ++i)
            BonusLevels->transform().GetChild(i)->gameObject().SetActive(false);

    const int B = playedBonusLvlCount;
    if (m_currentLevel <= N) {
        // Bonus rounds use up a level number but no object from Levels, so they are subtracted.
        // Level 6 with two bonus rounds played gives 6 - 1 - 2 = index 3. If level 6 itself is a
        // bonus round, the count becomes 3 and level 7 gives 7 - 1 - 3, index 3 again, so no
        // object is skipped.
        m_levelActive = AddClamped(int64_t{m_currentLevel} - 1, -int64_t{B});
    } else {
        // Past the last level object, a level that was failed is replayed from its saved index.
        // Without one (-1) a random index from 2 upward is drawn, which leaves out the first two
        // levels.
        m_levelActive = ReadSaved(keys::Restart, -1);
        if (m_levelActive < 0) m_levelActive = Random::Range(2, N);
    }

    const int bonusCount = BonusLevels ? BonusLevels->transform().childCount() : 0;
    if (GameConstants::bonusLevel && bonusCount > 0) {
        activeLevel = &BonusLevels->transform().GetChild(Random::Range(0, bonusCount))->gameObject();
        playedBonusLvlCount = AddClamped(playedBonusLvlCount, 1);
        WriteSaved(keys::BonuslvlPlayed, playedBonusLvlCount);
        AnalyticsEvents::BonusLevel(playedBonusLvlCount);
        // The request is used up here, so the next load is a normal level unless a bonus is asked
        // for again.
        GameConstants::bonusLevel = false;
        isBonusLevel = true;
    } else {
        if (GameConstants::bonusLevel) {
            // Without bonus level objects there is nothing to pick from: play the normal level.
            Log::Error("GameManager: a bonus level was asked for but BonusLevels has no children");
            GameConstants::bonusLevel = false;
        }
        isBonusLevel = false;
        // A saved "Restart" or level number that names no level object (the level set shrank,
        // or the value was edited) would read past the list: fall back to the first level.
        if (m_levelActive < 0 || m_levelActive >= N) {
            if (N > 0)
                Log::Errorf("GameManager: level index {} is outside the {} level objects; playing level index 0",
                            m_levelActive, N);
            m_levelActive = 0;
        }
        activeLevel = N > 0 ? &Levels->transform().GetChild(m_levelActive)->gameObject() : nullptr;
    }
    LevelContents::Ensure(activeLevel.get());
    Show(activeLevel, true);

    if (Camera* cam = mainCam.get()) {
        // The cases are zero-based indexes, not level numbers: case 7 is the eighth level object.
        switch (m_levelActive) {
            case 7: case 13: case 17: case 21: cam->backgroundColor = greenBGColor; break;
            case 5: case 11: case 18: case 22: cam->backgroundColor = blueBGColor; break;
            default: cam->backgroundColor = defaultPinkColor; break;
        }
    }
    if (PlayerController) PlayerController->InitializeLevel();
}

void GameManager::OnLevelLoaded() {
    for (auto* panel : {&ui_winMultiplier, &ui_unlockShape, &ui_claimDonut, &ui_levelFail, &ui_Store, &ui_exitPanel,
                        &ui_BonusPlayUI})
        Show(*panel, false);
    Show(ui_settingButton, true);
    Show(ui_SettingPanel, false);
    Show(button_Name, false);
    showingSettings = false;
    UpdateBoostButtonUI();
    Show(button_dailyReward, true);
    Show(ui_NoInternetPanel, false);
    GameConstants::magnetRecieved = false;
    if (ui_dailyRewardPanel)
        if (Transform* p = ui_dailyRewardPanel->transform().parent()) p->gameObject().SetActive(true);
    // The panel's parent is switched on just above and stays on; only the panel itself is hidden
    // here.
    HideDailyRewardpanel();
    Show(ui_tutorialSwipe, false);
    Show(ui_coin, true);
    Show(ui_swipe, true);
    Show(button_Store, false);
    // Hidden first, then shown again by level below: the store from level 3, the boosts and magnet
    // from level 4. An in-place load therefore starts from the same state as a fresh scene.
    for (auto* b : {&ui_IncreaseScore, &ui_IncreaseSpeed, &ui_Shield, &ui_magnetButton}) Show(*b, false);
    if (m_currentLevel >= 3) Show(button_Store, true);
    if (m_currentLevel >= 4)
        for (auto* b : {&ui_IncreaseScore, &ui_IncreaseSpeed, &ui_Shield, &ui_magnetButton}) Show(*b, true);
    if (showTutorial) Show(ui_tutorialSwipe, true);
    bonusOnce = false;
    Show(button_CloseMrec, false);
    SnakeController::m_cash = 1;
    GameConstants::IsPlayerMoving = false;
    if (PlayerController) {
        PlayerController->ChangeShape();
        PlayerController->ChangePlayerHand();
    }
    WriteSaved(keys::ShowReview, m_currentLevel);
    // The large ad stays away on level 1 and while the store tutorial is up.
    if (m_currentLevel < 2 || showTutorial)
        HideMRECAd();
    else
        ShowMRECAd();
    // The saved value defaults to 1, so a new player counts as not having used the magnet: child 1
    // shows until the key changes, child 3 afterwards.
    const bool firstMagnet = ReadSaved(keys::FirstMagnet, 1) == 1;
    ShowChild(ui_magnetButton, 3, !firstMagnet);
    ShowChild(ui_magnetButton, 1, firstMagnet);
    Invoke([this] { ShowBannerAd(); }, 5.0f);
}

void GameManager::PlaceStartingDonut() {
    if (!PlayerController || !Snake) return;
    const auto& shapes = PlayerController->changePrefab;
    const int shape = SnakeController::SavedShape();
    // A saved shape beyond the prefab list, or one with an empty slot, places no donut.
    if (shape >= static_cast<int>(shapes.size()) || !shapes[static_cast<size_t>(shape)]) return;
    GameObject* donut = gameObject().world().Instantiate(shapes[static_cast<size_t>(shape)]);
    if (!donut) return;
    donut->transform().SetPosition(Snake->transform().position() + Vec3(0, 0.45f, 0));
    // The tag lets ScoreMultiplier find this donut and destroy it with the other loose ones.
    donut->tag = "Coin";
}

void GameManager::OnLevelStarted() {
    GameConstants::LevelStarted = true;
    if (isBonusLevel)
        AnalyticsEvents::BonusStart(m_currentLevel);
    else
        AnalyticsEvents::LevelStart(m_currentLevel);
    for (auto* g : {&button_Store, &button_Name, &button_dailyReward, &ui_swipe, &ui_coin}) Show(*g, false);
    // The camera may come closer during the run; InitializeLevel and OnLevelCompleted put the
    // distance back to 6.
    if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) cam->minDistance = 2.0f;
    HideMRECAd();
    for (auto* g : {&ui_settingButton, &ui_SettingPanel, &ui_magnetButton, &ui_IncreaseScore, &ui_IncreaseSpeed,
                    &ui_Shield})
        Show(*g, false);
    GameConstants::IsPlayerMoving = true;
}

void GameManager::ScoreMultiplier() {
    links::PlayClip(s_levelComplete);
    Show(button_dailyReward, false);
    Show(ui_winMultiplier, true);
    if (ui_winMultiplier)
        if (WinMultiplier* screen = ui_winMultiplier->GetComponent<WinMultiplier>()) screen->UpdateCoins();
    World& w = gameObject().world();
    for (GameObject* coin : w.FindGameObjectsWithTag("Coin")) w.Destroy(coin);
    AnalyticsEvents::LevelEnd(m_currentLevel);
    // Saved before the win screen is left. LevelComplete later writes the same number again, since
    // m_currentLevel itself has not moved: finishing level 5 stores 6 both times, not 7.
    WriteSaved(keys::Level, AddClamped(m_currentLevel, 1));
    OnLevelCompleted();
}

void GameManager::ShowSpinner() {
    links::PlayClip(s_levelComplete);
    Show(ui_winMultiplier, false);
    WriteSaved(keys::Level, AddClamped(m_currentLevel, 1));
    OnLevelCompleted();
}

void GameManager::OnLevelCompleted() {
    if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) {
        // Both slots are written below, so the list must hold at least two entries first.
        if (cam->targets.size() < 2) cam->targets.resize(2);
        cam->targets[0] = cameraTarget;
        cam->targets[1] = cameraTarget;
        cam->minDistance = 6.0f;
        cam->generalOffset = Vec3(0, 13, -9);
        cam->followTargetsCenter = false;
    }
    if (PlayerController) PlayerController->transform().SetPosition(startV);
    if (Snake) {
        Snake->SetActive(false);
        Snake->SetActive(true);
    }
    Show(ui_swipe, true);
    Show(ui_coin, true);
    GameConstants::IsPlayerMoving = false;
    ShowBannerAd();
    links::StartLoadingSDKS();
    // Still the number of the level just finished, because only InitializeLevel reads the new one.
    if (m_currentLevel == 4) {
        AnalyticsEvents::StarPlayer();
    }
}

void GameManager::LevelComplete() {
    links::PlayClip(s_levelComplete);
    SnakeController::m_cash = 1;
    WriteSaved(keys::Level, AddClamped(m_currentLevel, 1));
    // Having more coins than the price arms the store tutorial, once per player: CanShowTutorial
    // drops to 0 with it. At the default price 1500 coins do not arm it and 1501 do. This must be
    // saved before LoadScene below, which reads it.
    if (ReadSaved(keys::Coins, 0) > ReadSaved(keys::ShapePrice, 1500) && ReadSaved(keys::CanShowTutorial, 1) == 1) {
        WriteSaved(keys::StoreTutorial, 1);
        WriteSaved(keys::CanShowTutorial, 0);
    } else {
        WriteSaved(keys::StoreTutorial, 0);
    }
    // The level was won, so a saved replay index must not bring it back as the next one.
    DeleteSaved(keys::Restart);
    AnalyticsEvents::LevelCompleted(m_currentLevel, isBonusLevel);
    // Past the last level object the next level is a random or replayed one; prepared in this
    // scene it would come back without the loose donuts ScoreMultiplier destroyed, so it needs
    // the fresh scene too.
    const int levelObjects = Levels ? Levels->transform().childCount() : 0;
    // With 8 level objects, finishing level 8 gives 9 > 8 and reloads. The sum is done in 64 bits
    // because the level number can sit at the int limit, where adding 1 would overflow.
    if (m_currentLevel > 9 || isBonusLevel || int64_t{m_currentLevel} + 1 > levelObjects)
        ReloadScene();
    else
        LoadScene();
}

void GameManager::ReloadScene() { SceneManager::LoadScene(3); }

void GameManager::LevelFail() {
    // The run stops under the fail screen: otherwise a face level's thief fails it while the
    // chain runs on into the finish.
    GameConstants::IsPlayerMoving = false;
    HapticFeedback::Pulse(HapticKind::Failure);
    links::PlayClip(s_levelFail);
    Show(ui_levelFail, true);
    // InitializeLevel uses this index only when the level number is past the last object; for
    // lower levels the index is worked out from the number again.
    WriteSaved(keys::Restart, m_levelActive);
    AnalyticsEvents::LevelFailed(m_currentLevel);
}

void GameManager::ShowFailAd() {
    if (GameConstants::AdsRemoved || !GameConstants::isInterstitialAdReady)
        LevelFail();
    else
        ShowInterstitialAd();
}

void GameManager::Restart() {
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    HideMRECAd();
    SnakeController::m_cash = 1;
    // The Restart key is left in place, so the reloaded scene can bring back the same level.
    ReloadScene();
}

void GameManager::Revive() {
    GameConstants::revive = true;
    HideMRECAd();
    // The callback is passed by value, so reviveReward_ stays intact for the next revive.
    const bool adUp = ShowRewardedAds(reviveReward_);
    StopAllCoroutines();
    if (!adUp) {
        // No ad could be shown: hiding the fail screen would leave the player on nothing, so it
        // stays, on its game-over panel.
        GameConstants::revive = false;
        if (ui_levelFail)
            if (FailLevel* fail = ui_levelFail->GetComponent<FailLevel>()) fail->ShowGameOver();
        return;
    }
    Show(ui_levelFail, false);
}

void GameManager::ReviveLevel() {
    GameConstants::revive = false;
    GameConstants::magnetRecieved = false;
    AnalyticsEvents::LevelRevive(m_currentLevel);
    // The head's routine is started on the manager, so it is the manager that runs it.
    if (SnakeController* head = PlayerController.get()) StartCoroutine(head->Revive());
}

void GameManager::ShowInterstitialAd() {
    if (!GameConstants::AdsRemoved && GameConstants::isInterstitialAdReady && links::AdSdkInitialized())
        links::ShowInterstitial(*this);
}

bool GameManager::ShowRewardedAds(std::function<void()> m_RewardRecieved) {
    // Returning false here means the callback will not run, so the caller must carry on without
    // the reward, as Revive does by showing its game-over panel.
    if (!GameConstants::isRewardedAdReady || !links::AdSdkInitialized()) return false;
    return links::ShowRewarded(*this, std::move(m_RewardRecieved));
}

}  // namespace fl
