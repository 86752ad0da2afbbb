#include "content/gameplay_hud.h"

#include <string>

#include <fmt/format.h>

#include "content/hand_looks.h"
#include "content/templates.h"
#include "content/ui_builders.h"
#include "game_flow/ads_button.h"
#include "game_flow/daily_reward_panel.h"
#include "game_flow/daily_reward_ui.h"
#include "game_flow/daily_rewards.h"
#include "game_flow/daily_rewards_interface.h"
#include "level_end/bonus_level.h"
#include "level_end/fail_level.h"
#include "level_end/unlock_shape.h"
#include "level_end/win_multiplier.h"
#include "platform/animator.h"
#include "shop/store.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "shop/store.h"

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
    // "cashimg": the wallet's icon, which the win screen's coins fly to.
    AddImage(Element(w, coins->transform(), "cashimg", Vec2(80, 80), Vec2(-100, 0)), Color(1, 0.8f, 0.2f, 1), false, "coin");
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

// A control that calls one operation of the game manager, on the instance that built it.
void Bind(GameObject* control, GameManager& gm, void (GameManager::*op)()) {
    Button* b = control ? control->GetComponent<Button>() : nullptr;
    if (!b) return;
    Ref<GameManager> ref = &gm;
    b->onClick.AddListener([ref, op] {
        if (GameManager* g = ref.get()) (g->*op)();
    });
}
void Bind(const Ref<GameObject>& control, GameManager& gm, void (GameManager::*op)()) { Bind(control.get(), gm, op); }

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
    Bind(gm.ui_settingButton, gm, &GameManager::SettingButtonClicked);
    Bind(gm.button_Store, gm, &GameManager::ShowStore);
    Bind(gm.button_dailyReward, gm, &GameManager::ShowDailyRewardPanel);
    Bind(gm.button_Name, gm, &GameManager::OpenDrawPanel);
}

// ---- the boost row ----

// Four buttons inside the screen's width, low enough to leave the middle of the lower third,
// where a thumb starts its swipe, to the track.
// The row sits between the default start point of a swipe (the middle of the lower third, 1600
// reference pixels down) and the banner along the bottom (its top at 1760), so neither a thumb's
// first touch nor the banner lands on a boost.
constexpr Vec2 kBoostSize{230, 140};
constexpr float kBoostRowY = -720;
constexpr float kBoostColumnX[] = {-375, -125, 125, 375};

Vec2 BoostSlot(int column) { return Vec2(kBoostColumnX[column], kBoostRowY); }

// The magnet is free once per level and otherwise shown for an ad: its children are the name
// (0), the free label (1), the icon (2) and the ad marker (3).
void BuildMagnetButton(World& w, Transform& play, GameManager& gm) {
    GameObject* magnetButton = Element(w, play, "ui_magnetButton", kBoostSize, BoostSlot(0), false);
    AddImage(magnetButton, Color(0.9f, 0.3f, 0.35f, 1), true, "rounded");
    magnetButton->AddComponent<Button>();
    AddText(Element(w, magnetButton->transform(), "Name", Vec2(kBoostSize.x, 60), Vec2(0, 34)), "MAGNET", 38);  // child 0
    AddText(Element(w, magnetButton->transform(), "Free", Vec2(200, 56), Vec2(0, -34)), "FREE", 38);   // child 1
    Element(w, magnetButton->transform(), "Icon", Vec2(80, 80), Vec2(0, 0));                           // child 2
    GameObject* magnetAd = Element(w, magnetButton->transform(), "Ad", Vec2(200, 56), Vec2(0, -34), false);  // child 3
    AddText(magnetAd, "AD", 40);
    gm.ui_magnetButton = magnetButton;
}

// A paid boost with its price tag (a label inside) and its ad marker.
void BuildBoost(World& w, Transform& play, const char* name, int column, const std::string& label,
                Ref<GameObject>& button, Ref<GameObject>& priceTag, Ref<Text>& priceText, Ref<GameObject>& adMarker) {
    GameObject* g = Element(w, play, name, kBoostSize, BoostSlot(column), false);
    AddImage(g, Color(0.55f, 0.35f, 0.8f, 1), true, "rounded");
    g->AddComponent<Button>();
    AddText(Element(w, g->transform(), "Name", Vec2(kBoostSize.x, 60), Vec2(0, 34)), label, 38);
    GameObject* tag = Element(w, g->transform(), "Price", Vec2(200, 56), Vec2(0, -34));
    AddImage(tag, Color(1, 0.85f, 0.3f, 1), false, "rounded");
    priceText = AddText(Element(w, tag->transform(), "PriceText", Vec2(200, 56), Vec2(0, 0)), "40", 38,
                        Color(0.3f, 0.2f, 0.1f, 1));
    GameObject* ad = Element(w, g->transform(), "Ad", Vec2(200, 56), Vec2(0, -34), false);
    AddImage(ad, Color(0.3f, 0.8f, 0.4f, 1), false, "rounded");
    AddText(Element(w, ad->transform(), "AdText", Vec2(200, 56), Vec2(0, 0)), "AD", 38);
    button = g;
    priceTag = tag;
    adMarker = ad;
}


// ---- pieces the level-end panels share ----

// A control that only offers an ad: pressable only while a rewarded ad is ready.
void AdOnly(Button& button) {
    auto* ad = button.gameObject().AddComponent<AdsButton>();
    ad->ClickableButton = &button;
}

