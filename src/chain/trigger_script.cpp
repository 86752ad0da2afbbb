#include "chain/trigger_script.h"

#include "chain/snake_body.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/tween.h"

namespace fl {

bool TriggerScript::Takes(const SnakeBody& body) const { return body.is_attached; }

void TriggerScript::OnTriggerEnter(Collider& other) {
    GameObject& obj = other.gameObject();
    SnakeBody* body = obj.GetComponent<SnakeBody>();
    if (!body || !Takes(*body)) return;
    ++decorated;
    AddLayer(obj);
}

bool TriggerShapeChange::Takes(const SnakeBody& body) const { return body.is_attached && !body.once_gate; }

void TriggerCream::AddLayer(GameObject& obj) {
    if (SnakeBody* b = obj.GetComponent<SnakeBody>()) b->AddCreamPink(creamIndex, materialYellowIndex);
}

void TriggerFry::AddLayer(GameObject& obj) {
    if (SnakeBody* b = obj.GetComponent<SnakeBody>()) b->Fry();
    if (ParticleSystem* p = SmokeBurst.get()) p->Play();
}

void TriggerJuice::AddLayer(GameObject& obj) {
    SnakeBody* b = obj.GetComponent<SnakeBody>();
    if (!b) return;
    if (childIndex == 5) b->AddTopJuice(materialIndex);
    else if (childIndex == 3) b->AddBottomJuice(materialIndex);
}

void TriggerPlate::AddLayer(GameObject& obj) {
    if (GameObject* plates = Plates.get()) Tween::ShakePosition(plates, Vec3(0, 0.4f, 0), 0.2f);
    if (Animator* a = plateAnim.get()) a->SetTrigger("Plate");
    if (SnakeBody* b = obj.GetComponent<SnakeBody>()) b->AddPlate();
}

void TriggerShapeChange::AddLayer(GameObject& obj) {
    const Vec3 at = obj.transform().position();
    if (SnakeBody* b = obj.GetComponent<SnakeBody>()) b->ChangeShape(shapeIndex);
    if (ParticleSystem* p = shapeParticle.get()) {
        p->transform().SetPosition(at);
        p->Play();
    }
}

void TriggerToppings::AddLayer(GameObject& obj) {
    SnakeBody* b = obj.GetComponent<SnakeBody>();
    if (!b) return;
    switch (childIndex) {
        case 1: b->AddBunties(); break;
        case 2: b->AddNuts(); break;
        case 3: b->AddStrawberry(); break;
        case 4: b->AddSprinkles(); break;
        case 5: b->AddCherry(); break;
        case 6: b->AddKivi(); break;
        case 7: b->AddPine(); break;
        default: break;
    }
}

void TrggerIndex::OnTriggerEnter(Collider& /*other*/) {
    if (!playparticle) return;
    if (ParticleSystem* p = _fx.get()) p->Play();
}

}  // namespace fl
