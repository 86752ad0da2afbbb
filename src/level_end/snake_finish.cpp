// The finish: donuts sold at sell gates, handed to the customer stations, and the one entry into
// the closing sequences.
#include <algorithm>

#include "chain/snake_body.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/touch_translate.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "startup/game_constants.h"

namespace fl {

namespace {
GameObject* ChildOf(const GameObject* g, int index) {
    if (!g) return nullptr;
    Transform* c = g->transform().GetChild(index);
    return c ? &c->gameObject() : nullptr;
}
}  // namespace

GameObject* SnakeController::ChainDonut(int a) const {
    if (a < 0 || a >= static_cast<int>(BodyParts.size())) return nullptr;
    return BodyParts[static_cast<size_t>(a)].get();
}

int SnakeController::IndexInChain(const GameObject& donut) const {
    for (size_t i = 0; i < BodyParts.size(); ++i)
        if (BodyParts[i].get() == &donut) return static_cast<int>(i);
    return -1;
}

void SnakeController::SetDragTranslate(bool on) {
    if (TouchTranslate* drag = GetComponent<TouchTranslate>()) drag->SetEnabled(on);
}

void SnakeController::SellDonut(int a, Vec3 dir) {
    // Callers pass the index the donut had when it touched the gate; one that no longer names a
    // live donut (the chain changed in between) sells nothing rather than paying for nobody.
    GameObject* D = ChainDonut(a);
    if (!D) return;
    GameManager* gm = GameManager::inst.get();
    if (gm) links::PlayClip(gm->s_pass);
    HapticFeedback::Pulse(HapticKind::MediumImpact);

    D->transform().SetParent(nullptr, true);
    if (Rigidbody* rb = D->GetComponent<Rigidbody>()) {
        rb->isKinematic = false;
        rb->useGravity = false;
        rb->AddImpulse(dir * 3.5f);
    }
    if (BoxCollider* box = D->GetComponent<BoxCollider>()) box->SetEnabled(false);

    SnakeBody* body = D->GetComponent<SnakeBody>();
    const int price = body ? body->m_price : 0;
    m_cash = AddClamped(m_cash, price);
    if (BoxCollider* mc = magnetCollider.get()) mc->center.z -= 0.3f;
    ItemPricePopup(price);
    UpdateScore(m_cash);
    // The wallet never takes a debt: a price below 0 (nothing sells for that) pays nothing.
    if (gm && price > 0) gm->UpdateCoins(price);
    StartCoroutine(DestroyPart(D));
    BodyParts.erase(BodyParts.begin() + a);
}

void SnakeController::PassDonut(int a, GameObject* target) {
    World& world = gameObject().world();
    // Without an end line in the level the flash keeps whatever it had; the cake ending skips
    // the flashes when none was ever set.
    if (GameObject* endLine = world.FindWithTag("EndLine"))
        if (GameObject* flash = ChildOf(endLine, 1)) objectToFlicker = flash;
    if (!cakeEnding && m_Face)
        if (Transform* faceRoot = m_Face->transform().parent())
            if (Animator* anim = faceRoot->gameObject().GetComponent<Animator>()) anim->SetBool("End", true);
    if (target) target->tag = "Untagged";

    if (MagnetImg) MagnetImg->SetActive(false);
    if (ShieldImg) ShieldImg->SetActive(false);
    if (BoxCollider* mc = magnetCollider.get()) mc->SetEnabled(false);
    SetDragTranslate(false);

    if (xCount == 1) {
        if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) {
            cam->laziness = 50.0f;
            cam->followTargetsCenter = true;
            cam->minDistance = 15.0f;
            cam->generalOffset = Vec3(0, 18, 15);
        }
        if (GameManager* gm = GameManager::inst.get()) gm->SetPlayerSpeed(20.0f);
        Tween::MoveX(&gameObject(), 0.0f, 0.05f);
    }

    Transform* station = target ? target->transform().parent() : nullptr;
    if (station)
        if (GameObject* flash = ChildOf(&station->gameObject(), 3)) StartCoroutine(FadeShot(flash));

    // An index outside the chain, or an entry whose donut is gone, hands nothing over.
    if (GameObject* D = ChainDonut(a); D && target) {
        BodyParts.erase(BodyParts.begin() + a);
        if (GameObject* place = station ? ChildOf(&station->gameObject(), 2) : nullptr)
            target->transform().SetParent(&place->transform(), true);
        if (Rigidbody* rb = D->GetComponent<Rigidbody>()) rb->useGravity = false;
        if (BoxCollider* box = D->GetComponent<BoxCollider>()) box->SetEnabled(false);
        Tween::Move(D, target->transform().position(), 0.9f);
        const SnakeBody* body = D->GetComponent<SnakeBody>();
        const int price = body ? body->m_price : 0;
        m_cash = AddClamped(m_cash, price);
        UpdateScore(m_cash);
        ItemPricePopup(price);
        if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_pass);
        xCount += 1;
    }
    SetDragTranslate(true);
}

void SnakeController::CompleteLevel() {
    if (finishlineCrossed) return;
    finishlineCrossed = true;
    HapticFeedback::Pulse(HapticKind::Success);
    DeleteDroppedParts();
    if (cakeEnding)
        StartCoroutine(Level_Complete_Init());
    else
        StartCoroutine(Level_Complete_Init2());
}

// The same pop-up as ItemPricePopup, which already hides it 1 s later.
Routine SnakeController::FadePopUp(int a) {
    ItemPricePopup(a);
    co_return;
}

// A station the head itself runs into: it hands over the first donut and ends the level.
void SnakeController::HeadAtStation(GameObject& station) {
    station.tag = "Untagged";
    if (BoxCollider* mc = magnetCollider.get()) mc->SetEnabled(false);
    HapticFeedback::Pulse(HapticKind::MediumImpact);
    if (Text* cash = m_cashText.get())
        if (Transform* display = cash->transform().parent()) display->gameObject().SetActive(false);
    PassDonut(0, ChildOf(&station, 1));
    CompleteLevel();
}

}  // namespace fl