// The pointer's swing: the needle's anchored x runs from 445 to -455 and back, and as it enters a
// zone of the win screen's table the animation reports that zone's multiplier. The event times
// are worked out from the same table the screen reads, so what the animation reports is the zone
// the needle is in.
AnimationClip PointerSwingClip() {
    constexpr float kRight = 445.0f, kLeft = -455.0f, kHalf = 1.1f;
    constexpr float kSpeed = (kRight - kLeft) / kHalf;
    AnimationClip clip("Swing", true);
    clip.Float("_imgPos", {{0, kRight}, {kHalf, kLeft}, {2 * kHalf, kRight}}, [](GameObject& g, float x) {
        if (auto* rt = g.GetComponent<RectTransform>()) rt->SetAnchoredPosition(Vec2(x, rt->anchoredPosition().y));
    });
    // Zone k spans |x - 450| in [130k, 130(k + 1)): going left the needle enters zone k at
    // x = 450 - 130k, coming back it enters zone k at the same edge of zone k + 1.
    for (int k = 1; k <= 6; ++k) {
        const float edge = 450.0f - 130.0f * static_cast<float>(k);
        clip.Event((kRight - edge) / kSpeed, "Muptiplier", WinMultiplier::MultiplierForAnchoredX(edge));
        clip.Event(kHalf + (edge - kLeft) / kSpeed, "Muptiplier", WinMultiplier::MultiplierForAnchoredX(edge + 1.0f));
    }
    return clip;
}

// A button's own label, moved aside for a second label on the button.
void PlaceLabel(Button& button, const std::string& text, Vec2 size, Vec2 at) {
    Transform* l = button.transform().Find("Label");
    if (!l) return;
    auto* rt = l->gameObject().GetComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    l->gameObject().GetComponent<Text>()->text = text;
}

// A turning set of five previews, one child per picture index, all hidden until one is shown.
template <class Build>
GameObject* PreviewSet(World& w, Transform& parent, const char* name, Build build) {
    GameObject* set = w.CreateGameObject(name, &parent);
    set->transform().SetLocalEulerAngles(Vec3(25, 0, 0));
    for (int k = 0; k < 5; ++k) {
        GameObject* item = w.CreateGameObject(fmt::format("Preview_0{}", k), &set->transform());
        build(*item, k);
        item->SetActive(false);
    }
    auto* turn = set->AddComponent<Animator>();
    turn->AddClip(AnimationClip("Turn", true).Rotation("", {{0, Vec3(25, 0, 0)}, {4, Vec3(25, 360, 0)}}));
    return set;
}

// A hand of a look: the hand itself and its back cap, as on the head.
void BuildHandPreview(GameObject& root, const HandLook& look) {
    World& w = root.world();
    GameObject* hand = w.CreateGameObject("Hand", &root.transform());
    hand->transform().localScale = Vec3(1.1f, 0.85f, 1.6f);
    hand->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(look.hand);
    GameObject* cap = w.CreateGameObject("Cap", &root.transform());
    // A flat disc behind the hand (the cylinder stands on local y, so it is laid over).
    cap->transform().localPosition = Vec3(0, 0, -0.85f);
    cap->transform().SetLocalEulerAngles(Vec3(90, 0, 0));
    cap->transform().localScale = Vec3(0.9f, 0.12f, 0.7f);
    cap->AddComponent<MeshRenderer>(MeshShape::Cylinder)->SetSharedMaterial(look.cap);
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
    Bind(gm.ui_magnetButton, gm, &GameManager::GetMagnetReward);
    Bind(gm.ui_IncreaseSpeed, gm, &GameManager::UpdateSpeed);
    Bind(gm.ui_IncreaseScore, gm, &GameManager::UpdateScore);
    Bind(gm.ui_Shield, gm, &GameManager::UpdateShield);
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
    Bind(gm.hapticImage, gm, &GameManager::ToggleHaptic);
    Bind(gm.soundImage, gm, &GameManager::ToggleSound);
    Bind(gm.musicImage, gm, &GameManager::ToggleMusic);
    // The panel covers "SET", so it brings its own way out.
    Bind(ButtonObject(AddButton(w, settings->transform(), "Close", Vec2(400, 140), Vec2(0, -450), "CLOSE",
                                Color(0.35f, 0.35f, 0.45f, 1))),
         gm, &GameManager::HideSettings);
}

