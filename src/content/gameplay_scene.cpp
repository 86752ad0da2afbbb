#include "content/gameplay_scene.h"

#include <set>
#include <string>

#include "chain/magnet_script.h"
#include "content/chain_effects.h"
#include "content/gameplay_hud.h"
#include "content/level_files.h"
#include "content/sound_library.h"
#include "content/hand_looks.h"
#include "content/templates.h"
#include "content/ui_builders.h"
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
    // The swipe hint is also shown behind the reward screens (the head is already back at the
    // start then): only a loaded level's start screen starts a run.
    for (const Ref<GameObject>* panel : {&gm->ui_winMultiplier, &gm->ui_unlockShape, &gm->ui_claimDonut,
                                         &gm->ui_levelFail, &gm->ui_BonusPlayUI})
        if (*panel && (*panel)->activeInHierarchy()) return;
    const PlayerMovement* movement = GetComponent<PlayerMovement>();
    SnakeController* snake = GetComponent<SnakeController>();
    if (!movement || !snake || snake->finishlineCrossed) return;
    const Vec3 d = transform().position() - movement->startingPos;
    if (glm::dot(d, d) >= 1e-10f) snake->StartMovement();
}

namespace {
std::set<int>& OfferedLevels() {
    static std::set<int> offered;
    return offered;
}
}  // namespace

void BonusOfferMoment::ForgetOffers() { OfferedLevels().clear(); }

void BonusOfferMoment::Update() {
    GameManager* gm = GameManager::inst.get();
    if (!gm || !gm->ui_BonusPlayUI || gm->ui_BonusPlayUI->activeSelf()) return;
    if (gm->isBonusLevel || gm->m_currentLevel <= 0 || gm->m_currentLevel % 5 != 0) return;
    if (GameConstants::IsPlayerMoving || !GameConstants::isRewardedAdReady) return;
    if (!gm->BonusLevels || gm->BonusLevels->transform().childCount() == 0) return;
    // The start screen: the swipe hint up, the head at its start, no panel over it.
    if (!gm->ui_swipe || !gm->ui_swipe->activeInHierarchy()) return;
    if (const SnakeController* head = gm->PlayerController.get();
        head && (head->finishlineCrossed || !head->runningSequence.empty()))
        return;
    for (const Ref<GameObject>* panel : {&gm->ui_winMultiplier, &gm->ui_unlockShape, &gm->ui_claimDonut,
                                         &gm->ui_levelFail, &gm->ui_Store, &gm->ui_SettingPanel, &gm->ui_exitPanel,
                                         &gm->ui_dailyRewardPanel})
        if (*panel && (*panel)->activeInHierarchy()) return;
    if (!OfferedLevels().insert(gm->m_currentLevel).second) return;
    // The start screen of level 2 on shows the MREC, and its rectangle lies over both of the
    // offer's buttons: left up, the offer could be neither taken nor skipped. The level's next
    // load (whichever way the player answers) brings the MREC back.
    gm->HideMRECAd();
    gm->ui_BonusPlayUI->SetActive(true);
}

