// The decorations the gates put on a chain donut, and the pieces a stacking volume piles on it.
#include <string_view>

#include "chain/snake_body.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/snake_controller.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "platform/value_tween.h"
#include "platform/world.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

bool NameHas(const GameObject& g, std::string_view part) { return g.name.find(part) != std::string::npos; }

void Show(const Ref<GameObject>& g, bool on) {
    if (g) g->SetActive(on);
}

void PlayStackAdd() {
    if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_stackAdd);
}

// Entry `i` of the game manager's juice and fried materials, or null when there is none (the
// level loader refuses such indices, so this only guards against a scene without them).
MaterialPtr DonutMaterial(int i) {
    GameManager* gm = GameManager::inst.get();
    if (!gm || i < 0 || i >= static_cast<int>(gm->donutMaterials.size())) return nullptr;
    return gm->donutMaterials[static_cast<size_t>(i)];
}

// A missing material leaves the renderer with the one it has.
void SetMaterial(const Ref<MeshRenderer>& r, const MaterialPtr& m) {
    if (r && m) r->SetSharedMaterial(m);
}

void Spin(GameObject& g) { Tween::RotateBy(&g, Vec3(0, 360, 0), 1.0f); }
void Punch(GameObject& g) { Tween::PunchScale(&g, Vec3(0.4f), 0.5f); }

}  // namespace

// What sets one topping gate apart from another. The member pointers name the record's flag and
// the child to show, so AddTopping can serve them all. The gates fill this struct by position, so
// a field added or moved in the middle would change their meaning without an error.
struct SnakeBody::Topping {
    bool DonutLayer::*flag;
    Ref<GameObject> SnakeBody::*shown;
    int price;
    int pay;  // on top of the score boost
    bool slow = true;
    bool spin = true;
    bool spinBeforeGuard = false;
    bool guardNeedsDough = false;
};

// The static cash total is raised first, so UpdateScore gets the new sum. Without a head the money
// still counts, but there is no pop-up and no label update.
void SnakeBody::Pay(int n) {
    SnakeController* head = Player.get();
    SnakeController::m_cash = AddClamped(SnakeController::m_cash, n);
    if (!head) return;
    head->ItemPricePopup(n);
    head->UpdateScore(SnakeController::m_cash);
}

// A linear search by object identity; entries whose object is gone match nothing and still hold
// their position.
int SnakeBody::ChainIndex() const {
    const SnakeController* head = Player.get();
    if (!head) return -1;
    for (size_t i = 0; i < head->BodyParts.size(); ++i)
        if (head->BodyParts[i].get() == &gameObject()) return static_cast<int>(i);
    return -1;
}

// The guard comes before everything that costs or pays, so a donut that already has the topping is
// neither slowed, paid nor marked with once_gate. The tween reset must come before the spin and
// the punch, since it would kill both. With scoreToAdd at 3, a cherry adds 2 to m_price and 5 to
// the cash.
void SnakeBody::AddTopping(const Topping& t) {
    GameObject& me = gameObject();
    if (t.spinBeforeGuard) {
        // The nuts gate spins the donut whether or not it already has nuts.
        StopTween();
        Spin(me);
    }
    // Reads the record's flag rather than the child's visibility, so the two must be changed
    // together, as is done below.
    bool guarded = (*donutLayer).*t.flag;
    if (t.guardNeedsDough) guarded = guarded && NameHas(me, "Dough");
    if (guarded) return;
    if (t.slow)
        if (SnakeController* head = Player.get()) head->SlowSpeed(12);
    (*donutLayer).*t.flag = true;
    // For the nuts this reset has already run above; a second one would stop the spin just
    // started.
    if (!t.spinBeforeGuard) {
        StopTween();
        if (t.spin) Spin(me);
    }
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    PlayStackAdd();
    Show(this->*t.shown, true);
    Punch(me);
    m_price += t.price;
    Pay(GameConstants::scoreToAdd + t.pay);
    once_gate = true;
}