namespace {

// ---- the store's pictures and previews ----

const Color kStoreInk(0.35f, 0.2f, 0.15f, 1);

// Store item i shows shape changePrefab[(i + 5) mod 6] and hand look (i + 5) mod 6: item 0 is
// what every player starts with.
int StoreLook(int item) { return (item + 5) % 6; }

// The flat picture of a shape: its outline and its icing colour.
void ShapePicture(int item, std::string& sprite, Color& color) {
    const std::string& name = Templates::ChangePrefabNames()[static_cast<size_t>(StoreLook(item))];
    sprite = name.find("Heart") != std::string::npos ? "heart" : name.find("Star") != std::string::npos ? "star" : "circle";
    static const Color icing[] = {Color(0.45f, 0.28f, 0.2f, 1), Color(1, 0.6f, 0.75f, 1), Color(0.6f, 0.8f, 1, 1),
                                  Color(1, 0.45f, 0.55f, 1),   Color(1, 0.9f, 0.4f, 1),  Color(0.6f, 0.95f, 0.8f, 1)};
    color = icing[item];
}

std::string ShapeName(int item) {
    std::string name = Templates::ChangePrefabNames()[static_cast<size_t>(StoreLook(item))];
    if (name.rfind("Dounut_", 0) == 0) name = name.substr(7);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string HandName(int item) {
    std::string name = HandLookAt(StoreLook(item))->name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Copies the opaque meshes of a template's tree under `into`, keeping their poses
// relative to the template's root: the preview is the very donut the chain wears. The copy
// made to read them is built under a hidden holder (none of its behaviours wake) and destroyed.
void CopyMeshes(World& w, const Transform& from, Transform& into) {
    for (const auto& c : from.gameObject().components()) {
        const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
        if (!r || !r->enabled() || !r->sharedMaterial() || r->sharedMaterial()->color.a < 1.0f) continue;
        into.gameObject().AddComponent<MeshRenderer>(r->mesh, r->meshName)->SetSharedMaterial(r->sharedMaterial());
    }
    for (int i = 0; i < from.childCount(); ++i) {
        const Transform& child = *from.GetChild(i);
        if (!child.gameObject().activeSelf()) continue;
        GameObject* part = w.CreateGameObject(child.gameObject().name.c_str(), &into);
        part->transform().localPosition = child.localPosition;
        part->transform().localRotation = child.localRotation;
        part->transform().localScale = child.localScale;
        CopyMeshes(w, child, part->transform());
    }
}

// A preview model: tilted towards the viewer, turning slowly about its own up axis (the
// animated child "Turn" holds the meshes).
Transform& PreviewModel(World& w, Transform& view, const std::string& name, float tilt) {
    GameObject* model = w.CreateGameObject(name.c_str(), &view);
    model->transform().localRotation = EulerToQuat(Vec3(tilt, 0, 0));
    GameObject* turn = w.CreateGameObject("Turn", &model->transform());
    auto* animator = turn->AddComponent<Animator>();
    animator->AddClip(AnimationClip("Turn", true).Rotation("", {{0, Vec3(0, 0, 0)}, {8, Vec3(0, 360, 0)}}));
    model->SetActive(false);
    return turn->transform();
}

void ShapePreview(World& w, Transform& view, int item, GameObject& scratch) {
    Transform& turn = PreviewModel(w, view, ShapeName(item), -35);
    const auto table = Templates::ChangePrefabTable();
    if (GameObject* copy = w.Instantiate(table[static_cast<size_t>(StoreLook(item))], &scratch.transform())) {
        CopyMeshes(w, copy->transform(), turn);
        w.Destroy(copy);
    }
}

// A pair of hands in one look, the way they carry the chain.
void HandPreview(World& w, Transform& view, int item) {
    const HandLook* look = HandLookAt(StoreLook(item));
    Transform& turn = PreviewModel(w, view, HandName(item), -20);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* hand = w.CreateGameObject(side < 0 ? "HandLeft" : "HandRight", &turn);
        hand->transform().localPosition = Vec3(side * 0.5f, 0, 0);
        hand->transform().localScale = Vec3(0.8f, 0.6f, 1.1f);
        hand->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(look->hand);
        GameObject* cap = w.CreateGameObject("Cap", &hand->transform());
        cap->transform().localPosition = Vec3(0, 0.35f, -0.3f);
        cap->transform().localScale = Vec3(0.6f, 0.4f, 0.4f);
        cap->AddComponent<MeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(look->cap);
    }
}

// A 3D preview rectangle with one model per item (child k is item k), drawn over the panel.
GameObject* PreviewView(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, bool hands,
                        GameObject& scratch) {
    GameObject* view = Element(w, parent, name, size, at);
    view->AddComponent<UiMeshView>()->viewHeight = hands ? 2.0f : 2.4f;
    for (int k = 0; k < kStoreItems; ++k) {
        if (hands)
            HandPreview(w, view->transform(), k);
        else
            ShapePreview(w, view->transform(), k, scratch);
    }
    return view;
}

// One item button: child 0 the selection marker, 1 the picture, 2 the lock, 3 the name.
GameObject* StoreItem(World& w, Transform& parent, int item, Vec2 at, bool hands, Store& store) {
    GameObject* g = Element(w, parent, (std::string("Item") + std::to_string(item)).c_str(), Vec2(300, 240), at);
    AddImage(g, Color(1, 0.97f, 0.92f, 1), true, "rounded");
    auto* button = g->AddComponent<Button>();
    GameObject* marker = Element(w, g->transform(), "Marker", Vec2(300, 240), Vec2(0, 0), false);
    AddImage(marker, Color(0.45f, 0.85f, 0.5f, 1), false, "rounded");
    GameObject* picture = Element(w, g->transform(), "Picture", Vec2(130, 130), Vec2(0, 25));
    std::string sprite = "circle";
    Color color = Color::white();
    if (hands)
        color = HandLookAt(StoreLook(item))->hand->color;
    else
        ShapePicture(item, sprite, color);
    AddImage(picture, color, false, sprite.c_str())->preserveAspect = true;
    GameObject* lock = Element(w, g->transform(), "Lock", Vec2(300, 240), Vec2(0, 0));
    AddImage(lock, Color(0.15f, 0.1f, 0.12f, 0.6f), false, "rounded");
    AddText(Element(w, lock->transform(), "LockText", Vec2(280, 60), Vec2(0, 25)), "LOCKED", 40);
    AddText(Element(w, g->transform(), "Name", Vec2(290, 60), Vec2(0, -85)), hands ? HandName(item) : ShapeName(item),
            36, kStoreInk);
    Ref<Store> ref = &store;
    button->onClick.AddListener([ref, item, hands] {
        if (Store* s = ref.get()) {
            if (hands)
                s->SelectHand(item);
            else
                s->SelectDounut(item);
        }
    });
    return g;
}

GameObject* StoreItems(World& w, Transform& parent, const char* name, bool hands, Store& store) {
    GameObject* items = Element(w, parent, name, Vec2(1000, 500), Vec2(0, -80));
    for (int k = 0; k < kStoreItems; ++k)
        StoreItem(w, items->transform(), k, Vec2(-330.0f + 330.0f * static_cast<float>(k % 3), k < 3 ? 125.0f : -135.0f),
                  hands, store);
    return items;
}

Button* StoreButton(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, const std::string& label,
                    Color c, const std::function<void(Store&)>& action, Store& store) {
    Button* b = AddButton(w, parent, name, size, at, label, c);
    Ref<Store> ref = &store;
    b->onClick.AddListener([ref, action] {
        if (Store* s = ref.get()) action(*s);
    });
    return b;
}

constexpr Vec2 kStoreClose{440, 830};
constexpr Vec2 kStoreCash{-230, -530};
constexpr Vec2 kStoreFree{230, -530};
constexpr Vec2 kStoreUnlockSize{400, 150};

// The store tutorial: a veil over the store with its own Cash and close controls where the
// store's are, and a pointing hand that moves from one to the other ("HandOut").
void BuildStoreTutorial(World& w, Transform& storePanel, GameManager& gm, Store& store) {
    GameObject* tutorial = Element(w, storePanel, "ui_tutorialPanel", Vec2(kUiReferenceWidth, kUiReferenceHeight),
                                   Vec2(0, 0), false);
    AddImage(tutorial, Color(0, 0, 0, 0.45f), true);
    AddText(Element(w, tutorial->transform(), "Hint", Vec2(900, 100), Vec2(0, -300)), "Unlock a new hand!", 60);
    Button* cash = StoreButton(w, tutorial->transform(), "TutorialCashButton", kStoreUnlockSize, kStoreCash, "UNLOCK",
                               Color(1, 0.75f, 0.25f, 1), [](Store& s) { s.UnlockWithCash(0); }, store);
    Button* close = AddButton(w, tutorial->transform(), "TutorialCloseButton", Vec2(130, 130), kStoreClose, "X",
                              Color(0.85f, 0.35f, 0.35f, 1));
    Bind(&close->gameObject(), gm, &GameManager::HideStore);
    GameObject* hand = Element(w, tutorial->transform(), "PointingHand", Vec2(110, 110), kStoreCash + Vec2(120, 110));
    AddImage(hand, Color(1, 0.9f, 0.8f, 1), false, "circle");
    AddText(Element(w, hand->transform(), "Tap", Vec2(110, 110), Vec2(0, 0)), "TAP", 34, kStoreInk);
    const Vec3 atCash(kStoreCash.x + 120, kStoreCash.y + 110, 0), atClose(kStoreClose.x - 90, kStoreClose.y - 120, 0);
    auto* animator = hand->AddComponent<Animator>();
    const Vec3 bob(15, 25, 0);
    animator->AddClip(AnimationClip("HandIn", true).Position("", {{0, atCash}, {0.4f, atCash + bob}, {0.8f, atCash}}, Ease::InOutSine));
    animator->AddClip(AnimationClip("HandOut", false).Position("", {{0, atCash}, {0.6f, atClose}}, Ease::OutQuad));
    animator->AddClip(
        AnimationClip("HandAtClose", true).Position("", {{0, atClose}, {0.4f, atClose + bob}, {0.8f, atClose}}, Ease::InOutSine));
    animator->SetController(
        ClipRules().OnBool("HandOut", true, "HandOut").OnBool("HandOut", false, "HandIn").After("HandOut", "HandAtClose"));
    store.ui_tutorialPanel = tutorial;
    store.TutorialCashButton = cash;
    store.TutorialCloseButton = close;
    store.HandAnimator = animator;
}

// The new item, to take or to skip.
void BuildUseNowPanel(World& w, Transform& storePanel, Store& store, GameObject& scratch) {
    GameObject* useNow = Element(w, storePanel, "ui_useNowPanel", Vec2(kUiReferenceWidth, kUiReferenceHeight),
                                 Vec2(0, 0), false);
    AddImage(useNow, Color(0, 0, 0, 0.6f), true);
    GameObject* card = Element(w, useNow->transform(), "Card", Vec2(860, 1100), Vec2(0, 60));
    AddImage(card, Color(1, 0.96f, 0.9f, 1), false, "rounded");
    AddText(Element(w, card->transform(), "Title", Vec2(800, 120), Vec2(0, 460)), "NEW!", 90, kStoreInk);
    GameObject* image = Element(w, card->transform(), "ui_useNowImage", Vec2(150, 150), Vec2(-300, 330));
    store.ui_useNowImage = AddImage(image, Color::white(), false, "circle");
    store.ui_useImage3D = PreviewView(w, card->transform(), "ui_useImage3D", Vec2(620, 520), Vec2(0, 80), false, scratch);
    store.ui_useHand3D = PreviewView(w, card->transform(), "ui_useHand3D", Vec2(620, 520), Vec2(0, 80), true, scratch);
    StoreButton(w, card->transform(), "Use", Vec2(500, 150), Vec2(0, -290), "USE IT", Color(0.35f, 0.75f, 0.45f, 1),
                [](Store& s) { s.UseDonut(); }, store);
    StoreButton(w, card->transform(), "Skip", Vec2(360, 120), Vec2(0, -450), "SKIP", Color(0.6f, 0.55f, 0.55f, 1),
                [](Store& s) { s.SkipUse(); }, store);
    store.ui_useNowPanel = useNow;
}

}  // namespace

void BuildStorePanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Element(w, canvas, "ui_Store", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0), false);
    AddImage(panel, Color(0.98f, 0.8f, 0.62f, 1), true);
    auto* store = panel->AddComponent<Store>();
    gm.ui_Store = panel;
    // Templates are copied here only to read their meshes.
    GameObject* scratch = w.CreateGameObject("StoreScratch");
    scratch->SetActive(false);

    AddText(Element(w, panel->transform(), "Title", Vec2(600, 120), Vec2(0, 830)), "STORE", 84, kStoreInk);
    Bind(ButtonObject(AddButton(w, panel->transform(), "Close", Vec2(130, 130), kStoreClose, "X",
                                Color(0.85f, 0.35f, 0.35f, 1))),
         gm, &GameManager::HideStore);

    // The header of the shown tab is a frame around its tab button.
    GameObject* donutHeader = Element(w, panel->transform(), "ui_DonutButton", Vec2(430, 140), Vec2(-230, 680));
    AddImage(donutHeader, Color(1, 1, 1, 1), false, "rounded");
    GameObject* handHeader = Element(w, panel->transform(), "ui_HandButton", Vec2(430, 140), Vec2(230, 680));
    AddImage(handHeader, Color(1, 1, 1, 1), false, "rounded");
    store->ui_DonutButton = donutHeader;
    store->ui_HandButton = handHeader;
    StoreButton(w, panel->transform(), "ShapesTab", Vec2(400, 110), Vec2(-230, 680), "SHAPES",
                Color(0.9f, 0.5f, 0.35f, 1), [](Store& s) { s.ShowShapePanel(); }, *store);
    StoreButton(w, panel->transform(), "HandsTab", Vec2(400, 110), Vec2(230, 680), "HANDS", Color(0.9f, 0.5f, 0.35f, 1),
                [](Store& s) { s.ShowHandPanel(); }, *store);

    GameObject* stage = Element(w, panel->transform(), "Stage", Vec2(960, 440), Vec2(0, 370));
    AddImage(stage, Color(1, 0.93f, 0.85f, 1), false, "rounded");
    store->ui_showImage = AddImage(Element(w, stage->transform(), "ui_showImage", Vec2(170, 170), Vec2(-350, 110)),
                                   Color::white(), false, "circle");
    store->ui_ShowImage3D =
        PreviewView(w, stage->transform(), "ui_ShowImage3D", Vec2(600, 420), Vec2(60, 0), false, *scratch);
    store->ui_ShowHand3D = PreviewView(w, stage->transform(), "ui_ShowHand3D", Vec2(600, 420), Vec2(60, 0), true, *scratch);

    store->shapeItems = StoreItems(w, panel->transform(), "shapeItems", false, *store);
    store->handItems = StoreItems(w, panel->transform(), "handItems", true, *store);
    store->Item.resize(kStoreItems);

    Button* cash = StoreButton(w, panel->transform(), "CashButton", kStoreUnlockSize, kStoreCash, "",
                               Color(1, 0.75f, 0.25f, 1), [](Store& s) { s.UnlockWithCash(0); }, *store);
    // The price label is the button's child 0 (the "Label" AddButton made), with a coin beside it.
    if (Transform* label = cash->transform().GetChild(0))
        if (Text* t = label->gameObject().GetComponent<Text>()) {
            t->fontSize = 56;
            t->text = "1.5k";
        }
    AddImage(Element(w, cash->transform(), "Coin", Vec2(70, 70), Vec2(-130, 0)), Color(1, 0.85f, 0.2f, 1), false, "coin");
    store->CashButton = &cash->gameObject();

    Button* free = StoreButton(w, panel->transform(), "FreeButton", kStoreUnlockSize, kStoreFree, "FREE",
                               Color(0.35f, 0.75f, 0.45f, 1), [](Store& s) { s.WatchVideo(0); }, *store);
    GameObject* badge = Element(w, free->transform(), "AdBadge", Vec2(90, 60), Vec2(140, 40));
    AddImage(badge, Color(0.2f, 0.2f, 0.25f, 1), false, "rounded");
    AddText(badge, "AD", 34);
    auto* adsButton = free->gameObject().AddComponent<AdsButton>();
    adsButton->ClickableButton = free;
    store->FreeButton = &free->gameObject();

    BuildStoreTutorial(w, panel->transform(), gm, *store);
    BuildUseNowPanel(w, panel->transform(), *store, *scratch);
}

