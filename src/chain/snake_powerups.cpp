// Magnet and shield: timed power-ups on the head, each with an icon over the head whose fill
// drains in half-second steps.
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

constexpr Vec2 kIconLeft(-1.3f, 2.5f);
constexpr Vec2 kIconRight(-0.4f, 2.5f);
constexpr Vec2 kIconAlone(-0.9f, 2.5f);

void Place(const Ref<GameObject>& icon, Vec2 p) {
    if (GameObject* g = icon.get())
        if (RectTransform* rt = g->GetComponent<RectTransform>()) rt->SetAnchoredPosition(p);
}

// The icon's child 0 is the image whose fill shows the time left.
void SetFill(const Ref<GameObject>& icon, float fill) {
    GameObject* g = icon.get();
    Transform* c0 = g ? g->transform().GetChild(0) : nullptr;
    if (Image* img = c0 ? c0->gameObject().GetComponent<Image>() : nullptr) img->fillAmount = fill;
}

void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

}  // namespace

void SnakeController::StartMagnetRoutine() {
    // A running magnet is neither extended nor restarted.
    if (!isMagnetic) magnetRun.routine = StartCoroutine(ActivateMagnet());
}

void SnakeController::StartShieldRoutine() {
    if (!isShieldActive) shieldRun.routine = StartCoroutine(ActivateShield());
}

void SnakeController::StopPowerups() {
    StopCoroutine(magnetRun.routine);
    StopCoroutine(shieldRun.routine);
    magnetRun = PowerupRun{};
    shieldRun = PowerupRun{};
}

// The opening both power-ups share: the icons side by side when the other one runs, the
// sound, the sparkle over the head, a full icon and `seconds` to go in half-second steps.
void SnakeController::BeginPowerup(bool otherRunning, PowerupRun& run, float seconds, const Ref<GameObject>& icon) {
    if (otherRunning) {
        Place(MagnetImg, kIconLeft);
        Place(ShieldImg, kIconRight);
    } else {
        Place(MagnetImg, kIconAlone);
        Place(ShieldImg, kIconAlone);
    }
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_special);
    if (ParticleSystem* p = MagnetParticle.get()) {
        p->transform().SetPosition(transform().position() + Vec3(0, 1, 0));
        p->Play();
    }
    run.fill = 1.0f;
    run.remaining = seconds;
    run.steps = 2.0f * seconds;
    Show(icon, true);
    SetFill(icon, run.fill);
}

// One body for both: returned, not awaited, so stopping the routine StartCoroutine made stops
// all of it.
Routine SnakeController::ActivateMagnet() {
    return RunPowerup(isMagnetic, GameConstants::magnetRecieved, isShieldActive, magnetRun, 15.0f, MagnetImg,
                      magnetCollider);
}

Routine SnakeController::ActivateShield() {
    return RunPowerup(isShieldActive, GameConstants::shieldRecieved, isMagnetic, shieldRun, GameConstants::shieldTime,
                      ShieldImg, nullptr);
}

Routine SnakeController::RunPowerup(bool& active, bool& received, bool otherRunning, PowerupRun& run, float seconds,
                                    Ref<GameObject> icon, Ref<BoxCollider> volume) {
    active = true;
    received = false;
    BeginPowerup(otherRunning, run, seconds, icon);
    if (BoxCollider* box = volume.get()) box->SetEnabled(true);
    while (run.remaining > 0.0f) {
        run.fill -= 1.0f / run.steps;
        co_await WaitForSeconds(0.5f);
        SetFill(icon, run.fill);
        run.remaining -= 0.5f;
    }
    Show(icon, false);
    if (BoxCollider* box = volume.get()) box->SetEnabled(false);
    active = false;
    UpdatePowerupsUI();
    co_await NextFrame{};
}

void SnakeController::UpdatePowerupsUI() {
    if (GameConstants::magnetRecieved) {
        Place(MagnetImg, kIconLeft);
        Place(ShieldImg, kIconRight);
    } else {
        Place(MagnetImg, kIconAlone);
        Place(ShieldImg, kIconAlone);
    }
}

void SnakeController::ShowMagnetImage() {
    UpdatePowerupsUI();
    Show(MagnetImg, true);
}

void SnakeController::ShowShieldImage() {
    UpdatePowerupsUI();
    Show(ShieldImg, true);
}

}  // namespace fl
