#include "level_end/win_multiplier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "services/analytics_events.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

constexpr float kZoneCentreX = 450.0f;
constexpr float kZoneWidth = 130.0f;
constexpr int kZoneMultiplier[] = {2, 3, 4, 5, 4, 3, 2};

Text* CoinCounterLabel() {
    GameManager* gm = GameManager::inst.get();
    if (!gm || !gm->ui_coin) return nullptr;
    Transform* c = gm->ui_coin->transform().GetChild(1);
    return c ? c->gameObject().GetComponent<Text>() : nullptr;
}

// The counter shows what the wallet holds now.
void ShowBalance() {
    if (GameManager* gm = GameManager::inst.get()) gm->UpdateCoins(0);
}

}  // namespace

// ---- WinPointerCurved ----

Color WinPointerCurved::ZoneColor(int multiplier) {
    switch (multiplier) {
        case 2: return Color(0, 0.5f, 1, 1);
        case 3: return Color(0, 1, 0, 1);
        case 4: return Color(1, 0.75f, 0, 1);
        case 5: return Color(1, 0, 0, 1);
        default: return Color::white();
    }
}

void WinPointerCurved::Awake() {
    Animator* swing = GetComponent<Animator>();
    if (!swing) return;
    Ref<WinPointerCurved> self = this;
    swing->On("Muptiplier", [self](const AnimationEvent& e) {
        if (WinPointerCurved* p = self.get()) p->Muptiplier(e.intParameter);
    });
}

void WinPointerCurved::Muptiplier(int a) {
    WinMultiplier* panel = _Pannel.get();
    if (!panel) return;
    panel->multiplyVal = a;
    panel->textColor = ZoneColor(a);
}

// ---- WinMultiplier ----

void WinMultiplier::FindSceneObjects() {
    if (looked_) return;
    looked_ = true;
    World& w = gameObject().world();
    cash = w.Find("cashimg");
    // Without the wallet's icon the coins have nothing to fly to; the payment does not need it.
    if (!cash) Log::Error("WinMultiplier: no shown object named \"cashimg\" (the wallet's icon); the coins will not fly");
    AdsManager = w.Find("AdsManager");
}

void WinMultiplier::Start() {
    UpdateCoins();
    FindSceneObjects();
}

void WinMultiplier::OnEnable() {
    m_stop = false;
    once = false;
    watchAdsCoins = 0;
    ShowInterAd();
}

void WinMultiplier::Update() {
    Animator* swing = _pointer ? _pointer->GetComponent<Animator>() : nullptr;
    if (m_stop) {
        if (swing) swing->SetEnabled(false);
        return;
    }
    if (swing) swing->SetEnabled(true);
    watchAdsCoins = OfferedAmount();
    if (Text* t = multiplyCoinsText.get()) {
        t->text = GameManager::ScoreShow(watchAdsCoins);
        t->color = textColor;
    }
}

void WinMultiplier::UpdateCoins() {
    // A level whose losses outweighed its gains ends with m_cash below 0; offering that would
    // take coins out of the wallet for winning.
    currentCoins = std::max(SnakeController::m_cash, 0);
    // The plain offer is shown too, or the player would choose blind.
    if (Text* t = currentCoinsText.get()) t->text = GameManager::ScoreShow(currentCoins);
}

int WinMultiplier::OfferedAmount() const {
    const std::int64_t amount = static_cast<std::int64_t>(multiplyVal) * currentCoins;
    return static_cast<int>(std::clamp<std::int64_t>(amount, 0, std::numeric_limits<std::int32_t>::max()));
}

int WinMultiplier::MultiplierForAnchoredX(float x) {
    const int k = static_cast<int>(std::fabs(x - kZoneCentreX) / kZoneWidth);
    return k >= 0 && k < static_cast<int>(std::size(kZoneMultiplier)) ? kZoneMultiplier[k] : 2;
}

int WinMultiplier::CalculateMultiplier() const {
    if (!_imgPos) return multiplyVal;
    return MultiplierForAnchoredX(_imgPos->anchoredPosition().x);
}

void WinMultiplier::Pay(int amount, bool counterWaits) {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    lastPaid_ = amount;
    // The coins go into the wallet now, so an app closed during the flight keeps them; with a
    // flight to come the counter keeps the old balance until they land.
    Text* counter = counterWaits ? CoinCounterLabel() : nullptr;
    const std::string before = counter ? counter->text : std::string();
    gm->UpdateCoins(amount);
    if (counter) counter->text = before;
}

void WinMultiplier::GetCoins() {
    m_stop = true;
    if (once) return;
    once = true;
    Pay(currentCoins, true);
    StartCoroutine(GetCoinsAnimation());
    Ref<WinMultiplier> self = this;
    Invoke([self] { if (WinMultiplier* s = self.get()) s->ShowUnlockPanel(); }, 2.0f);
}