// Revive offer (countdown fill, the live revive button on child 1 of `reviveBtn`) and the
// game-over panel with Restart.
void BuildLevelFailPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Panel(w, canvas, "ui_levelFail", "LEVEL FAILED", Color(0.5f, 0.2f, 0.25f, 0.9f));
    gm.ui_levelFail = panel;
    auto* fail = panel->AddComponent<FailLevel>();
    Ref<GameManager> gmRef = &gm;

    GameObject* revive = Element(w, panel->transform(), "revivePanel", Vec2(900, 900), Vec2(0, -50));
    AddText(Element(w, revive->transform(), "Offer", Vec2(860, 120), Vec2(0, 330)), "Keep going?", 70);
    GameObject* ring = Element(w, revive->transform(), "Countdown", Vec2(360, 360), Vec2(0, 60));
    AddImage(ring, Color(1, 1, 1, 0.25f), false, "circle");
    Image* fill = AddImage(Element(w, ring->transform(), "reviveFill", Vec2(360, 360), Vec2(0, 0)),
                           Color(1, 0.8f, 0.3f, 1), false, "circle");
    fill->fillMethod = FillMethod::Radial360;
    GameObject* holder = Element(w, revive->transform(), "reviveBtn", Vec2(560, 170), Vec2(0, -250));
    AddImage(Element(w, holder->transform(), "Glow", Vec2(560, 170), Vec2(0, 0)), Color(1, 1, 1, 0.2f), false,
             "rounded");  // child 0
    Button* reviveButton = AddButton(w, holder->transform(), "Revive", Vec2(520, 150), Vec2(0, 0), "REVIVE (AD)",
                                     Color(0.3f, 0.75f, 0.4f, 1));  // child 1
    reviveButton->onClick.AddListener([gmRef] {
        if (GameManager* g = gmRef.get()) g->Revive();
    });
    auto* pulse = holder->AddComponent<Animator>();
    pulse->AddClip(AnimationClip("Pulse", true)
                       .Scale("", {{0, Vec3(1)}, {0.4f, Vec3(1.06f)}, {0.8f, Vec3(1)}}, Ease::InOutSine));
    fail->revivePanel = revive;
    fail->reviveFill = fill;
    fail->reviveBtn = holder->AddComponent<Button>();
    fail->reviveBtnAnimator = pulse;

    GameObject* over = Element(w, panel->transform(), "gameOverPanel", Vec2(900, 700), Vec2(0, -50), false);
    AddText(Element(w, over->transform(), "Message", Vec2(860, 140), Vec2(0, 180)), "So close!", 70);
    AddButton(w, over->transform(), "Restart", Vec2(520, 160), Vec2(0, -120), "TRY AGAIN", Color(0.9f, 0.5f, 0.3f, 1))
        ->onClick.AddListener([gmRef] {
            if (GameManager* g = gmRef.get()) g->Restart();
        });
    fail->gameOverPanel = over;
}

void BuildBonusPlayPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Panel(w, canvas, "ui_BonusPlayUI", "BONUS LEVEL", Color(0.4f, 0.3f, 0.7f, 0.9f));
    gm.ui_BonusPlayUI = panel;
    auto* bonus = panel->AddComponent<BonusLevel>();
    Ref<BonusLevel> ref = bonus;
    AddText(Element(w, panel->transform(), "Offer", Vec2(900, 200), Vec2(0, 200)), "A sweet extra level\nfor one ad!", 64);
    Button* watch = AddButton(w, panel->transform(), "WatchAd", Vec2(560, 170), Vec2(0, -100), "PLAY BONUS (AD)",
                              Color(0.3f, 0.75f, 0.4f, 1));
    watch->onClick.AddListener([ref] {
        if (BonusLevel* b = ref.get()) b->WatchAd();
    });
    AdOnly(*watch);
    bonus->bonusButton = watch;
    AddButton(w, panel->transform(), "Skip", Vec2(400, 120), Vec2(0, -320), "NO THANKS", Color(0.5f, 0.5f, 0.6f, 1))
        ->onClick.AddListener([ref] {
            if (BonusLevel* b = ref.get()) b->SkipBonusLevel();
        });
}

// The win screen: the multiplied amount (child 1 of its box, the coin on child 0), the meter
// with the swinging pointer, and the three ways to take the cash. The backdrop leaves the top of
// the screen open, so the coin counter the coins fly to stays in sight.
void BuildWinMultiplierPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Element(w, canvas, "ui_winMultiplier", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0), false);
    AddImage(panel, Color(0, 0, 0, 0), true);
    gm.ui_winMultiplier = panel;
    auto* screen = panel->AddComponent<WinMultiplier>();
    Ref<WinMultiplier> ref = screen;
    AddImage(Element(w, panel->transform(), "Backdrop", Vec2(kUiReferenceWidth, 1580), Vec2(0, -170)),
             Color(0.3f, 0.6f, 0.4f, 0.97f), false);
    AddText(Element(w, panel->transform(), "Title", Vec2(1000, 160), Vec2(0, 500)), "LEVEL COMPLETE", 90);

    // Wide enough for the longest amount ScoreShow writes ("2147.4M").
    GameObject* amountBox = Element(w, panel->transform(), "AmountBox", Vec2(800, 150), Vec2(0, 340));
    AddImage(Element(w, amountBox->transform(), "Coin", Vec2(110, 110), Vec2(-310, 0)), Color(1, 0.8f, 0.2f, 1), false,
             "coin");  // child 0: where the rewarded coins start
    screen->multiplyCoinsText =
        AddText(Element(w, amountBox->transform(), "multiplyCoinsText", Vec2(560, 150), Vec2(60, 0)), "0", 110);

    GameObject* meter = Element(w, panel->transform(), "_pointer", Vec2(1000, 190), Vec2(0, 150));
    screen->_pointer = AddImage(meter, Color(1, 1, 1, 0.3f), false, "rounded");
    for (int k = 0; k < 7; ++k) {
        const int m = WinMultiplier::MultiplierForAnchoredX(385.0f - 130.0f * static_cast<float>(k));
        GameObject* zone = Element(w, meter->transform(), "Zone", Vec2(126, 120), Vec2(385.0f - 130.0f * static_cast<float>(k), -20));
        Color c = WinPointerCurved::ZoneColor(m);
        c.a = 0.85f;
        AddImage(zone, c, false, "rounded");
        AddText(Element(w, zone->transform(), "Label", Vec2(126, 120), Vec2(0, 0)), "x" + std::to_string(m), 48);
    }
    GameObject* needle = Element(w, meter->transform(), "_imgPos", Vec2(26, 180), Vec2(445, 0));
    AddImage(needle, Color(0.15f, 0.15f, 0.2f, 1), false, "rounded");
    screen->_imgPos = needle->GetComponent<RectTransform>();
    auto* curved = meter->AddComponent<WinPointerCurved>();
    curved->_Pannel = screen;
    auto* swing = meter->AddComponent<Animator>();
    swing->AddClip(PointerSwingClip());

    auto bind = [ref](Button* b, void (WinMultiplier::*op)()) {
        b->onClick.AddListener([ref, op] {
            if (WinMultiplier* s = ref.get()) (s->*op)();
        });
        return b;
    };
    bind(AddButton(w, panel->transform(), "StopPointer", Vec2(560, 160), Vec2(0, -60), "TAKE IT!", Color(0.95f, 0.55f, 0.2f, 1)),
         &WinMultiplier::StopPointer);
    Button* ad = AddButton(w, panel->transform(), "WatchVideo", Vec2(560, 160), Vec2(0, -260), "MULTIPLY (AD)",
                           Color(0.3f, 0.6f, 0.95f, 1));
    ad->onClick.AddListener([ref] {
        if (WinMultiplier* s = ref.get()) s->WatchVideo(true);
    });
    AdOnly(*ad);
    Button* plain = bind(AddButton(w, panel->transform(), "GetCoins", Vec2(460, 200), Vec2(0, -490), "", Color(1, 1, 1, 0.35f)),
                         &WinMultiplier::GetCoins);
    PlaceLabel(*plain, "NO THANKS", Vec2(440, 80), Vec2(0, 45));
    screen->currentCoinsText = AddText(Element(w, plain->transform(), "currentCoinsText", Vec2(440, 90), Vec2(0, -45)), "0", 56);
}