namespace {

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

Camera& BuildCamera(World& w) {
    GameObject* camObject = w.CreateGameObject("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform().SetPosition(Vec3(0, 13, -9));
    camObject->transform().SetEulerAngles(Vec3(30, 0, 0));
    auto* camera = camObject->AddComponent<Camera>();
    // The level's background colour becomes a sky, hills and the ground beside the track.
    camera->clearFlags = CameraClearFlags::Sky;
    camObject->AddComponent<AdvancedCamFollow>();
    camObject->AddComponent<CameraShake>();
    return *camera;
}

struct Head {
    GameObject& object;
    PlayerMovement& movement;
    SnakeController& snake;
};

// Child 0 rides at the donuts' height: leaving a gate puts the head's child 0 back at world
// y 0.45, which is then where it already is.
void BuildHands(World& w, GameObject& head, SnakeController& snake) {
    GameObject* hands = w.CreateGameObject("Hands", &head.transform());
    hands->transform().localPosition = Vec3(0, 0.45f, 0);
    const HandLook& classic = *HandLookAt(kDefaultHandLook);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* hand = w.CreateGameObject(side < 0 ? "HandLeft" : "HandRight", &hands->transform());
        hand->transform().localPosition = Vec3(side * 1.1f, 0.0f, 0.4f);
        hand->transform().localScale = Vec3(0.45f, 0.35f, 0.7f);
        hand->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(classic.hand);
        hand->AddComponent<BlobShadow>(0.55f, 0.3f);
        (side < 0 ? snake.handObjLeft : snake.handObjRight) = hand;
        // The cap on the back of each hand leaves a short trail as the head swerves.
        GameObject* back = w.CreateGameObject(side < 0 ? "HandBackLeft" : "HandBackRight", &hands->transform());
        back->transform().localPosition = Vec3(side * 1.1f, 0.1f, 0.0f);
        back->transform().localScale = Vec3(0.3f, 0.2f, 0.3f);
        back->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(classic.cap);
        auto* trail = back->AddComponent<TrailRenderer>();
        trail->SetMaterial(classic.trail);
        trail->SetWidth(0.25f);
        (side < 0 ? snake.handBackLeft : snake.handBackRight) = back;
    }
    for (const HandLook& look : HandLooks()) {
        snake.handMaterial.push_back(look.hand);
        snake.handCapMaterial.push_back(look.cap);
        snake.handTrailMaterial.push_back(look.trail);
    }
}

void BuildMagnetVolume(World& w, GameObject& head, SnakeController& snake) {
    GameObject* magnet = w.CreateGameObject("MagnetVolume", &head.transform());
    auto* magnetBox = magnet->AddComponent<BoxCollider>();
    magnetBox->isTrigger = true;
    magnetBox->size = Vec3(11, 2, 4);
    snake.MagnetObject = magnet;
    snake.MagnetParticle = magnet->AddComponent<ParticleSystem>();
    auto* script = magnet->AddComponent<MagnetScript>();
    script->Snake = &head;
}

// The head is the player's root object: the starting donut is placed where that root is, and
// after a revive that has to be where the head stopped, not where the level began.
Head BuildHead(World& w, Camera& camera) {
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
    camera.GetComponent<AdvancedCamFollow>()->targets[0] = head;
    BuildHands(w, *head, *snake);
    BuildMagnetVolume(w, *head, *snake);
    return {*head, *movement, *snake};
}

// World-space canvas over the head: pop-up point, cash display, power-up icons.
void BuildPopupCanvas(World& w, Head& head) {
    SnakeController& snake = head.snake;
    GameObject* popCanvas = w.CreateGameObject("PopupCanvas", &head.object.transform());
    auto* pc = popCanvas->AddComponent<Canvas>();
    pc->renderMode = RenderMode::WorldSpace;
    popCanvas->AddComponent<RectTransform>()->sizeDelta = Vec2(8, 4);
    popCanvas->transform().localPosition = Vec3(0, 3, 0);
    Element(w, popCanvas->transform(), "PopupPoint", Vec2(1, 1), Vec2(0, 1.5f));
    GameObject* cashDisplay = Element(w, popCanvas->transform(), "CashDisplay", Vec2(3, 1), Vec2(-3.5f, 1.5f));
    AddImage(cashDisplay, Color(0.2f, 0.7f, 0.3f, 0.9f), false, "rounded");
    GameObject* cashText = Element(w, cashDisplay->transform(), "CashText", Vec2(3, 1), Vec2(0, 0));
    snake.m_cashText = AddText(cashText, "$1", 0.8f);
    snake.m_cashText->outlineColor = Color(0.05f, 0.3f, 0.12f, 0.9f);
    snake.m_cashText->outlineWidth = 0.04f;
    // Each icon: a dim backdrop with the draining fill as its child 0.
    auto icon = [&](const char* name, Color c, const char* sprite) {
        GameObject* g = Element(w, popCanvas->transform(), name, Vec2(0.8f, 0.8f), Vec2(-0.9f, 2.5f), false);
        AddImage(g, Color(c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, 0.6f), false, sprite);
        GameObject* fill = Element(w, g->transform(), "Fill", Vec2(0.8f, 0.8f), Vec2(0, 0));
        Image* img = AddImage(fill, c, false, sprite);
        img->fillMethod = FillMethod::Vertical;
        return g;
    };
    snake.MagnetImg = icon("MagnetImg", Color(1, 0.3f, 0.3f, 1), "magnet");
    snake.ShieldImg = icon("ShieldImg", Color(0.3f, 0.6f, 1, 1), "shield");
}

// Where the chain's donuts and the passed ones are kept, and what the chain turns into.
void BuildChainHolders(World& w, SnakeController& snake) {
    snake.m_BodyParts = w.CreateGameObject("m_BodyParts");
    snake.passedDonuts = w.CreateGameObject("passedDonuts");
    snake.changePrefab = Templates::ChangePrefabTable();
    snake.donutMaterial = Templates::DonutBodyMaterials();
    snake.donutGap = 4.5f;
}

// The closing sequences' look: the multiplier block, its colours (the last is never chosen) and
// the face's hot material.
void BuildEndingLook(SnakeController& snake) {
    snake.multiplyPref = Prefab("MultiplyBlock", [](GameObject& root) {
        root.AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Templates::SharedMaterial("block", Color(1, 1, 1, 1)));
        GameObject* label = root.world().CreateGameObject("Label", &root.transform());
        label->transform().localPosition = Vec3(0, 0, -0.55f);
        auto* text = label->AddComponent<TextMesh>();
        text->characterSize = 0.4f;
        text->color = Color(0.2f, 0.1f, 0.2f, 1);
    });
    snake.blockColors = {Templates::SharedMaterial("block_pink", Color(1, 0.55f, 0.7f, 1), 0.4f),
                         Templates::SharedMaterial("block_mint", Color(0.55f, 0.95f, 0.8f, 1), 0.4f),
                         Templates::SharedMaterial("block_lemon", Color(1, 0.92f, 0.45f, 1), 0.4f),
                         Templates::SharedMaterial("block_unused", Color(0.5f, 0.5f, 0.5f, 1), 0.4f)};
    snake._faceMaterial = {Templates::SharedMaterial("face", Color(1, 0.8f, 0.6f, 1), 0.2f),
                           Templates::SharedMaterial("face_hot", Color(1, 0.35f, 0.25f, 1), 0.4f)};
}

