// The sim dump's track section: what stands in the active level (its gates, hazards, pick-ups
// and loose donuts) and the state each has reached, so a run shows which gates decorated and
// which hazards were touched.
#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "chain/hazard_contact.h"
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "chain/unicorn_script.h"
#include "game_flow/game_manager.h"
#include "movement/trampoline.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

void AnimatorState(json& o, const Animator& a) {
    json flags = json::object();
    // The flags the game sets on track objects.
    for (const char* f : {"up", "Hit"})
        if (a.GetBool(f)) flags[f] = true;
    o["animator"] = {{"enabled", a.enabled()}, {"clip", a.currentClip()}, {"flags", flags}};
}

json TrackObject(GameObject& g) {
    json o{{"name", g.name}, {"tag", g.tag}, {"position", VecJson(g.transform().position())}, {"shown", g.activeInHierarchy()}};
    if (const SnakeBody* body = g.GetComponent<SnakeBody>()) {
        o["kind"] = "donut";
        o["m_price"] = body->m_price;
        o["is_attached"] = body->is_attached;
        return o;
    }
    if (const TriggerScript* gate = g.GetComponent<TriggerScript>()) o["decorated"] = gate->decorated;
    if (const TrggerIndex* volume = g.GetComponent<TrggerIndex>()) o["decorated"] = volume->decorated;
    if (const HazardContact* c = g.GetComponentInChildren<HazardContact>(true)) o["touches"] = c->touches();
    if (const Trampoline* t = g.GetComponent<Trampoline>()) {
        o["once"] = t->once;
        o["scale"] = VecJson(g.transform().localScale);
    }
    if (const UnicornScript* u = g.GetComponent<UnicornScript>()) o["fired"] = u->fired;
    if (const Hammer* h = g.GetComponent<Hammer>()) o["strikes"] = h->strikes;
    if (const Animator* a = g.GetComponent<Animator>()) AnimatorState(o, *a);
    // A broken obstacle's pieces: falling once their bodies are no longer kinematic.
    json falling = json::array();
    for (int i = 0; i < g.transform().childCount(); ++i) {
        const GameObject& piece = g.transform().GetChild(i)->gameObject();
        if (const Rigidbody* rb = piece.GetComponent<Rigidbody>())
            if (!rb->isKinematic) falling.push_back(VecJson(piece.transform().position()));
    }
    if (!falling.empty()) o["falling"] = falling;
    return o;
}

const DumpSectionRegistrar kTrack("track", [] {
    GameManager* gm = GameManager::inst.get();
    GameObject* level = gm ? gm->activeLevel.get() : nullptr;
    if (!level) return json(nullptr);
    json objects = json::array();
    Transform& root = level->transform();
    for (int i = 0; i < root.childCount(); ++i) {
        GameObject& g = root.GetChild(i)->gameObject();
        if (g.name == "Floor") continue;
        objects.push_back(TrackObject(g));
    }
    // Pick-ups are destroyed when taken, and a cut or a stall destroys donuts: what is gone is
    // listed by the record its counter kept.
    json gone = json::array();
    for (const auto& r : HazardContact::Records())
        if (r->level == level->name && !r->object) gone.push_back({{"name", r->name}, {"tag", r->tag}, {"touches", r->touches}});
    return json{{"level", level->name}, {"objects", objects}, {"destroyed", gone}};
});

}  // namespace
}  // namespace fl::app