// The picture being revealed (cover `renderImage` over outline `shapeImage`, the band marks and
// the percentage on it), the ad unlock and the skip.
void BuildUnlockShapePanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Panel(w, canvas, "ui_unlockShape", "SOMETHING NEW!", Color(0.3f, 0.5f, 0.7f, 0.97f));
    gm.ui_unlockShape = panel;
    auto* unlock = panel->AddComponent<UnlockShape>();
    Ref<UnlockShape> ref = unlock;
    for (int i = 0; i < 5; ++i) {
        unlock->shapes.push_back(fmt::format("Render_0{}", i));
        unlock->shapesHand.push_back(fmt::format("Render_0{}", i));
        unlock->shapesBorder.push_back(fmt::format("Border_0{}", i));
        unlock->shapesHandBorder.push_back(fmt::format("Border_0{}", i));
    }
    GameObject* picture = Element(w, panel->transform(), "Picture", Vec2(560, 660), Vec2(0, 70));
    unlock->shapeImage = AddImage(Element(w, picture->transform(), "shapeImage", Vec2(560, 660), Vec2(0, 0)),
                                  Color(1, 0.9f, 0.75f, 1), false);
    Image* cover = AddImage(Element(w, picture->transform(), "renderImage", Vec2(560, 660), Vec2(0, 0)),
                            Color(0.2f, 0.22f, 0.3f, 1), false);
    // The cover keeps the top "Render" share of the picture: progress rises from the bottom.
    cover->fillMethod = FillMethod::Vertical;
    cover->fillOrigin = 1;
    unlock->renderImage = cover;
    auto mark = [&](const char* name) {
        GameObject* g = Element(w, picture->transform(), name, Vec2(600, 10), Vec2(0, 0), false);
        AddImage(g, Color(1, 0.85f, 0.2f, 1), false);
        return g->GetComponent<RectTransform>();
    };
    unlock->startLine = mark("startLine");
    unlock->endLine = mark("endLine");
    unlock->shapePercentText = AddText(Element(w, picture->transform(), "shapePercentText", Vec2(300, 110), Vec2(0, 0)), "0%", 80);

    Button* unlockButton = AddButton(w, panel->transform(), "unlockButton", Vec2(560, 170), Vec2(0, -420), "",
                                     Color(0.3f, 0.75f, 0.4f, 1), false);
    PlaceLabel(*unlockButton, "UNLOCK (AD)", Vec2(360, 80), Vec2(-80, 0));
    unlock->buttonPercenttext =
        AddText(Element(w, unlockButton->transform(), "buttonPercenttext", Vec2(160, 80), Vec2(190, 0)), "0%", 50);
    unlockButton->onClick.AddListener([ref] {
        if (UnlockShape* u = ref.get()) u->WatchVideo();
    });
    AdOnly(*unlockButton);
    unlock->unlockButton = &unlockButton->gameObject();
    Button* skip = AddButton(w, panel->transform(), "skipButton", Vec2(400, 120), Vec2(0, -640), "NO THANKS",
                             Color(0.5f, 0.5f, 0.6f, 1), false);
    skip->onClick.AddListener([ref] {
        if (UnlockShape* u = ref.get()) u->StartNextLevel();
    });
    unlock->skipButton = &skip->gameObject();
}

