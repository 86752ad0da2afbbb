#pragma once
// The controller of the gameplay scene: which level object is played, how the scene is set up
// for it, what happens when a level starts, is won, lost, revived or restarted, the wallet and
// the boosts, and the menus around the start screen. Everything else reaches it through `inst`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/world.h"

namespace fl {

class Camera;
class Image;
class Text;
class Material;
class ParticleSystem;
class SnakeController;
class PlayerMovement;
class MaxAdsManager;

class GameManager : public Behaviour {
public:
    static inline Ref<GameManager> inst;

    // ---- camera, player and colours ----
    Ref<Camera> mainCam;
    Ref<SnakeController> PlayerController;
    Ref<fl::PlayerMovement> PlayerMovement;
    Color defaultPinkColor{0.4198113f, 0.7444658f, 1.0f, 1.0f};
    Color greenBGColor{0.5801887f, 1.0f, 0.7950189f, 1.0f};
    Color purpleBGColor{0.6835938f, 0.527f, 0.9716981f, 1.0f};
    Color blueBGColor{0.4198113f, 0.7444658f, 1.0f, 1.0f};

    // ---- user interface ----
    Ref<GameObject> gameplayUI, button_Store, button_dailyReward, button_Name, button_CloseMrec, ui_Store;
    Ref<GameObject> hapticImage, soundImage, musicImage;
    bool showTutorial = false;
    bool showingSettings = false;
    bool bonusOnce = false;
    Ref<GameObject> ui_levelFail, ui_swipe, ui_coin, ui_tutorialSwipe, ui_BonusPlayUI, ui_levelMenu,
        ui_winMultiplier, ui_unlockShape, ui_claimDonut, ui_exitPanel, ui_settingButton, ui_SettingPanel,
        ui_magnetButton;
    Ref<Text> levelText;
    Ref<GameObject> ui_DrawPanel, ui_IncreaseSpeed, ui_IncreaseScore, ui_Shield, speedAdButton, scoreAdButton,
        shieldAdButton, PriceSpeed, PriceScore, PriceShield;
    Ref<Text> priceSpeedText, priceScoreText, priceShieldText;
    Ref<ParticleSystem> speedParticle, scoreParticle, shieldParticle;
    Ref<GameObject> ui_dailyRewardPanel, ui_NoInternetPanel;

    // ---- level state and content ----
    std::vector<int> playedLevels;
    Ref<GameObject> Snake;
    Ref<GameObject> Levels, BonusLevels;
    std::vector<std::shared_ptr<Material>> donutMaterials;
    int m_currentLevel = 1;
    int m_levelActive = 1;
    int checkBonusLevel = 0;
    bool isBonusLevel = false;
    ClipRef s_knifeCut, s_stackAdd, s_levelComplete, s_levelFail, s_coinAdd, s_music, s_chewingSound,
        s_crowdSound, s_pass, s_fry, s_thief, s_special, s_reward, s_addcash;
    std::vector<std::shared_ptr<Material>> juiceColors;
    Ref<GameObject> donutTop;
    Ref<GameObject> activeLevel;
    Ref<GameObject> cameraTarget;
    int reviewCount = 1;
    int speedPrice = 40, scorePrice = 40, shieldPrice = 40;
    bool UpdateScoreWithCash = true, UpdateSpeedWithCash = true, UpdateShieldWithCash = true;
    Vec3 startV{0, 0, 0};
    Ref<GameObject> AdsManager;
    Ref<MaxAdsManager> MaxAds;
    Ref<Image> levelMenuBar;
    int playedBonusLvlCount = 0;
    std::string playerName;
    int gameSetting = 0;
    int moveCamera = 0;
    int leveltype = 0;
    std::vector<Ref<GameObject>> _Tops;

