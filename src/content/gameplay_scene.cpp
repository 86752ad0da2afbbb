#include "content/gameplay_scene.h"

#include <string>

#include "content/level_files.h"
#include "content/sound_library.h"
#include "content/templates.h"
#include "game_flow/game_manager.h"
#include "level/object_pool.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

void LaterLevelStart::Update() {
    if (!GameConstants::LevelStarted || GameConstants::IsPlayerMoving) return;
    GameManager* gm = GameManager::inst.get();
    if (!gm || !gm->ui_swipe || !gm->ui_swipe->activeInHierarchy()) return;
    const PlayerMovement* movement = GetComponent<PlayerMovement>();
    SnakeController* snake = GetComponent<SnakeController>();
    if (!movement || !snake) return;
    const Vec3 d = transform().position() - movement->startingPos;
    if (glm::dot(d, d) >= 1e-10f) snake->StartMovement();
}

namespace {

// ---- UI helpers ----

GameObject* Element(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, bool shown = true) {
    GameObject* g = w.CreateGameObject(name, &parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    g->SetActive(shown);
    return g;
}

Image* AddImage(GameObject* g, Color c, bool takesPresses, const char* sprite = "") {
    auto* img = g->AddComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    img->raycastTarget = takesPresses;
    return img;
}

Text* AddText(GameObject* g, const std::string& text, float size, Color c = Color(1, 1, 1, 1)) {
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->raycastTarget = false;
    return t;
}

Button* AddButton(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, const std::string& label,
                  Color c, bool shown = true) {
    GameObject* g = Element(w, parent, name, size, at, shown);
    AddImage(g, c, true, "rounded");
    GameObject* l = Element(w, g->transform(), "Label", size, Vec2(0, 0));
    AddText(l, label, 44);
    return g->AddComponent<Button>();
}

// A full-screen panel that takes every press while it is up.
GameObject* Panel(World& w, Transform& parent, const char* name, const std::string& title, Color c) {
    GameObject* g = Element(w, parent, name, Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0), false);
    AddImage(g, c, true);
    GameObject* t = Element(w, g->transform(), "Title", Vec2(1000, 160), Vec2(0, 500));
    AddText(t, title, 90);
    return g;
}

// Two children: 0 shown while the setting is on, 1 while it is off.
GameObject* Toggle(World& w, Transform& parent, const char* name, Vec2 at, const std::string& label) {
    GameObject* g = Element(w, parent, name, Vec2(600, 140), at);
    AddImage(g, Color(1, 1, 1, 0.9f), true, "rounded");
    AddText(Element(w, g->transform(), "On", Vec2(600, 140), Vec2(0, 0)), label + ": ON", 50, Color(0.2f, 0.6f, 0.3f, 1));
    AddText(Element(w, g->transform(), "Off", Vec2(600, 140), Vec2(0, 0), false), label + ": OFF", 50,
            Color(0.6f, 0.3f, 0.3f, 1));
    g->AddComponent<Button>();
    return g;
}

// The boost row along the bottom: four buttons inside the screen's width, low enough to leave the
// middle of the lower third, where a thumb starts its swipe, to the track.
constexpr Vec2 kBoostSize{220, 210};
constexpr float kBoostRowY = -775;
constexpr float kBoostColumnX[] = {-375, -125, 125, 375};

// A boost button with its price tag (a label inside) and its ad marker.
void Boost(World& w, Transform& parent, const char* name, Vec2 at, const std::string& label, Ref<GameObject>& button,
           Ref<GameObject>& priceTag, Ref<Text>& priceText, Ref<GameObject>& adMarker) {
    GameObject* g = Element(w, parent, name, kBoostSize, at, false);
    AddImage(g, Color(0.55f, 0.35f, 0.8f, 1), true, "rounded");
    g->AddComponent<Button>();
    AddText(Element(w, g->transform(), "Name", Vec2(kBoostSize.x, 80), Vec2(0, 50)), label, 40);
    GameObject* tag = Element(w, g->transform(), "Price", Vec2(200, 70), Vec2(0, -60));
    AddImage(tag, Color(1, 0.85f, 0.3f, 1), false, "rounded");
    priceText = AddText(Element(w, tag->transform(), "PriceText", Vec2(200, 70), Vec2(0, 0)), "40", 40, Color(0.3f, 0.2f, 0.1f, 1));
    GameObject* ad = Element(w, g->transform(), "Ad", Vec2(200, 70), Vec2(0, -60), false);
    AddImage(ad, Color(0.3f, 0.8f, 0.4f, 1), false, "rounded");
    AddText(Element(w, ad->transform(), "AdText", Vec2(200, 70), Vec2(0, 0)), "AD", 40);
    button = g;
    priceTag = tag;
    adMarker = ad;
}

void AssignClips(GameManager& gm) {
    auto clip = [](const char* name) -> ClipRef { return SoundLibrary::Has(name) ? SoundLibrary::Get(name) : nullptr; };
    gm.s_knifeCut = clip("s_knifeCut");
    gm.s_stackAdd = clip("s_stackAdd");
    gm.s_levelComplete = clip("s_levelComplete");
    gm.s_levelFail = clip("s_levelFail");
    gm.s_coinAdd = clip("s_coinAdd");
    gm.s_music = clip("s_music");
    gm.s_chewingSound = clip("s_chewingSound");
    gm.s_crowdSound = clip("s_crowdSound");
    gm.s_pass = clip("s_pass");
    gm.s_fry = clip("s_fry");
    gm.s_thief = clip("s_thief");
    gm.s_special = clip("s_special");
    gm.s_reward = clip("s_reward");
    gm.s_addcash = clip("s_addcash");
}

}  // namespace