void WinMultiplier::StopPointer() {
    if (once) return;
    if (m_stop) {
        // Stopped by an ad offer that paid nothing: the pointer runs again and the next press
        // still pays.
        m_stop = false;
        return;
    }
    m_stop = true;
    once = true;
    watchAdsCoins = OfferedAmount();
    Pay(watchAdsCoins, false);
    Ref<WinMultiplier> self = this;
    Invoke([self] { if (WinMultiplier* s = self.get()) s->ShowUnlockPanel(); }, 2.0f);
}

void WinMultiplier::WatchVideo(bool val) {
    if (m_stop) return;
    m_stop = true;
    // The amount is fixed at the choice: the frame's refresh stops with the pointer.
    watchAdsCoins = OfferedAmount();
    buttonName = val ? "AfterMultiply" : "unlock";
    GameManager* gm = GameManager::inst.get();
    if (!gm) return;
    Ref<WinMultiplier> self = this;
    gm->ShowRewardedAds([self] {
        if (WinMultiplier* s = self.get()) s->GetRewardedCoins();
    });
}

void WinMultiplier::GetRewardedCoins() {
    if (buttonName != "AfterMultiply") return;
    // A reward that arrives after this screen already paid pays nothing more.
    if (once) return;
    once = true;
    AnalyticsEvents::ScoreDoubled();
    Pay(watchAdsCoins, true);
    StartCoroutine(RewardedCoinsWatchVideo(CalculateMultiplier()));
    Ref<WinMultiplier> self = this;
    Invoke([self] { if (WinMultiplier* s = self.get()) s->ShowUnlockPanel(); }, 2.0f);
}

Routine WinMultiplier::CoinFlight(int count, Vec3 from, Ref<GameObject> parent) {
    co_await WaitForSeconds(0.5f);
    Ref<GameObject> target = cash;
    for (int i = 0; i < count; ++i) {
        if (GameObject* c = target.get()) {
            GameObject* icon = gameObject().world().Instantiate(*c, from, Quat(1, 0, 0, 0), parent ? &parent->transform() : nullptr);
            if (icon) {
                icon->SetActive(true);
                icon->transform().localScale = Vec3(1, 1, 1);
                cashParticles.push_back(icon);
                const Vec3 to = c->transform().position();
                Tween::MoveX(icon, to.x, 1.0f);
                Tween::MoveY(icon, to.y, 1.0f);
                Tween::Rotate(icon, c->transform().rotation(), 1.0f);
            }
        }
        co_await WaitForSeconds(0.1f);
        HapticFeedback::Pulse(HapticKind::MediumImpact);
    }
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_addcash);
    co_await WaitForSeconds(0.9f);
    if (GameObject* c = cash.get()) Tween::ScaleFrom(c, Vec3(0.3f, 0.3f, 0), 0.25f);
    ClearFlight();
    ShowBalance();
}

void WinMultiplier::ClearFlight() {
    for (Ref<GameObject>& icon : cashParticles)
        if (GameObject* g = icon.get()) gameObject().world().Destroy(g);
    cashParticles.clear();
}

// The coins were paid at the press; the flight only shows them going to the wallet: three icons
// from the plain amount.
Routine WinMultiplier::GetCoinsAnimation() {
    Vec3 from(0);
    Ref<GameObject> parent;
    if (Text* t = currentCoinsText.get()) from = t->transform().position();
    if (Text* m = multiplyCoinsText.get())
        if (Transform* p = m->transform().parent())
            if (Transform* pp = p->parent()) parent = &pp->gameObject();
    return CoinFlight(3, from, parent);
}

// One icon per unit of the multiplier, from child 0 of the multiplied amount's parent.
Routine WinMultiplier::RewardedCoinsWatchVideo(int a) {
    Vec3 from(0);
    Ref<GameObject> parent;
    if (Text* m = multiplyCoinsText.get())
        if (Transform* p = m->transform().parent()) {
            parent = &p->gameObject();
            if (Transform* c0 = p->GetChild(0)) from = c0->position();
        }
    return CoinFlight(a, from, parent);
}

void WinMultiplier::ShowUnlockPanel() {
    // A flight cut short by the panel change must not leave icons behind or the counter on the
    // old balance.
    ClearFlight();
    if (once) ShowBalance();
    if (GameManager* gm = GameManager::inst.get()) gm->ShowUnlockPanel();
    m_stop = false;
    once = false;
    watchAdsCoins = 0;
}

void WinMultiplier::ShowInterAd() {
    // With LevelPerAd 0 no win asks for one (and nothing divides by it).
    const int perAd = GameConstants::LevelPerAd;
    if (perAd != 0 && GameConstants::AdsCounter % perAd == 0)
        if (GameManager* gm = GameManager::inst.get()) gm->ShowInterstitialAd();
    GameConstants::AdsCounter += 1;
}

void WinMultiplier::Refresh() {
    m_stop = false;
    once = false;
    watchAdsCoins = 0;
}

}  // namespace fl