    // ---- lifecycle (game_flow/game_manager.cpp) ----
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void LoadScene();
    void InitializeLevel();
    void OnLevelLoaded();
    void PlaceStartingDonut();
    void OnLevelStarted();
    void ScoreMultiplier();
    void OnLevelCompleted();
    void LevelComplete();
    void LevelFail();
    void ShowFailAd();
    void Restart();
    void Revive();
    void ReviveLevel();
    void ReloadScene();
    void ShowSpinner();
    void ShowInterstitialAd();
    // The one gateway for rewarded ads; the callback runs only when the reward is granted.
    // Returns whether an ad went up: the SDK had one ready to show. Callers that stop the run
    // for the ad stop it only then.
    bool ShowRewardedAds(std::function<void()> m_RewardRecieved);

    // ---- coins and boosts (game_flow/game_manager_coins.cpp) ----
    // Adds x (negative to pay) to the saved wallet and shows the balance on the coin counter.
    // The balance stops at the 32-bit limit and never goes below 0: paying more than it holds
    // is the caller's bug (an assertion; a release build stops at 0 and logs it).
    void UpdateCoins(int x);
    void AnimateCash(int x) { UpdateCoins(x); }
    // The two halves of UpdateCoins, for a payment saved in a group with what it buys: the
    // balance after adding x (the same limits; nothing saved) and the counter showing a balance.
    int BalanceAfter(int x) const;
    void ShowBalance(int balance);
    static std::string ScoreShow(int p_coins);
    // Reloads the boost prices (a saved price below 40 reads 40) and switches each boost button
    // between its price tag and its ad marker.
    void UpdateBoostButtonUI();
    void SetPlayerSpeed(float m_Speed);
    void LevelFinishReward();
    // The boost buttons: pay with coins while the button shows a price (balance and price are
    // checked again at the press), otherwise ask for a rewarded ad.
    void UpdateSpeed();
    void UpdateScore();
    void UpdateShield();
    // The magnet: free the first time, afterwards for a rewarded ad.
    void GetMagnetReward();
    // The boosts' effects; each plays s_stackAdd and a MediumImpact pulse first.
    void IncreaseSpeed();
    void IncreaseScore();
    void IncreaseShield();
    void GetMagnet();
    void GetShield();

    // ---- menus and panels (game_flow/game_manager_menus.cpp) ----
    void UpdateLevelMenu(float f);
    void ShowExitPanel();
    void HideExitPanel();
    void CloseApp();
    void ShowMRECAd();
    void HideMRECAd();
    void ShowBannerAd();
    void HideDailyRewardpanel();
    void ShowDailyRewardPanel();

    // Settings panel and its three toggles (flag, saved key, icons; haptics also the output
    // switch, music also stops or starts again from its beginning).
    void SettingButtonClicked();
    void ShowSettings();
    void HideSettings();
    void ToggleHaptic();
    void ToggleSound();
    void ToggleMusic();

    // The store panel and its tutorial.
    void ShowStore();
    void HideStore();
    void HideStoreTutorial();

    void OpenDrawPanel();
    void CloseDrawPanel();
    void ShowNoInternetPanel();
    void HideNoInternetPanel();

    // The store dresses the chain in the selected shape or hand.
    void ChangeDonutShape();
    void ChangeHand();

    void StartLeaderBoard();
    // Kept for the controls that are bound to them; they do nothing.
    void OffLeaderBoard() {}
    void OpenAdInspect() {}
    void CheckedForInternet() {}

    // The unicorn's blow: the head releases its donuts at pos.
    void UnicornHit(Vec3 pos);
    // The win screen's way on: hides it and the claim panel and starts the unlock panel.
    void ShowUnlockPanel();
    void ShowClaim();
    void HideClaim();

private:
    // The reward callbacks are made once and reused; each acts on the current instance.
    std::function<void()> reviveReward_;
    std::function<void()> speedReward_, scoreReward_, shieldReward_, magnetReward_;
    // One paid boost button: pays with coins when its button offers a price and the wallet
    // still holds it, else asks for an ad.
    enum class Boost { Speed, Score, Shield };
    void BuyBoost(Boost boost);
};

}  // namespace fl
