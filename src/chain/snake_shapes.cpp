// Shape and hand replacement; the store's selection reaches the chain through these.
#include <string_view>

#include "chain/pickup_movement.h"
#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/log.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "startup/saved_keys.h"

namespace fl {

namespace {

// Plain case-sensitive substring test, so the spellings searched for below ("Dounut", "Dough")
// must match the object names exactly.
bool NameHas(const GameObject& g, std::string_view part) { return g.name.find(part) != std::string::npos; }

// Null when the child or its MeshRenderer is absent, so each caller tests the result before
// setting a material.
MeshRenderer* ChildMesh(GameObject& g, int child) {
    Transform* c = g.transform().GetChild(child);
    return c ? c->gameObject().GetComponent<MeshRenderer>() : nullptr;
}

}  // namespace

// The result is safe to compare against changePrefab's size without a check for negatives: a saved
// 7 or -1 is logged and becomes 0.
int SnakeController::SavedShape() {
    const int shape = ReadSaved(keys::Shape, 0);
    if (shape >= 0 && shape <= 5) return shape;
    Log::Errorf("saved \"Shape\" {} is not a donut shape (0 to 5); using shape 0", shape);
    return 0;
}

// Swaps the donut at chain position `a` for a copy of a template, writing the copy into the same
// slot. The chain keeps its length and order, so an index remembered across the call, as in
// TriggerShapeChange::AddLayer, still names this donut.
void SnakeController::ReplaceObject(int a, int index) {
    if (a < 0 || a >= static_cast<int>(BodyParts.size()) || !BodyParts[static_cast<size_t>(a)]) return;
    GameObject* old = BodyParts[static_cast<size_t>(a)].get();
    // An index up to 5 only means "a shaped donut"; the saved choice decides which. Asked for 2
    // with 4 saved, the copy comes from template 4, while 6 and above are used as given.
    if (index <= 5) index = SavedShape();
    else if (index == 6 && !NameHas(*old, "Dough")) return;  // glazing turns raw dough only
    // Tested before anything is destroyed, so a missing template leaves the chain as it was.
    if (index >= static_cast<int>(changePrefab.size()) || !changePrefab[static_cast<size_t>(index)]) {
        Log::Errorf("ReplaceObject: the head has no donut template at changePrefab {}", index);
        return;
    }
    SnakeBody* oldBody = old->GetComponent<SnakeBody>();
    const bool baked = oldBody && oldBody->is_baked;
    // The copy takes over the same layer record, so toppings already noted there carry on; a donut
    // without a SnakeBody starts an empty one.
    DonutLayerRef layer = oldBody ? oldBody->donutLayer : std::make_shared<DonutLayer>();
    const Vec3 at = old->transform().position();
    World& world = gameObject().world();
    world.Destroy(old);

    GameObject* copy = world.Instantiate(changePrefab[static_cast<size_t>(index)]);
    // Our donut templates are loose donuts ("Coin"); a copy left so would join the chain a second
    // time when the head or a donut touched it.
    copy->tag = "Untagged";
    // Material 1 is the baked look, the one FryDonut also applies; 0 is for a donut not yet baked.
    const size_t bodyMaterial = baked ? 1 : 0;
    if (MeshRenderer* body = ChildMesh(*copy, 2); body && bodyMaterial < donutMaterial.size())
        body->SetSharedMaterial(donutMaterial[bodyMaterial]);
    BodyParts[static_cast<size_t>(a)] = copy;
    if (m_BodyParts) copy->transform().SetParent(&m_BodyParts->transform(), true);
    // Set after parenting, so the copy ends at the old donut's world position whatever the new
    // parent's transform is.
    copy->transform().SetPosition(at);
    SnakeBody* body = copy->GetComponent<SnakeBody>();
    if (body) {
        body->donutLayer = layer;
        // Gates take attached donuts only (TriggerScript::Takes), so a copy without this flag
        // would pass later ones undecorated.
        body->is_attached = true;
        body->once_gate = true;  // made inside the gate: it must not react to it
        if (baked) body->is_baked = true;
    }
    // Glaze colours carry over only from a shaped donut. Raw dough has "Dough" in its name and is
    // skipped, which leaves the copy with its template's glaze.
    if (NameHas(*old, "Dounut") && !NameHas(*old, "Dough")) {
        Transform* oldGlaze = old->transform().GetChild(3);
        Transform* newGlaze = copy->transform().GetChild(3);
        for (int i = 0; i < 2 && oldGlaze && newGlaze; ++i) {
            MeshRenderer* from = ChildMesh(oldGlaze->gameObject(), i);
            MeshRenderer* to = ChildMesh(newGlaze->gameObject(), i);
            if (from && to) to->SetSharedMaterial(from->sharedMaterial());
        }
    }
    Tween::PunchScale(copy, Vec3(0.6f), 0.4f);
    // Comes after the layer record and flags are in place; ReplaceAllDonuts hands over the record
    // first too.
    if (body) body->InitializeReplace();
}

// Resets the chain list and the cash to 1, then reshapes the loose donuts of the level. The
// template is picked by the level type, not by the saved shape, and is 0 when there is no manager.
void SnakeController::ChangeShape() {
    BodyParts.clear();
    m_cash = 1;
    UpdateScore(1);
    const GameManager* gm = GameManager::inst.get();
    StartCoroutine(ReplaceAllDonuts(gm ? gm->leveltype : 0));
}

// Replaces the loose donuts listed in `donuts`, not those in the chain. The loop never suspends,
// so no frame shows a half-replaced set.
Routine SnakeController::ReplaceAllDonuts(int index) {
    if (changePrefab.empty()) co_return;  // a head without templates (a bare test scene)
    if (index < 0 || index >= static_cast<int>(changePrefab.size()) || !changePrefab[static_cast<size_t>(index)]) {
        Log::Errorf("ReplaceAllDonuts: the head has no donut template at changePrefab {}", index);
        co_return;
    }
    World& world = gameObject().world();
    for (Ref<GameObject>& entry : donuts) {
        GameObject* loose = entry.get();
        // Entries that are gone or inactive keep their place in the list and are not replaced.
        if (!loose || !loose->activeInHierarchy()) continue;
        SnakeBody* looseBody = loose->GetComponent<SnakeBody>();
        DonutLayerRef layer = looseBody ? looseBody->donutLayer : std::make_shared<DonutLayer>();
        GameObject* copy = world.Instantiate(changePrefab[static_cast<size_t>(index)]);
        copy->transform().SetParent(loose->transform().parent(), true);
        copy->tag = "Coin";
        copy->transform().SetPosition(loose->transform().position());
        // A level's swinging donut goes on swinging as its new shape.
        const PickupMovement* fromSwing = loose->GetComponent<PickupMovement>();
        // Needs the component on both sides; otherwise the copy keeps its template's own settings.
        if (PickupMovement* toSwing = copy->GetComponent<PickupMovement>(); fromSwing && toSwing) {
            toSwing->t = fromSwing->t;
            toSwing->l = fromSwing->l;
            toSwing->posX = fromSwing->posX;
            toSwing->m_stop = fromSwing->m_stop;
            toSwing->m_rotation = fromSwing->m_rotation;
        }
        if (SnakeBody* body = copy->GetComponent<SnakeBody>()) {
            body->donutLayer = layer;
            body->InitializeReplace();
        }
        // Destroyed last, since parent, position, swing and layer record are all read from it
        // above.
        world.Destroy(loose);
        // `entry` is a reference into `donuts`, so a later run finds the copy here.
        entry = copy;
    }
    co_await NextFrame();
}

void SnakeController::ChangePlayerHand() { StartCoroutine(ReplaceHand(ReadSaved(keys::Hand, 5))); }

// One index picks from three parallel lists (hand, cap, trail), so it must fit all three. If hand
// 5 does not fit either, the hands keep their present materials.
Routine SnakeController::ReplaceHand(int index) {
    // Captures `index` by reference, so the second round of checks tests the fallback 5 and not
    // the rejected value.
    const auto within = [&index](const std::vector<std::shared_ptr<Material>>& v) {
        return index >= 0 && index < static_cast<int>(v.size());
    };
    if (handMaterial.empty()) co_return;  // a head without hands to dress
    if (!within(handMaterial) || !within(handCapMaterial) || !within(handTrailMaterial)) {
        Log::Errorf("saved \"Hand\" {} is not a hand (0 to {}); using hand 5", index,
                    static_cast<int>(handMaterial.size()) - 1);
        index = 5;
        if (!within(handMaterial) || !within(handCapMaterial) || !within(handTrailMaterial)) co_return;
    }
    const size_t i = static_cast<size_t>(index);
    for (GameObject* hand : {handObjLeft.get(), handObjRight.get()})
        if (MeshRenderer* r = hand ? hand->GetComponent<MeshRenderer>() : nullptr) r->SetSharedMaterial(handMaterial[i]);
    // Cap mesh and trail sit on the same object, and either may be absent.
    for (GameObject* back : {handBackLeft.get(), handBackRight.get()}) {
        if (!back) continue;
        if (MeshRenderer* r = back->GetComponent<MeshRenderer>()) r->SetSharedMaterial(handCapMaterial[i]);
        if (TrailRenderer* t = back->GetComponent<TrailRenderer>()) t->SetMaterial(handTrailMaterial[i]);
    }
    co_await WaitForEndOfFrame();
}

// Changes the look only: is_baked, which ReplaceObject reads to choose a copy's material, is not
// touched here.
void SnakeController::FryDonut(int index) {
    if (index < 0 || index >= static_cast<int>(BodyParts.size()) || donutMaterial.size() < 2) return;
    GameObject* donut = BodyParts[static_cast<size_t>(index)].get();
    if (MeshRenderer* r = donut ? ChildMesh(*donut, 0) : nullptr) r->SetSharedMaterial(donutMaterial[1]);
}

// Scale 1 is also what RestBounds in trigger_script.cpp takes as a donut's rest scale.
void SnakeController::ResetScale(GameObject& objTemp) { objTemp.transform().localScale = Vec3(1, 1, 1); }

}  // namespace fl