void BuildPopupPool(World& w) {
    GameObject* poolObject = w.CreateGameObject("ObjectPool");
    auto* pool = poolObject->AddComponent<ObjectPool>();
    pool->objectToPool = Templates::PricePopup();
    pool->amountToPool = 12;
}

struct LevelHolders {
    GameObject& levels;
    GameObject& bonusLevels;
};

// One hidden object per level, filled when the game manager first shows it.
LevelHolders BuildLevels(World& w) {
    GameObject* levels = w.CreateGameObject("Levels");
    for (size_t i = 0; i < LevelFiles::Normal().size(); ++i) LevelFiles::BuildWhenShown(w, false, i, &levels->transform());
    GameObject* bonusLevels = w.CreateGameObject("BonusLevels");
    for (size_t i = 0; i < LevelFiles::Bonus().size(); ++i) LevelFiles::BuildWhenShown(w, true, i, &bonusLevels->transform());
    return {*levels, *bonusLevels};
}

// What the camera follows once a level is won. Nothing points the camera back at the head
// afterwards, so the target rides on the head, where the first level's camera looks: a later
// level in the same scene is followed as the first one was.
GameObject& BuildCameraTarget(World& w, GameObject& head) {
    GameObject* cameraTarget = w.CreateGameObject("CameraTarget", &head.transform());
    cameraTarget->transform().localPosition = Vec3(0, 0, 0);
    return *cameraTarget;
}

GameManager& BuildGameManager(World& w, Camera& camera, Head& head, LevelHolders& levels, GameObject& cameraTarget) {
    GameObject* gmObject = w.CreateGameObject("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->mainCam = &camera;
    gm->PlayerController = &head.snake;
    gm->PlayerMovement = &head.movement;
    gm->Snake = &head.object;
    gm->Levels = &levels.levels;
    gm->BonusLevels = &levels.bonusLevels;
    gm->cameraTarget = &cameraTarget;
    gm->donutMaterials = Templates::DonutMaterials();
    AssignClips(*gm);
    return *gm;
}

}  // namespace

// Creation order is find and update order, and later-created UI draws on top: the builders run
// in the order the scene has always been made in.
void BuildGameplayScene(World& w) {
    std::string error;
    if (!LevelFiles::EnsureLoaded(error)) {
        // The app checks the level files before it starts; a scene built without them is empty.
        Log::Error(error);
        Application::Quit();
        return;
    }

    Camera& camera = BuildCamera(w);
    Head head = BuildHead(w, camera);
    BuildPopupCanvas(w, head);
    BuildChainHolders(w, head.snake);
    BuildEndingLook(head.snake);
    BuildPopupPool(w);
    LevelHolders levels = BuildLevels(w);
    GameObject& cameraTarget = BuildCameraTarget(w, head.object);

    Transform& ui = ScreenCanvas(w, "Canvas")->transform();
    GameManager& gm = BuildGameManager(w, camera, head, levels, cameraTarget);
    BuildHud(w, ui, gm);
    BuildBoostRow(w, gm, head.object);
    BuildFpsMeter(w, ui, head.snake);

    BuildSettingPanel(w, ui, gm);
    BuildStorePanel(w, ui, gm);
    BuildLevelFailPanel(w, ui, gm);
    BuildBonusPlayPanel(w, ui, gm);
    BuildWinMultiplierPanel(w, ui, gm);
    BuildUnlockShapePanel(w, ui, gm);
    BuildClaimDonutPanel(w, ui, gm);
    BuildDrawPanel(w, ui, gm);
    BuildNoInternetPanel(w, ui, gm);
    BuildDailyRewardPanel(w, ui, gm);
    BuildResultPanels(w, ui, head.snake);
    BuildExitPanel(w, ui, gm);
    gm.gameObject().AddComponent<BonusOfferMoment>();
    // Last, so it reads the chain after everything else has moved it this frame.
    BuildChainEffects(w, head.snake);
}

}  // namespace fl