// The claim panel over the unlock panel (the game manager's ui_claimDonut is the unlock panel's
// ui_ClaimPanel): the picture, the item as a turning 3D preview, the ad claim and its own skip,
// since the unlock panel's skip stays hidden when the panel opens on a complete item.
void BuildClaimDonutPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* panel = Panel(w, canvas, "ui_claimDonut", "IT'S YOURS!", Color(0.7f, 0.5f, 0.3f, 1.0f));
    gm.ui_claimDonut = panel;
    UnlockShape* unlock = gm.ui_unlockShape ? gm.ui_unlockShape->GetComponent<UnlockShape>() : nullptr;
    Ref<UnlockShape> ref = unlock;
    Image* picture = AddImage(Element(w, panel->transform(), "claimImage", Vec2(560, 560), Vec2(0, 120)),
                              Color(1, 0.95f, 0.85f, 1), false);
    GameObject* preview = Element(w, panel->transform(), "Preview3D", Vec2(560, 560), Vec2(0, 120));
    preview->AddComponent<UiMeshView>()->viewHeight = 3.2f;
    GameObject* shape3D = PreviewSet(w, preview->transform(), "Shape3D", [](GameObject& root, int k) {
        Templates::BuildDonutPreview(root, Templates::ChangePrefabNames()[static_cast<size_t>(k)]);
    });
    GameObject* hand3D = PreviewSet(w, preview->transform(), "Hand3D", [](GameObject& root, int k) {
        if (const HandLook* look = HandLookAt(k)) BuildHandPreview(root, *look);
    });
    Button* claim = AddButton(w, panel->transform(), "ClaimButton", Vec2(560, 170), Vec2(0, -400), "CLAIM (AD)",
                              Color(0.3f, 0.75f, 0.4f, 1));
    claim->onClick.AddListener([ref] {
        if (UnlockShape* u = ref.get()) u->ClaimReward();
    });
    AdOnly(*claim);
    AddButton(w, panel->transform(), "SkipButton", Vec2(400, 120), Vec2(0, -620), "NO THANKS", Color(0.5f, 0.5f, 0.6f, 1))
        ->onClick.AddListener([ref] {
            if (UnlockShape* u = ref.get()) u->StartNextLevel();
        });
    if (!unlock) return;
    unlock->ui_ClaimPanel = panel;
    unlock->claimImage = picture;
    unlock->Shape3D = shape3D;
    unlock->Hand3D = hand3D;
    unlock->tempStore = gm.ui_Store ? gm.ui_Store->GetComponent<Store>() : nullptr;
}

void BuildDrawPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_DrawPanel = Panel(w, canvas, "ui_DrawPanel", "DRAW", Color(0.5f, 0.5f, 0.5f, 0.9f));
    Bind(ButtonObject(AddButton(w, gm.ui_DrawPanel->transform(), "Close", Vec2(400, 140), Vec2(0, -450), "CLOSE",
                                Color(0.35f, 0.35f, 0.4f, 1))),
         gm, &GameManager::CloseDrawPanel);
}

void BuildNoInternetPanel(World& w, Transform& canvas, GameManager& gm) {
    gm.ui_NoInternetPanel = Panel(w, canvas, "ui_NoInternetPanel", "NO INTERNET", Color(0.3f, 0.3f, 0.3f, 0.9f));
    AddText(Element(w, gm.ui_NoInternetPanel->transform(), "Message", Vec2(900, 200), Vec2(0, 150)),
            "Check your connection\nand try again.", 54);
    Bind(ButtonObject(AddButton(w, gm.ui_NoInternetPanel->transform(), "Close", Vec2(400, 140), Vec2(0, -450), "OK",
                                Color(0.35f, 0.35f, 0.4f, 1))),
         gm, &GameManager::HideNoInternetPanel);
}

