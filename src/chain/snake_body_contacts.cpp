// What a chain donut does when it touches something, and when the contact ends. The tags are
// tested in one fixed order; the first that matches reacts and nothing else does.
#include <string>

#include "chain/hazard_contact.h"
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "game_flow/game_links.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "startup/game_constants.h"

namespace fl {

namespace {

// Null when there is no follow camera or it carries no shake, so callers test it.
CameraShake* MainShake() {
    AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get();
    return cam ? cam->GetComponent<CameraShake>() : nullptr;
}

}  // namespace

// The hazard counter hears of the touch before any tag is looked at. Each matching branch returns;
// a "Drop", "ToppinOG" or "Trampoline" whose extra conditions fail matches nothing further down,
// so the contact then passes without effect. The head and the game manager may both be absent, and
// each use tests for that.
void SnakeBody::OnTriggerEnter(Collider& other) {
    if (!is_attached) return;  // a loose donut reacts to nothing
    SnakeController* head = Player.get();
    GameManager* gm = GameManager::inst.get();
    GameObject& o = other.gameObject();
    if (HazardContact* counter = o.GetComponent<HazardContact>()) counter->Touched();
    World& world = gameObject().world();
    // A reference, not a copy: a branch that retags `o` changes `tag` as well. Keep the return at
    // the end of such a branch, or the later tests would read the new tag.
    const std::string& tag = o.tag;
    // Red on every direct child that draws, each on its own material so only this donut blinks.
    auto blinkRed = [this](float time) {
        Transform& t = transform();
        for (int i = 0; i < t.childCount(); ++i)
            if (Renderer* r = t.GetChild(i)->gameObject().GetComponent<Renderer>())
                changeColormat(r->material(), Color(1, 0, 0, 1), time);
    };

    if (tag == "Coin") {
        if (gm) links::PlayClip(gm->s_stackAdd);
        if (head) head->GrowSnake(o);
        // Keeps a second chain donut from adding the same one again. It is also the sign
        // PickupMovement waits for to end a turning swing.
        o.tag = "Untagged";
        return;
    }
    if (tag == "Cash") {
        // Cleared at once, so another donut that meets this cash before it is gone is not paid
        // too.
        o.tag = "Untagged";
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        SnakeController::m_cash = AddClamped(SnakeController::m_cash, 2);
        if (head) {
            head->ItemPricePopup(2);
            head->UpdateScore(SnakeController::m_cash);
        }
        world.Destroy(&o);
        return;
    }
    if (tag == "Obstacle") {
        const bool shield = head && head->isShieldActive;
        // Fits the hazards SideMover drives: the animator sits on the parent and moves a child
        // named "Cube" by default. The block keeps its "Obstacle" tag, so it can still cut the
        // chain once the shield is off.
        if (shield && o.name.find("Cube") != std::string::npos) {
            // A moving block: the shield only stops it where it is.
            if (Transform* parent = o.transform().parent())
                if (Animator* a = parent->gameObject().GetComponent<Animator>()) a->SetEnabled(false);
            return;
        }
        if (shield) {
            // Untagged before it falls apart, so the donuts behind pass through during the second
            // before DestroyPart removes it. Releasing the children's rigid bodies is what lets
            // the pieces drop.
            o.tag = "Untagged";
            Transform& t = o.transform();
            for (int i = 0; i < t.childCount(); ++i)
                if (Rigidbody* rb = t.GetChild(i)->gameObject().GetComponent<Rigidbody>()) rb->isKinematic = false;
            StartCoroutine(DestroyPart(Ref<GameObject>(&o)));
            return;
        }
        // Without a shield the tag stays, so the same obstacle reacts to the next donut that
        // touches it.
        if (gm) links::PlayClip(gm->s_knifeCut);
        if (head) head->RemoveBodyParts(head->IndexInChain(gameObject()));
        if (CameraShake* shake = MainShake()) shake->LittleShake();
        return;
    }
    if (tag == "Magnet") {
        if (head) head->PickUpMagnet(o);
        return;
    }
    if (tag == "Fork") {
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        // The mark is found by position: first child of the donut's second child, the same child
        // GrowUpward lowers. Changing the prefab's child order would light up something else.
        if (Transform* top = transform().GetChild(1))
            if (Transform* mark = top->GetChild(0)) mark->gameObject().SetActive(true);
        blinkRed(0.05f);
        return;
    }
    if (tag == "Finish") {
        if (!head) return;
        const int index = head->IndexInChain(gameObject());
        Transform* station = &o.transform();
        // The counter is static, so all donuts share it. The first donut to touch a station goes
        // to its child 1 and moves the counter to 1; the second goes to child 5, closes the
        // station by clearing its tag, and sets the counter back to 0 for the next station. A
        // missing drop child is passed on as null.
        if (GameConstants::_distributecounter == 0) {
            Transform* drop = station->GetChild(1);
            head->PassDonut(index, drop ? &drop->gameObject() : nullptr);
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            GameConstants::_distributecounter += 1;
        } else if (GameConstants::_distributecounter == 1) {
            Transform* drop = station->GetChild(5);
            head->PassDonut(index, drop ? &drop->gameObject() : nullptr);
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            o.tag = "Untagged";
            GameConstants::_distributecounter = 0;
        }
        return;
    }
    if (tag == "EndLine") {
        // The first donut to arrive clears the tag, so those behind it do not complete the level
        // again.
        o.tag = "Untagged";
        HapticFeedback::Pulse(HapticKind::MediumImpact);
        if (head) head->CompleteLevel();
        CheckBurger();
        return;
    }
    // once_gate stays set after the cut, so a second "Drop" does nothing to this donut until the
    // flag is cleared.
    if (tag == "Drop" && !once_gate && !(head && head->isShieldActive)) {
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_knifeCut);
        if (head) head->RemoveBodyParts(head->IndexInChain(gameObject()));
        once_gate = true;
        return;
    }
    if (tag == "Sell") {
        ResetTweenState();
        // Tag, is_attached and box are all switched off before the sale, so the donut reacts to no
        // further contact and no other chain donut reacts to it by tag.
        gameObject().tag = "Untagged";
        is_attached = false;
        if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
        // The offset from the station to its first child, not normalised: a station at x 2 with
        // the child at x 5 gives (3, 0, 0). Without that child it stays zero.
        Vec3 dir(0, 0, 0);
        if (Transform* point = o.transform().GetChild(0)) dir = point->position() - o.transform().position();
        if (head) head->SellDonut(head->IndexInChain(gameObject()), dir);
        if (CameraShake* shake = MainShake()) shake->LittleShake();
        return;
    }
    if (tag == "Shop") {
        // Ends the tweens aimed at this donut before it is destroyed.
        ResetTweenState();
        // The empty entry it leaves is dropped by the chain's next step.
        world.Destroy(&gameObject());
        return;
    }
    if (tag == "Thief") {
        // Only while the run is on: a second thief touched in the same step finds the run
        // stopped and grabs its donut without failing the level again.
        if (head && !head->cakeEnding && GameConstants::IsPlayerMoving) {
            Log::Info("Faoi");
            GameConstants::IsPlayerMoving = false;
            if (gm) gm->LevelFail();
        }
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        gameObject().tag = "Untagged";
        // One donut per thief: with the tag gone, the next donut passes by. The donut's own tag,
        // is_attached and collider are cleared too, so it reacts to nothing while it is carried
        // off.
        o.tag = "Untagged";
        is_attached = false;
        if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
        if (head) head->GrabDonut(gameObject(), o);
        if (Animator* a = o.GetComponent<Animator>()) a->SetBool("up", true);
        if (gm && gm->gameSetting == 2) {
            Log::Error("Something");
            HapticFeedback::Pulse(HapticKind::RigidImpact);
            links::PlayClip(gm->s_levelFail);
            if (CameraShake* shake = MainShake()) shake->BigShake();
            GameConstants::IsPlayerMoving = false;
            if (Collider* c = GetComponent<Collider>()) c->SetEnabled(false);
            gm->LevelFail();
        }
        return;
    }
    TrggerIndex* stack = o.tag == "ToppinOG" ? o.GetComponent<TrggerIndex>() : nullptr;
    // BeginsPass is asked before canStack and once_gate are tested, so the volume hears of this
    // touch even when no piece is stacked. A volume without a TrggerIndex always counts as a new
    // pass and stacks piece 1.
    const bool newPass = !stack || stack->BeginsPass(gameObject());
    if (o.tag == "ToppinOG" && canStack && !once_gate && newPass) {
        // One piece per volume: the flag holds until the donut leaves it, and the volume tells a
        // donut swept back in by a spin from one that really comes through.
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        GrowUpward(stack ? stack->indexval : 1);
        if (stack) ++stack->decorated;
        once_gate = true;
        return;
    }
    if (tag == "Trampoline" && !once_gate) {
        ResetTweenState();
        HapticFeedback::Pulse(HapticKind::RigidImpact);
        if (gm) links::PlayClip(gm->s_thief);
        once_gate = true;  // the bounce itself is the trampoline's own contact
        return;
    }
    if (tag == "Redfire") {
        Log::Error("Redfire");
        // Four blends of 0.25 s make a blink of one second, against 0.2 s for the fork.
        blinkRed(0.25f);
        return;
    }
}