void SnakeBody::AddCherry() { AddTopping({&DonutLayer::hasCherry, &SnakeBody::m_cherry, 2, 2}); }
void SnakeBody::AddPine() { AddTopping({&DonutLayer::hasPine, &SnakeBody::m_pine, 2, 2}); }
void SnakeBody::AddKivi() { AddTopping({&DonutLayer::hasBanana, &SnakeBody::m_banana, 2, 2}); }
void SnakeBody::AddBunties() { AddTopping({&DonutLayer::hasBunties, &SnakeBody::m_bunties, 1, 1}); }
// Worth 2 on the donut, but pays like a small topping.
void SnakeBody::AddStrawberry() { AddTopping({&DonutLayer::hasStrawberry, &SnakeBody::m_strawberry, 2, 1}); }
// The three bools are slow, spin and spinBeforeGuard.
void SnakeBody::AddNuts() {
    AddTopping({&DonutLayer::hasNuts, &SnakeBody::m_chocobar, 2, 2, true, true, true});
}
// Sprinkles stop only a raw-dough donut that has them; a regular donut takes them every time.
void SnakeBody::AddSprinkles() {
    // In order: no slowing, no spin, guard tested first, and a guard that holds only for a "Dough"
    // name.
    AddTopping({&DonutLayer::hasSprinkles, &SnakeBody::m_sprinkles, 1, 1, false, false, false, true});
}

// There is no guard, so each call adds 2 to the price and pays again. A cream shown earlier is not
// hidden: index 1 followed by index 2 leaves both visible.
void SnakeBody::AddCreamPink(int pinkIndex, int /*yellowIndex*/) {
    GameObject& me = gameObject();
    StopTween();
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    Spin(me);
    PlayStackAdd();
    if (SnakeController* head = Player.get()) head->SlowSpeed(12);
    // Another number shows no cream, yet the donut is still counted and paid as creamed.
    if (pinkIndex == 3) Show(m_cream3, true);
    else if (pinkIndex == 2) Show(m_cream2, true);
    else if (pinkIndex == 1) Show(m_cream, true);
    donutLayer->hasStrawberryCream = true;
    m_price += 2;
    Pay(GameConstants::scoreToAdd + 2);
    once_gate = true;
    Punch(me);
}

void SnakeBody::AddBottomJuice(int matIndex) {
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    const MaterialPtr juice = DonutMaterial(matIndex);
    if (ParticleSystem* p = juiceParticle.get()) {
        // Set before Play, so the burst has the juice's colour from its first particle. Without a
        // material the old colour stays.
        if (juice) p->startColor = juice->color;
        p->Play();
    }
    // Only the first juice is slowed, priced and paid. A later pass still plays the particles,
    // sets once_gate and punches, but keeps the first juice's material.
    if (!donutLayer->hasBottomJuice) {
        if (SnakeController* head = Player.get()) head->SlowSpeed(17);
        donutLayer->hasBottomJuice = true;
        PlayStackAdd();
        Show(m_bottom_juice, true);
        SetMaterial(m_bottom_mesh, juice);
        is_filled = true;
        m_price += 1;
        Pay(GameConstants::scoreToAdd + 1);
    }
    once_gate = true;
    // Reset first, or it would kill the punch that follows.
    StopTween();
    Punch(gameObject());
}

// With topLimit 5 and a chain of 12, indices 4, 9 and the last, 11, are eligible. A limit of 4 or
// less never leaves a remainder of 4, so only the last one is. Without a head the index is -1, so
// the donut is not eligible and loses any upper layer. When the record already agrees with the
// rule, only the particles, the punch and once_gate remain.
void SnakeBody::AddTopJuice(int matIndex) {
    SnakeController* head = Player.get();
    const int i = ChainIndex();
    const int last = head ? static_cast<int>(head->BodyParts.size()) - 1 : -1;
    const int limit = head ? head->topLimit : 5;
    // Testing limit first keeps a zero limit from reaching the modulo.
    const bool eligible = i >= 0 && ((limit > 0 && i % limit == 4) || i == last);
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    if (ParticleSystem* p = juiceParticle.get()) p->Play();
    if (eligible && !donutLayer->hasTopJuice) {
        if (head) head->SlowSpeed(17);
        donutLayer->hasTopJuice = true;
        PlayStackAdd();
        Show(m_top_juice, true);
        SetMaterial(m_top_mesh, DonutMaterial(matIndex));
        if (ParticleSystem* d = drippingParticle.get()) d->Play();
        m_price += 2;
        Pay(GameConstants::scoreToAdd + 2);
    } else if (!eligible && donutLayer->hasTopJuice) {
        // The layer goes, the value it added stays.
        donutLayer->hasTopJuice = false;
        if (ParticleSystem* d = drippingParticle.get()) d->Stop();
        Show(m_top_juice, false);
    }
    once_gate = true;
    StopTween();
    Punch(gameObject());
}

