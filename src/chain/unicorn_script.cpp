/*
 * Turns animation events into game calls. Awake binds the handlers to the Animator on the same
 * object; without one, no event reaches them. The unicorn's blow comes before its closing event,
 * which clears the rod and stick.
 */
#include "chain/unicorn_script.h"

#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "platform/animator.h"
#include "platform/render_components.h"

namespace fl {

void UnicornScript::Awake() {
    if (Animator* a = GetComponent<Animator>()) {
        a->On("UnicornHitEvent", [this] { UnicornHitEvent(); });
        a->On("AnimCompletetEvent", [this] { AnimCompletetEvent(); });
    }
}

void UnicornScript::UnicornHitEvent() {
    fired = true;
    if (Unicorn) Unicorn->SetActive(false);
    if (UnicornParticle) UnicornParticle->SetActive(true);
    // The hidden figure keeps its transform, so its position can still be read. With no figure
    // set, fired still turns true but no donuts are requested.
    if (Unicorn) Hit(Unicorn->transform().position());
}

void UnicornScript::Hit(Vec3 pos) {
    if (GameManager* gm = GameManager::inst.get()) gm->UnicornHit(pos);
}

void UnicornScript::AnimCompletetEvent() {
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_special);
    if (UnicornRod) UnicornRod->SetActive(false);
    if (Stick) Stick->SetActive(false);
}

void Hammer::Awake() {
    if (Animator* a = GetComponent<Animator>()) a->On("playparticle", [this] { playparticle(); });
}

void Hammer::playparticle() {
    ++strikes;
    if (ParticleSystem* p = _Hammer.get()) p->Play();
}

}  // namespace fl
