#include "content/gameplay_hud.h"

#include <string>

#include "content/ui_builders.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {
namespace {

// ---- HUD parts ----

void BuildLevelMenu(World& w, Transform& play, GameManager& gm) {
    GameObject* levelMenu = Element(w, play, "ui_levelMenu", Vec2(700, 120), Vec2(0, 820));
    GameObject* barBack = Element(w, levelMenu->transform(), "BarBack", Vec2(600, 40), Vec2(0, -20));  // child 0
    AddImage(barBack, Color(1, 1, 1, 0.6f), false, "rounded");
    GameObject* barFill = Element(w, barBack->transform(), "BarFill", Vec2(600, 40), Vec2(0, 0));  // child 0 of it
    AddImage(barFill, Color(0.95f, 0.45f, 0.6f, 1), false, "rounded")->fillAmount = 0.0f;
    gm.levelText = AddText(Element(w, levelMenu->transform(), "LevelText", Vec2(600, 70), Vec2(0, 40)), "LEVEL 1", 54);
    gm.ui_levelMenu = levelMenu;
}

void BuildCoinCounter(World& w, Transform& play, GameManager& gm) {
    GameObject* coins = Element(w, play, "ui_coin", Vec2(300, 100), Vec2(360, 700));
    AddImage(Element(w, coins->transform(), "CoinIcon", Vec2(80, 80), Vec2(-100, 0)), Color(1, 0.8f, 0.2f, 1), false, "coin");
    AddText(Element(w, coins->transform(), "CoinText", Vec2(200, 90), Vec2(40, 0)), "100", 56);  // child 1
    gm.ui_coin = coins;
}

void BuildSwipeHints(World& w, Transform& play, GameManager& gm) {
    gm.ui_swipe = Element(w, play, "ui_swipe", Vec2(900, 140), Vec2(0, -520));
    AddText(gm.ui_swipe.get(), "SWIPE TO PLAY", 72, Color(1, 1, 1, 1));
    gm.ui_tutorialSwipe = Element(w, play, "ui_tutorialSwipe", Vec2(900, 140), Vec2(0, -360), false);
    AddText(gm.ui_tutorialSwipe.get(), "Visit the store!", 60);
}

GameObject* ButtonObject(Button* b) { return &b->gameObject(); }

void BuildTopButtons(World& w, Transform& play, GameManager& gm) {
    gm.ui_settingButton = ButtonObject(
        AddButton(w, play, "ui_settingButton", Vec2(130, 130), Vec2(-440, 700), "SET", Color(0.4f, 0.4f, 0.5f, 1)));
    gm.button_Store = ButtonObject(AddButton(w, play, "button_Store", Vec2(200, 130), Vec2(-420, 520), "STORE",
                                             Color(0.9f, 0.5f, 0.3f, 1), false));
    gm.button_dailyReward = ButtonObject(AddButton(w, play, "button_dailyReward", Vec2(200, 130), Vec2(420, 520),
                                                   "DAILY", Color(0.3f, 0.6f, 0.9f, 1)));
    gm.button_Name = ButtonObject(
        AddButton(w, play, "button_Name", Vec2(200, 110), Vec2(0, 560), "NAME", Color(0.6f, 0.6f, 0.6f, 1), false));
    gm.button_CloseMrec = ButtonObject(
        AddButton(w, play, "button_CloseMrec", Vec2(90, 90), Vec2(300, -150), "X", Color(0.2f, 0.2f, 0.2f, 1), false));
}

// ---- the boost row ----

// Four buttons inside the screen's width, low enough to leave the middle of the lower third,
// where a thumb starts its swipe, to the track.
constexpr Vec2 kBoostSize{220, 210};
constexpr float kBoostRowY = -775;
constexpr float kBoostColumnX[] = {-375, -125, 125, 375};

Vec2 BoostSlot(int column) { return Vec2(kBoostColumnX[column], kBoostRowY); }

// The magnet is free once per level and otherwise shown for an ad: its children are the name
// (0), the free label (1), the icon (2) and the ad marker (3).
void BuildMagnetButton(World& w, Transform& play, GameManager& gm) {
    GameObject* magnetButton = Element(w, play, "ui_magnetButton", kBoostSize, BoostSlot(0), false);
    AddImage(magnetButton, Color(0.9f, 0.3f, 0.35f, 1), true, "rounded");
    magnetButton->AddComponent<Button>();
    AddText(Element(w, magnetButton->transform(), "Name", Vec2(kBoostSize.x, 80), Vec2(0, 50)), "MAGNET", 40);  // child 0
    AddText(Element(w, magnetButton->transform(), "Free", Vec2(200, 70), Vec2(0, -60)), "FREE", 40);   // child 1
    Element(w, magnetButton->transform(), "Icon", Vec2(80, 80), Vec2(0, 0));                           // child 2
    GameObject* magnetAd = Element(w, magnetButton->transform(), "Ad", Vec2(200, 70), Vec2(0, -60), false);  // child 3
    AddText(magnetAd, "AD", 40);
    gm.ui_magnetButton = magnetButton;
}

// A paid boost with its price tag (a label inside) and its ad marker.
void BuildBoost(World& w, Transform& play, const char* name, int column, const std::string& label,
                Ref<GameObject>& button, Ref<GameObject>& priceTag, Ref<Text>& priceText, Ref<GameObject>& adMarker) {
    GameObject* g = Element(w, play, name, kBoostSize, BoostSlot(column), false);
    AddImage(g, Color(0.55f, 0.35f, 0.8f, 1), true, "rounded");
    g->AddComponent<Button>();
    AddText(Element(w, g->transform(), "Name", Vec2(kBoostSize.x, 80), Vec2(0, 50)), label, 40);
    GameObject* tag = Element(w, g->transform(), "Price", Vec2(200, 70), Vec2(0, -60));
    AddImage(tag, Color(1, 0.85f, 0.3f, 1), false, "rounded");
    priceText = AddText(Element(w, tag->transform(), "PriceText", Vec2(200, 70), Vec2(0, 0)), "40", 40,
                        Color(0.3f, 0.2f, 0.1f, 1));
    GameObject* ad = Element(w, g->transform(), "Ad", Vec2(200, 70), Vec2(0, -60), false);
    AddImage(ad, Color(0.3f, 0.8f, 0.4f, 1), false, "rounded");
    AddText(Element(w, ad->transform(), "AdText", Vec2(200, 70), Vec2(0, 0)), "AD", 40);
    button = g;
    priceTag = tag;
    adMarker = ad;
}

}  // namespace

