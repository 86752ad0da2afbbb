#include "chain/trigger_script.h"

#include <algorithm>
#include <vector>

#include "chain/snake_body.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/tween.h"

namespace fl {

bool TriggerScript::Takes(const SnakeBody& body) const { return body.is_attached; }

namespace {

// The collider's world box as it would be at the object's rest scale (local scale 1).
Bounds RestBounds(const BoxCollider& box) {
    const Transform& t = box.transform();
    const Vec3 local = t.localScale;
    const Vec3 lossy = t.lossyScale();
    auto ratio = [](float l, float s) { return s != 0.0f ? l / s : 1.0f; };
    const Vec3 parentScale(ratio(lossy.x, local.x), ratio(lossy.y, local.y), ratio(lossy.z, local.z));
    Bounds b;
    b.center = t.position() + t.rotation() * (box.center * parentScale);
    b.extents = box.size * parentScale * 0.5f;
    return b;
}

bool StrictlyOverlap(const Bounds& a, const Bounds& b) {
    const Vec3 amin = a.min(), amax = a.max(), bmin = b.min(), bmax = b.max();
    return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y && amin.z < bmax.z &&
           bmin.z < amax.z;
}

// The shown gates and stacking volumes of every world, for StopInSkippedGate: a dozen or so per
// level, so a rushing donut looks at each instead of searching the scene.
std::vector<Ref<Behaviour>>& ShownVolumes() {
    static std::vector<Ref<Behaviour>> shown;
    return shown;
}

void VolumeShown(Behaviour& volume) {
    std::vector<Ref<Behaviour>>& shown = ShownVolumes();
    std::erase_if(shown, [&](const Ref<Behaviour>& r) { return !r || r.get() == &volume; });
    shown.push_back(&volume);
}

void VolumeHidden(Behaviour& volume) {
    std::erase_if(ShownVolumes(), [&](const Ref<Behaviour>& r) { return !r || r.get() == &volume; });
}

}  // namespace

Vec3 StopInSkippedGate(const GameObject& donut, const Vec3& from, const Vec3& to) {
    if (to.z <= from.z) return to;
    const auto* box = donut.GetComponent<BoxCollider>();
    if (!box || !box->enabled()) return to;
    // The donut's box where it starts; the transform may already stand at `to`.
    Bounds start = box->bounds();
    start.center += from - donut.transform().position();
    const World& world = donut.world();
    float stopZ = to.z;
    for (const Ref<Behaviour>& r : ShownVolumes()) {
        const Behaviour* volume = r.get();
        if (!volume || &volume->gameObject().world() != &world || !volume->gameObject().activeInHierarchy()) continue;
        const auto* gate = volume->GetComponent<BoxCollider>();
        if (!gate || !gate->enabled()) continue;
        const Bounds g = gate->bounds();
        // A quarter unit short of the gate's middle: inside it even with the donut's box popped
        // small, and before the middle, where a contact still begins a pass.
        const float z = g.center.z - 0.25f;
        // Already touching before the move (the contact began earlier), or not reaching the
        // stop: the ordinary contact handles it.
        if (start.max().z > g.min().z || to.z <= z || z >= stopZ) continue;
        const float t = (z - from.z) / (to.z - from.z);
        Bounds at = start;
        at.center += (to - from) * t;
        const bool across =
            at.min().x < g.max().x && g.min().x < at.max().x && at.min().y < g.max().y && g.min().y < at.max().y;
        if (across) stopZ = z;
    }
    if (stopZ == to.z) return to;
    return from + (to - from) * ((stopZ - from.z) / (to.z - from.z));
}

void GatePasses::Ended(const Component& gate, Collider& donut) {
    const auto* mine = gate.GetComponent<BoxCollider>();
    const auto* theirs = dynamic_cast<const BoxCollider*>(&donut);
    if (!mine || !theirs || !StrictlyOverlap(mine->bounds(), RestBounds(*theirs))) return;
    std::erase_if(shrunkOut_, [](const Ref<GameObject>& r) { return !r; });
    shrunkOut_.push_back(&donut.gameObject());
}

bool GatePasses::Begins(const Component& gate, const GameObject& donut) {
    const auto back = std::find_if(shrunkOut_.begin(), shrunkOut_.end(),
                                   [&](const Ref<GameObject>& r) { return r.get() == &donut; });
    if (back != shrunkOut_.end()) {
        shrunkOut_.erase(back);
        return false;  // still the same pass
    }
    // A donut whose centre is already past the middle of the gate has been through it: a spin or
    // a pop of its scale swept its volume back in after it left.
    return gate.transform().InverseTransformPoint(donut.transform().position()).z <= 0.0f;
}

void TriggerScript::OnEnable() { VolumeShown(*this); }
void TriggerScript::OnDisable() { VolumeHidden(*this); }

void TriggerScript::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<SnakeBody>()) passes_.Ended(*this, other);
}

void TriggerScript::OnTriggerEnter(Collider& other) {
    GameObject& obj = other.gameObject();
    SnakeBody* body = obj.GetComponent<SnakeBody>();
    if (!body || !passes_.Begins(*this, obj) || !Takes(*body)) return;
    ++decorated;
    AddLayer(obj);
}

bool TriggerShapeChange::Takes(const SnakeBody& body) const {
    if (!body.is_attached || body.once_gate) return false;
    for (const Ref<GameObject>& made : made_)
        if (made.get() == &body.gameObject()) return false;
    return true;
}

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
    if (Animator* a = plateAnim.get()) {
        a->SetEnabled(true);  // it rests switched off between serves
        a->SetTrigger("Plate");
    }
    if (SnakeBody* b = obj.GetComponent<SnakeBody>()) b->AddPlate();
}

void TriggerShapeChange::AddLayer(GameObject& obj) {
    const Vec3 at = obj.transform().position();
    SnakeBody* b = obj.GetComponent<SnakeBody>();
    SnakeController* head = b ? b->Player.get() : nullptr;
    const auto entry = [&]() -> const Ref<GameObject>* {
        if (!head) return nullptr;
        for (const Ref<GameObject>& r : head->BodyParts)
            if (r.get() == &obj) return &r;
        return nullptr;
    };
    const Ref<GameObject>* slot = entry();
    const size_t index = slot && head ? static_cast<size_t>(slot - head->BodyParts.data()) : 0;
    if (b) b->ChangeShape(shapeIndex);
    if (slot && index < head->BodyParts.size() && head->BodyParts[index].get() != &obj) {
        std::erase_if(made_, [](const Ref<GameObject>& r) { return !r; });
        made_.push_back(head->BodyParts[index]);
    }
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

bool TrggerIndex::BeginsPass(const GameObject& donut) { return passes_.Begins(*this, donut); }

void TrggerIndex::OnEnable() { VolumeShown(*this); }
void TrggerIndex::OnDisable() { VolumeHidden(*this); }

void TrggerIndex::OnTriggerExit(Collider& other) {
    if (other.gameObject().GetComponent<SnakeBody>()) passes_.Ended(*this, other);
}

void TrggerIndex::OnTriggerEnter(Collider& /*other*/) {
    if (!playparticle) return;
    if (ParticleSystem* p = _fx.get()) p->Play();
}

}  // namespace fl