void SnakeBody::Fry() {
    if (SnakeController* head = Player.get()) head->SlowSpeed(17);
    HapticFeedback::Pulse(HapticKind::Warning);
    // The price, the pay and the new look come once; a baked donut that passes again is only
    // slowed and shaken.
    if (!is_baked) {
        if (GameManager* gm = GameManager::inst.get()) links::PlayClip(gm->s_fry);
        m_price += 1;
        Pay(1);  // frying pays no score boost
        Vec3 p = transform().position();
        // Lower than the usual 0.45, which OnTriggerExit restores when the donut leaves a volume
        // whose tag contains "Gate".
        p.y = 0.2f;
        transform().SetPosition(p);
        is_baked = true;
        // Entry 1 of the same material list that the juice gates index.
        SetMaterial(m_bottom_mesh, DonutMaterial(1));
        Show(m_frame, false);
    }
    once_gate = true;
    StopTween();
    Tween::ShakeScale(&gameObject(), Vec3(0.4f), 0.5f);
}

// Has no guard, so each call raises the price and pays once more, and once_gate is left as it was.
void SnakeBody::AddPlate() {
    if (SnakeController* head = Player.get()) head->SlowSpeed(17);
    HapticFeedback::Pulse(HapticKind::RigidImpact);
    PlayStackAdd();
    m_price += 1;
    Pay(1);
    Show(donutPlate, true);
    donutLayer->hasPlate = true;
}

void SnakeBody::ChangeShape(int shapeIndex) {
    SnakeController* head = Player.get();
    if (head) head->SlowSpeed(17);
    HapticFeedback::Pulse(HapticKind::Warning);
    PlayStackAdd();
    m_price += 1;
    Pay(1);
    // Comes after the price and the pay, so this donut already has its new value when the head is
    // asked to replace it. The index is -1 for a donut outside the chain.
    if (head) head->ReplaceObject(ChainIndex(), shapeIndex);
    once_gate = true;
}

// The second child is lowered and rocked before the index is checked, so a bad index still moves
// it and raises UpperLimit, but adds no piece.
void SnakeBody::GrowUpward(int b) {
    SnakeController* head = Player.get();
    Transform* top = transform().GetChild(1);
    UpperLimit += 1;
    if (top) {
        // Adds up over calls: three pieces lower it by 0.9 in all.
        top->localPosition.y -= 0.3f;
        // Captured as a reference because the donut may be destroyed during the one-second punch.
        // The callback then sets the exact resting angles, wherever the punch left them.
        Ref<GameObject> topRef = &top->gameObject();
        ValueTween::PunchRotation(&top->gameObject(), Vec3(0, 0, -5), 1.0f, 10, 1).OnComplete([topRef] {
            if (GameObject* t = topRef.get()) t->transform().SetLocalEulerAngles(Vec3(180, 0, 0));
        });
    }
    if (!head || b < 0 || b >= static_cast<int>(head->changePrefab.size()) || !head->changePrefab[static_cast<size_t>(b)])
        return;  // the level loader refuses such an index; a hand-made scene just stacks nothing
    GameObject* piece = gameObject().world().Instantiate(head->changePrefab[static_cast<size_t>(b)],
                                                          transform().position(), Quat(1, 0, 0, 0));
    piece->transform().SetParent(&transform(), true);
    // CheckBurger later counts pieces by these names, so a prefab's name decides which counter it
    // raises.
    _wishlist.push_back(piece->name);
    if (b == 9) {
        // The pattie lies on its side, smaller, turned a random way.
        piece->transform().localScale = Vec3(0.7f);
        piece->transform().SetEulerAngles(Vec3(0, static_cast<float>(Random::Range(-90, 90)), -90));
        // Set after SetParent, since a local position is measured from the donut.
        piece->transform().localPosition = Vec3(-0.5f, -0.5f, 0.32f);
    }
    _bodyParts.push_back(piece);
}

}  // namespace fl