// Reads the names GrowUpward stored in _wishlist and adds to the static counters through the
// pointers in the table. The match is by substring, so "Tomato_2" counts as a tomato, while a name
// with no key counts for nothing. The list is not emptied, so a second call would count the same
// pieces again.
void SnakeBody::CheckBurger() {
    using G = GameConstants;
    struct Key {
        const char* name;
        int* counter;
    };
    // First key that the piece's name contains wins, in this order.
    const Key keys[] = {{"Onion", &G::_onion},     {"Lettuce", &G::_lettuce}, {"Tomato", &G::_tomato},
                        {"Beacon", &G::_beacon},   {"Cheese", &G::_cheese},   {"Cucumber", &G::_cucumber},
                        {"Pattie", &G::_pattieCooked}, {"Chilli", &G::_chilli}, {"Poop", &G::_poop},
                        {"Candy5", &G::candy5},    {"Candy4", &G::candy4},    {"Candy3", &G::candy3},
                        {"Candy2", &G::candy2},    {"Candy1", &G::candy1}};
    for (const std::string& name : _wishlist)
        for (const Key& k : keys)
            if (name.find(k.name) != std::string::npos) {
                *k.counter += 1;
                // Leaves the key loop only; the next piece is still counted.
                break;
            }
}

// Runs for loose donuts too, as is_attached is not tested. The tag is matched by substring, so
// "Gate2" counts as a gate. Leaving one undoes the height Fry sets and clears once_gate for the
// next; leaving a "Drop" or "Trampoline" resets the scale at most.
void SnakeBody::OnTriggerExit(Collider& other) {
    SnakeController* head = Player.get();
    if (!head || !head->changeScale) transform().localScale = Vec3(1, 1, 1);
    const std::string& tag = other.gameObject().tag;
    if (tag.find("Gate") != std::string::npos || tag.find("ToppinOG") != std::string::npos) {
        Vec3 p = transform().position();
        p.y = 0.45f;
        transform().SetPosition(p);
        once_gate = false;
    }
}

Routine SnakeBody::DestroyPart(Ref<GameObject> tempObj) {
    co_await WaitForSeconds(1.0f);
    // The object may have been destroyed during the wait, so the reference is resolved only now.
    if (GameObject* g = tempObj.get()) gameObject().world().Destroy(g);
}

Routine SnakeBody::ResetObstacleTag(Ref<GameObject> other) {
    co_await WaitForSeconds(0.2f);
    if (GameObject* g = other.get()) g->tag = "Obstacle";
}

}  // namespace fl