void BuildHud(World& w, Transform& canvas, GameManager& gm) {
    gm.gameplayUI = Element(w, canvas, "GameplayUI", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
    Transform& play = gm.gameplayUI->transform();
    BuildLevelMenu(w, play, gm);
    BuildCoinCounter(w, play, gm);
    BuildSwipeHints(w, play, gm);
    BuildTopButtons(w, play, gm);
}

void BuildBoostRow(World& w, GameManager& gm, GameObject& head) {
    Transform& play = gm.gameplayUI->transform();
    BuildMagnetButton(w, play, gm);
    BuildBoost(w, play, "ui_IncreaseSpeed", 1, "SPEED", gm.ui_IncreaseSpeed, gm.PriceSpeed, gm.priceSpeedText,
               gm.speedAdButton);
    BuildBoost(w, play, "ui_IncreaseScore", 2, "SCORE", gm.ui_IncreaseScore, gm.PriceScore, gm.priceScoreText,
               gm.scoreAdButton);
    BuildBoost(w, play, "ui_Shield", 3, "SHIELD", gm.ui_Shield, gm.PriceShield, gm.priceShieldText, gm.shieldAdButton);
    gm.speedParticle = head.AddComponent<ParticleSystem>();
    gm.scoreParticle = head.AddComponent<ParticleSystem>();
    gm.shieldParticle = head.AddComponent<ParticleSystem>();
}

void BuildFpsMeter(World& w, Transform& canvas, SnakeController& snake) {
    snake.fpsMeter = AddText(Element(w, canvas, "fpsMeter", Vec2(240, 60), Vec2(-400, -900)), "", 32, Color(1, 1, 1, 0.7f));
}

// ---- panels ----

void BuildSettingPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* settings = Panel(w, canvas, "ui_SettingPanel", "SETTINGS", Color(0.2f, 0.2f, 0.3f, 0.85f));
    gm.ui_SettingPanel = settings;
    gm.hapticImage = Toggle(w, settings->transform(), "hapticImage", Vec2(0, 200), "HAPTICS");
    gm.soundImage = Toggle(w, settings->transform(), "soundImage", Vec2(0, 0), "SOUND");
    gm.musicImage = Toggle(w, settings->transform(), "musicImage", Vec2(0, -200), "MUSIC");
}

void BuildStorePanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_Store = Panel(w, canvas, "ui_Store", "STORE", Color(0.95f, 0.7f, 0.5f, 0.95f));
}

void BuildLevelFailPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_levelFail = Panel(w, canvas, "ui_levelFail", "LEVEL FAILED", Color(0.5f, 0.2f, 0.25f, 0.9f));
}

void BuildBonusPlayPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_BonusPlayUI = Panel(w, canvas, "ui_BonusPlayUI", "BONUS LEVEL", Color(0.4f, 0.3f, 0.7f, 0.9f));
}

void BuildWinMultiplierPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_winMultiplier = Panel(w, canvas, "ui_winMultiplier", "LEVEL COMPLETE", Color(0.3f, 0.6f, 0.4f, 0.9f));
}

void BuildUnlockShapePanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_unlockShape = Panel(w, canvas, "ui_unlockShape", "NEW SHAPE", Color(0.3f, 0.5f, 0.7f, 0.9f));
}

void BuildClaimDonutPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_claimDonut = Panel(w, canvas, "ui_claimDonut", "CLAIM", Color(0.7f, 0.5f, 0.3f, 0.9f));
}

void BuildDrawPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_DrawPanel = Panel(w, canvas, "ui_DrawPanel", "DRAW", Color(0.5f, 0.5f, 0.5f, 0.9f));
}

void BuildNoInternetPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_NoInternetPanel = Panel(w, canvas, "ui_NoInternetPanel", "NO INTERNET", Color(0.3f, 0.3f, 0.3f, 0.9f));
}

// The game shows the panel's parent at every level start, so the panel gets a holder of its own
// ("DailyReward") rather than the canvas.
void BuildDailyRewardPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* holder = Element(w, canvas, "DailyReward", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
    gm.ui_dailyRewardPanel =
        Panel(w, holder->transform(), "ui_dailyRewardPanel", "DAILY REWARD", Color(0.3f, 0.5f, 0.8f, 0.9f));
}

// What the face ending ate, one row per counter: each row's label is its child 0.
void BuildResultPanels(World& w, Transform& canvas, SnakeController& snake) {
    auto panel = [&](const char* name, std::initializer_list<const char*> rows) {
        const float rowHeight = 110;
        const float height = rowHeight * static_cast<float>(rows.size()) + 40;
        GameObject* p = Element(w, canvas, name, Vec2(520, height), Vec2(-240, 300), false);
        AddImage(p, Color(1, 1, 1, 0.85f), false, "rounded");
        float y = height / 2 - 20 - rowHeight / 2;
        for (const char* row : rows) {
            GameObject* r = Element(w, p->transform(), row, Vec2(480, rowHeight), Vec2(0, y));
            AddText(Element(w, r->transform(), "Count", Vec2(200, rowHeight), Vec2(120, 0)), "X0", 56,
                    Color(0.25f, 0.2f, 0.3f, 1));
            AddText(Element(w, r->transform(), "Name", Vec2(260, rowHeight), Vec2(-100, 0)), row, 44,
                    Color(0.4f, 0.35f, 0.45f, 1));
            y -= rowHeight;
        }
        return p;
    };
    snake._resultpanel =
        panel("_resultpanel", {"Onion", "Lettuce", "Chilli", "Poop", "Cheese", "Tomato", "Pattie", "Bacon"});
    snake._resultpanelcandy = panel("_resultpanelcandy", {"Candy 1", "Candy 2", "Candy 3", "Candy 4", "Candy 5", "Poop"});
}

void BuildExitPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* exitPanel = Panel(w, canvas, "ui_exitPanel", "LEAVE THE GAME?", Color(0.1f, 0.1f, 0.15f, 0.85f));
    gm.ui_exitPanel = exitPanel;
    Ref<GameManager> gmRef = &gm;
    AddButton(w, exitPanel->transform(), "No", Vec2(300, 140), Vec2(-180, 0), "NO", Color(0.3f, 0.7f, 0.4f, 1))
        ->onClick.AddListener([gmRef] {
            if (GameManager* g = gmRef.get()) g->HideExitPanel();
        });
    AddButton(w, exitPanel->transform(), "Yes", Vec2(300, 140), Vec2(180, 0), "YES", Color(0.8f, 0.3f, 0.3f, 1))
        ->onClick.AddListener([gmRef] {
            if (GameManager* g = gmRef.get()) g->CloseApp();
        });
}

}  // namespace fl