// The game shows the panel's parent at every level start, so the panel gets a holder of its own
// ("DailyReward") rather than the canvas. The holder is always shown and carries the calendar and
// the panel logic, so the day counts while the panel is closed; the panel carries the starter
// that opens the box each time it is shown.
//
// The panel dims the screen rather than covering it: the flying coins are children of the coin
// counter, which is drawn under every panel, and stay visible through the dim on their way.
void BuildDailyRewardPanel(World& w, Transform& canvas, GameManager& gm) {
    GameObject* holder = Element(w, canvas, "DailyReward", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
    auto* calendar = holder->AddComponent<DailyRewards>();
    calendar->rewards = {{"Coins", 100, "coin"},  {"Coins", 200, "coin"},  {"Coins", 300, "coin"},
                         {"Coins", 400, "coin"},  {"Coins", 500, "coin"},  {"Coins", 750, "coin"},
                         {"Coins", 1000, "coin"}, {"Coins", 1500, "coin"}};
    auto* ui = holder->AddComponent<DailyRewardsInterface>();

    GameObject* panel =
        Panel(w, holder->transform(), "ui_dailyRewardPanel", "DAILY REWARD", Color(0.05f, 0.08f, 0.2f, 0.72f));
    Transform& p = panel->transform();
    gm.ui_dailyRewardPanel = panel;
    ui->canvas = panel;
    ui->cashImage = Templates::DailyCoinImage();
    ui->coinSystem = gm.ui_coin;

    // The day tile: the prize of the next day.
    GameObject* tile = Element(w, p, "DayTile", Vec2(700, 100), Vec2(0, 360));
    AddImage(tile, Color(1, 1, 1, 0.9f), false, "rounded");
    auto* tileUi = tile->AddComponent<DailyRewardUI>();
    tileUi->textReward = AddText(Element(w, tile->transform(), "RewardName", Vec2(660, 90), Vec2(0, 0)), "", 50,
                                 Color(0.25f, 0.2f, 0.35f, 1));
    ui->dailyRewardsGroup = tile;

    ui->rewardAvailable = Element(w, p, "RewardAvailable", Vec2(800, 80), Vec2(0, 265), false);
    AddText(ui->rewardAvailable.get(), "YOUR PRIZE IS READY", 52, Color(1, 0.9f, 0.4f, 1));

    // Behind the box: the glow while a prize waits, and the sparkle of the closed box.
    ui->rewardParticle = Element(w, p, "rewardParticle", Vec2(520, 520), Vec2(0, 40), false);
    AddImage(ui->rewardParticle.get(), Color(1, 0.9f, 0.4f, 0.35f), false, "circle");
    ui->claimParticle = Element(w, p, "claimParticle", Vec2(440, 440), Vec2(0, 40));
    AddImage(ui->claimParticle.get(), Color(0.6f, 0.8f, 1, 0.3f), false, "circle");

    // The box: body and lid; "BoxOpen" lifts and tips the lid.
    GameObject* boxObj = Element(w, p, "Box", Vec2(360, 320), Vec2(0, 20));
    GameObject* body = Element(w, boxObj->transform(), "BoxBody", Vec2(320, 220), Vec2(0, -40));
    AddImage(body, Color(0.85f, 0.3f, 0.4f, 1), false, "rounded");
    AddImage(Element(w, body->transform(), "Ribbon", Vec2(50, 220), Vec2(0, 0)), Color(1, 0.85f, 0.3f, 1), false);
    GameObject* lid = Element(w, boxObj->transform(), "BoxLid", Vec2(360, 80), Vec2(0, 100));
    AddImage(lid, Color(0.95f, 0.4f, 0.5f, 1), false, "rounded");
    auto* anim = boxObj->AddComponent<Animator>();
    anim->AddClip(AnimationClip("Closed").Position("BoxLid", {{0, {0, 100, 0}}}).Rotation("BoxLid", {{0, {0, 0, 0}}}));
    anim->AddClip(AnimationClip("Open")
                      .Position("BoxLid", {{0, {0, 100, 0}}, {0.3f, {60, 190, 0}}}, Ease::OutQuad)
                      .Rotation("BoxLid", {{0, {0, 0, 0}}, {0.3f, {0, 0, -25}}}, Ease::OutQuad));
    anim->SetController(ClipRules().OnBool("BoxOpen", true, "Open").OnBool("BoxOpen", false, "Closed"));
    ui->rewardContainer = boxObj;
    ui->box = body;
    ui->boxTop = lid;
    ui->boxTrans = body;
    ui->boxTopTrans = lid;

    ui->collectImage = Element(w, p, "collectImage", Vec2(10, 10), Vec2(0, 40));

    ui->RewardText = Element(w, p, "RewardText", Vec2(600, 200), Vec2(0, 40), false);
    AddImage(ui->RewardText.get(), Color(1, 1, 1, 0.92f), false, "rounded");
    AddText(Element(w, ui->RewardText->transform(), "Amount", Vec2(560, 160), Vec2(0, 0)), "", 110,
            Color(0.9f, 0.55f, 0.1f, 1));  // child 0

    ui->textTimeDue = AddText(Element(w, p, "textTimeDue", Vec2(1000, 80), Vec2(0, -200)), "", 40);
    ui->timeText = AddText(Element(w, p, "timeText", Vec2(700, 120), Vec2(0, -295)), "", 84, Color(1, 0.9f, 0.4f, 1));

    const Color green(0.3f, 0.75f, 0.4f, 1), blue(0.3f, 0.55f, 0.95f, 1), grey(0.45f, 0.45f, 0.5f, 1);
    ui->buttonClaim = AddButton(w, p, "Claim", Vec2(400, 140), Vec2(-220, -440), "CLAIM", green, false);
    ui->buttonDoubleClaim = AddButton(w, p, "DoubleClaim", Vec2(400, 140), Vec2(220, -440), "CLAIM x2 (AD)", blue, false);
    ui->buttonGetNow = AddButton(w, p, "GetNow", Vec2(560, 140), Vec2(0, -440), "GET NOW (AD)", blue);
    ui->buttonClose = AddButton(w, p, "Close", Vec2(320, 110), Vec2(0, -580), "CLOSE", grey);
    ui->buttonCloseWindow = AddButton(w, p, "CloseWindow", Vec2(110, 110), Vec2(440, 800), "X", grey);
    // The two ad-only controls are pressable only while a rewarded ad is ready.
    for (Button* b : {ui->buttonDoubleClaim.get(), ui->buttonGetNow.get()})
        b->gameObject().AddComponent<AdsButton>()->ClickableButton = b;

    panel->AddComponent<DailyRewardPanel>()->RewardInterface = ui;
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