void BuildGameplayScene(World& w) {
    std::string error;
    if (!LevelFiles::EnsureLoaded(error)) {
        // The app checks the level files before it starts; a scene built without them is empty.
        Log::Error(error);
        Application::Quit();
        return;
    }

    // ---- camera ----
    GameObject* camObject = w.CreateGameObject("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition(Vec3(0, 13, -9));
    camObject->transform().SetEulerAngles(Vec3(30, 0, 0));
    auto* camera = camObject->AddComponent<Camera>();
    auto* follow = camObject->AddComponent<AdvancedCamFollow>();
    camObject->AddComponent<CameraShake>();

    // ---- the head ----
    // The head is the player's root object: the starting donut is placed where that root is, and
    // after a revive that has to be where the head stopped, not where the level began.
    GameObject* head = w.CreateGameObject("Snake");
    auto* headBox = head->AddComponent<BoxCollider>();
    headBox->isTrigger = true;
    headBox->size = Vec3(1.6f, 1.0f, 1.6f);
    head->AddComponent<Rigidbody>()->isKinematic = true;
    auto* drag = head->AddComponent<TouchTranslate>();
    drag->multiplier = 12.0f;
    drag->damping = 14.0f;
    auto* movement = head->AddComponent<PlayerMovement>();
    auto* snake = head->AddComponent<SnakeController>();
    head->AddComponent<LaterLevelStart>();
    follow->targets[0] = head;

    // Child 0 rides at the donuts' height: leaving a gate puts the head's child 0 back at world
    // y 0.45, which is then where it already is.
    GameObject* hands = w.CreateGameObject("Hands", &head->transform());
    hands->transform().localPosition = Vec3(0, 0.45f, 0);
    static const auto handMaterial = Material::Create("hand", Color(1, 0.85f, 0.75f, 1), 0.3f);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* hand = w.CreateGameObject(side < 0 ? "HandLeft" : "HandRight", &hands->transform());
        hand->transform().localPosition = Vec3(side * 1.1f, 0.0f, 0.4f);
        hand->transform().localScale = Vec3(0.45f, 0.35f, 0.7f);
        hand->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(handMaterial);
        (side < 0 ? snake->handObjLeft : snake->handObjRight) = hand;
    }
    GameObject* magnet = w.CreateGameObject("MagnetVolume", &head->transform());
    auto* magnetBox = magnet->AddComponent<BoxCollider>();
    magnetBox->isTrigger = true;
    magnetBox->size = Vec3(11, 2, 4);
    snake->MagnetObject = magnet;
    snake->MagnetParticle = magnet->AddComponent<ParticleSystem>();

    // World-space canvas over the head: pop-up point, cash display, power-up icons.
    GameObject* popCanvas = w.CreateGameObject("PopupCanvas", &head->transform());
    auto* pc = popCanvas->AddComponent<Canvas>();
    pc->renderMode = RenderMode::WorldSpace;
    popCanvas->AddComponent<RectTransform>()->sizeDelta = Vec2(8, 4);
    popCanvas->transform().localPosition = Vec3(0, 3, 0);
    Element(w, popCanvas->transform(), "PopupPoint", Vec2(1, 1), Vec2(0, 1.5f));
    GameObject* cashDisplay = Element(w, popCanvas->transform(), "CashDisplay", Vec2(3, 1), Vec2(-3.5f, 1.5f));
    AddImage(cashDisplay, Color(0.2f, 0.7f, 0.3f, 0.9f), false, "rounded");
    GameObject* cashText = Element(w, cashDisplay->transform(), "CashText", Vec2(3, 1), Vec2(0, 0));
    snake->m_cashText = AddText(cashText, "$1", 0.8f);
    snake->MagnetImg = Element(w, popCanvas->transform(), "MagnetImg", Vec2(0.8f, 0.8f), Vec2(-0.9f, 2.5f), false);
    AddImage(snake->MagnetImg.get(), Color(1, 0.3f, 0.3f, 1), false, "magnet");
    snake->ShieldImg = Element(w, popCanvas->transform(), "ShieldImg", Vec2(0.8f, 0.8f), Vec2(-0.9f, 2.5f), false);
    AddImage(snake->ShieldImg.get(), Color(0.3f, 0.6f, 1, 1), false, "shield");

    snake->m_BodyParts = w.CreateGameObject("m_BodyParts");
    snake->passedDonuts = w.CreateGameObject("passedDonuts");
    snake->changePrefab = Templates::ChangePrefabTable();
    snake->donutGap = 4.5f;

    // ---- the pop-up pool ----
    GameObject* poolObject = w.CreateGameObject("ObjectPool");
    auto* pool = poolObject->AddComponent<ObjectPool>();
    pool->objectToPool = Templates::PricePopup();
    pool->amountToPool = 12;

    // ---- levels ----
    GameObject* levels = w.CreateGameObject("Levels");
    for (const LevelFile& level : LevelFiles::Normal()) LevelFiles::Build(w, level, &levels->transform());
    GameObject* bonusLevels = w.CreateGameObject("BonusLevels");
    for (const LevelFile& level : LevelFiles::Bonus()) LevelFiles::Build(w, level, &bonusLevels->transform());

    GameObject* cameraTarget = w.CreateGameObject("CameraTarget");
    cameraTarget->transform().SetPosition(Vec3(0, 0, 6));

    // ---- screen canvas ----
    GameObject* canvasObject = w.CreateGameObject("Canvas");
    canvasObject->AddComponent<RectTransform>()->sizeDelta = {kUiReferenceWidth, kUiReferenceHeight};
    canvasObject->AddComponent<Canvas>();
    Transform& ui = canvasObject->transform();

    GameObject* gmObject = w.CreateGameObject("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->mainCam = camera;
    gm->PlayerController = snake;
    gm->PlayerMovement = movement;
    gm->Snake = head;
    gm->Levels = levels;
    gm->BonusLevels = bonusLevels;
    gm->cameraTarget = cameraTarget;
    // 0: the juice poured by juice gates, 1: the fried look.
    gm->donutMaterials = {Material::Create("juice", Color(0.93f, 0.35f, 0.5f, 1), 0.9f),
                          Material::Create("fried", Color(0.62f, 0.38f, 0.18f, 1), 0.3f)};
    AssignClips(*gm);

    gm->gameplayUI = Element(w, ui, "GameplayUI", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
    Transform& play = gm->gameplayUI->transform();

    GameObject* levelMenu = Element(w, play, "ui_levelMenu", Vec2(700, 120), Vec2(0, 820));
    GameObject* barBack = Element(w, levelMenu->transform(), "BarBack", Vec2(600, 40), Vec2(0, -20));  // child 0
    AddImage(barBack, Color(1, 1, 1, 0.6f), false, "rounded");
    GameObject* barFill = Element(w, barBack->transform(), "BarFill", Vec2(600, 40), Vec2(0, 0));  // child 0 of it
    AddImage(barFill, Color(0.95f, 0.45f, 0.6f, 1), false, "rounded")->fillAmount = 0.0f;
    gm->levelText = AddText(Element(w, levelMenu->transform(), "LevelText", Vec2(600, 70), Vec2(0, 40)), "LEVEL 1", 54);
    gm->ui_levelMenu = levelMenu;

    GameObject* coins = Element(w, play, "ui_coin", Vec2(300, 100), Vec2(360, 700));
    AddImage(Element(w, coins->transform(), "CoinIcon", Vec2(80, 80), Vec2(-100, 0)), Color(1, 0.8f, 0.2f, 1), false, "coin");
    AddText(Element(w, coins->transform(), "CoinText", Vec2(200, 90), Vec2(40, 0)), "100", 56);  // child 1
    gm->ui_coin = coins;

    gm->ui_swipe = Element(w, play, "ui_swipe", Vec2(900, 140), Vec2(0, -520));
    AddText(gm->ui_swipe.get(), "SWIPE TO PLAY", 72, Color(1, 1, 1, 1));
    gm->ui_tutorialSwipe = Element(w, play, "ui_tutorialSwipe", Vec2(900, 140), Vec2(0, -360), false);
    AddText(gm->ui_tutorialSwipe.get(), "Visit the store!", 60);

    Button* settingsButton = AddButton(w, play, "ui_settingButton", Vec2(130, 130), Vec2(-440, 700), "SET", Color(0.4f, 0.4f, 0.5f, 1));
    gm->ui_settingButton = &settingsButton->gameObject();
    gm->button_Store = &AddButton(w, play, "button_Store", Vec2(200, 130), Vec2(-420, 520), "STORE", Color(0.9f, 0.5f, 0.3f, 1), false)->gameObject();
    gm->button_dailyReward = &AddButton(w, play, "button_dailyReward", Vec2(200, 130), Vec2(420, 520), "DAILY", Color(0.3f, 0.6f, 0.9f, 1))->gameObject();
    gm->button_Name = &AddButton(w, play, "button_Name", Vec2(200, 110), Vec2(0, 560), "NAME", Color(0.6f, 0.6f, 0.6f, 1), false)->gameObject();
    gm->button_CloseMrec = &AddButton(w, play, "button_CloseMrec", Vec2(90, 90), Vec2(300, -150), "X", Color(0.2f, 0.2f, 0.2f, 1), false)->gameObject();

    GameObject* magnetButton = Element(w, play, "ui_magnetButton", kBoostSize, Vec2(kBoostColumnX[0], kBoostRowY), false);
    AddImage(magnetButton, Color(0.9f, 0.3f, 0.35f, 1), true, "rounded");
    magnetButton->AddComponent<Button>();
    AddText(Element(w, magnetButton->transform(), "Name", Vec2(kBoostSize.x, 80), Vec2(0, 50)), "MAGNET", 40);  // child 0
    AddText(Element(w, magnetButton->transform(), "Free", Vec2(200, 70), Vec2(0, -60)), "FREE", 40);   // child 1
    Element(w, magnetButton->transform(), "Icon", Vec2(80, 80), Vec2(0, 0));                           // child 2
    GameObject* magnetAd = Element(w, magnetButton->transform(), "Ad", Vec2(200, 70), Vec2(0, -60), false);  // child 3
    AddText(magnetAd, "AD", 40);
    gm->ui_magnetButton = magnetButton;
    Boost(w, play, "ui_IncreaseSpeed", Vec2(kBoostColumnX[1], kBoostRowY), "SPEED", gm->ui_IncreaseSpeed, gm->PriceSpeed, gm->priceSpeedText, gm->speedAdButton);
    Boost(w, play, "ui_IncreaseScore", Vec2(kBoostColumnX[2], kBoostRowY), "SCORE", gm->ui_IncreaseScore, gm->PriceScore, gm->priceScoreText, gm->scoreAdButton);
    Boost(w, play, "ui_Shield", Vec2(kBoostColumnX[3], kBoostRowY), "SHIELD", gm->ui_Shield, gm->PriceShield, gm->priceShieldText, gm->shieldAdButton);
    gm->speedParticle = head->AddComponent<ParticleSystem>();
    gm->scoreParticle = head->AddComponent<ParticleSystem>();
    gm->shieldParticle = head->AddComponent<ParticleSystem>();

    snake->fpsMeter = AddText(Element(w, ui, "fpsMeter", Vec2(240, 60), Vec2(-400, -900)), "", 32, Color(1, 1, 1, 0.7f));

    // ---- panels ----
    GameObject* settings = Panel(w, ui, "ui_SettingPanel", "SETTINGS", Color(0.2f, 0.2f, 0.3f, 0.85f));
    gm->ui_SettingPanel = settings;
    gm->hapticImage = Toggle(w, settings->transform(), "hapticImage", Vec2(0, 200), "HAPTICS");
    gm->soundImage = Toggle(w, settings->transform(), "soundImage", Vec2(0, 0), "SOUND");
    gm->musicImage = Toggle(w, settings->transform(), "musicImage", Vec2(0, -200), "MUSIC");
    gm->ui_Store = Panel(w, ui, "ui_Store", "STORE", Color(0.95f, 0.7f, 0.5f, 0.95f));
    gm->ui_levelFail = Panel(w, ui, "ui_levelFail", "LEVEL FAILED", Color(0.5f, 0.2f, 0.25f, 0.9f));
    gm->ui_BonusPlayUI = Panel(w, ui, "ui_BonusPlayUI", "BONUS LEVEL", Color(0.4f, 0.3f, 0.7f, 0.9f));
    gm->ui_winMultiplier = Panel(w, ui, "ui_winMultiplier", "LEVEL COMPLETE", Color(0.3f, 0.6f, 0.4f, 0.9f));
    gm->ui_unlockShape = Panel(w, ui, "ui_unlockShape", "NEW SHAPE", Color(0.3f, 0.5f, 0.7f, 0.9f));
    gm->ui_claimDonut = Panel(w, ui, "ui_claimDonut", "CLAIM", Color(0.7f, 0.5f, 0.3f, 0.9f));
    gm->ui_DrawPanel = Panel(w, ui, "ui_DrawPanel", "DRAW", Color(0.5f, 0.5f, 0.5f, 0.9f));
    gm->ui_NoInternetPanel = Panel(w, ui, "ui_NoInternetPanel", "NO INTERNET", Color(0.3f, 0.3f, 0.3f, 0.9f));
    GameObject* dailyHolder = Element(w, ui, "DailyReward", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
    gm->ui_dailyRewardPanel = Panel(w, dailyHolder->transform(), "ui_dailyRewardPanel", "DAILY REWARD",
                                    Color(0.3f, 0.5f, 0.8f, 0.9f));
    GameObject* exitPanel = Panel(w, ui, "ui_exitPanel", "LEAVE THE GAME?", Color(0.1f, 0.1f, 0.15f, 0.85f));
    gm->ui_exitPanel = exitPanel;
    Ref<GameManager> gmRef = gm;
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
