// The sim dump's sections for the running chain: the head, the chain, the level cash, the level
// the game manager picked, the camera and the magnet volume.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

// Prefers the head the game manager points at and searches the current world only when there is no
// manager or its reference is empty. With no world either, it returns null, which the sections
// using it must test for.
SnakeController* Head() {
    if (GameManager* gm = GameManager::inst.get())
        if (SnakeController* s = gm->PlayerController.get()) return s;
    return World::HasCurrent() ? World::Current().FindObjectOfType<SnakeController>(true) : nullptr;
}

// A number for each donut, given the first time a dump shows it and kept for the run, so a reader
// can follow one donut through snapshots, a cut and its pick-up again. Handles would do too, but
// their values move with every object made anywhere, which would churn every golden dump.
int DonutNumber(ObjectId id) {
    // Static, so numbers last from one dump to the next. The key holds the generation as well as
    // the index, so two ids that share an index but differ in generation get two numbers.
    static std::map<std::pair<uint32_t, uint32_t>, int> numbers;
    const auto key = std::make_pair(id.index, id.generation);
    auto it = numbers.find(key);
    // The size is read before the new entry goes in: the first donut gets 0 + 1 = 1, the third 2 +
    // 1 = 3. Nothing is erased, so no number is given twice. Numbers follow the order in which
    // donuts are first shown, so swapping the BodyParts and DroppedParts sections, or taking an
    // extra snapshot, can renumber them.
    if (it == numbers.end()) it = numbers.emplace(key, static_cast<int>(numbers.size()) + 1).first;
    return it->second;
}

json ColorJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// A reference whose object is gone becomes null rather than being left out, so an entry's place in
// the output stays its index in the source list. An object without a SnakeBody still shows its id,
// name, tag and position.
json DonutJson(const Ref<GameObject>& ref) {
    GameObject* g = ref.get();
    if (!g) return nullptr;
    json d{{"id", DonutNumber(ref.id())},
           {"name", g->name},
           {"tag", g->tag},
           {"position", VecJson(g->transform().position())}};
    if (const SnakeBody* body = g->GetComponent<SnakeBody>()) {
        d["m_price"] = body->m_price;
        d["is_attached"] = body->is_attached;
        d["is_baked"] = body->is_baked;
        d["once_gate"] = body->once_gate;
        d["jumpp"] = body->jumpp;
        d["UpperLimit"] = body->UpperLimit;
        d["wishlist"] = body->_wishlist;
        // Made an object up front, so a donut without a donutLayer prints {} and not null.
        json layer = json::object();
        if (body->donutLayer) body->donutLayer->ForEachFlag([&](const char* name, bool v) { layer[name] = v; });
        d["DonutLayer"] = layer;
        d["canStack"] = body->canStack;
        json pieces = json::array();
        // Pieces that are gone hold their place as null, which keeps the indices of _bodyParts.
        for (const Ref<GameObject>& p : body->_bodyParts)
            pieces.push_back(p ? json{{"name", p->name}, {"position", VecJson(p->transform().position())}} : json(nullptr));
        d["stacked"] = pieces;
    }
    return d;
}

json DonutList(const std::vector<Ref<GameObject>>& list) {
    json out = json::array();
    for (const Ref<GameObject>& r : list) out.push_back(DonutJson(r));
    return out;
}

const DumpSectionRegistrar kHead("head", [] {
    SnakeController* s = Head();
    // Written json(nullptr), not nullptr, because all the lambda's returns must deduce to one
    // type.
    if (!s) return json(nullptr);
    json h{{"position", VecJson(s->transform().position())}, {"m_levelProgress", s->m_levelProgress},
           {"cakeEnding", s->cakeEnding}, {"maxFloorLength", s->maxFloorLength}};
    // Without a manager or its PlayerMovement these four keys are absent from the section, not
    // null.
    if (GameManager* gm = GameManager::inst.get())
        if (const PlayerMovement* pm = gm->PlayerMovement.get()) {
            h["playerSpeed"] = pm->playerSpeed;
            h["bodySpeed"] = pm->bodySpeed;
            h["jump"] = pm->jump;
            h["moveBack"] = pm->moveBack;
        }
    const BoxCollider* magnet = s->magnetCollider.get();
    h["magnet"] = magnet ? json{{"center", VecJson(magnet->center)}, {"enabled", magnet->enabled()}} : json(nullptr);
    h["isMagnetic"] = s->isMagnetic;
    h["isShieldActive"] = s->isShieldActive;
    h["gateCrossed"] = s->gateCrossed;
    h["finishlineCrossed"] = s->finishlineCrossed;
    // Shared by both power-ups. The run's numbers are printed whether or not the icon exists; a
    // missing icon makes "icon" null, while an icon without a RectTransform loses only its
    // anchoredPosition.
    auto powerup = [](const SnakeController::PowerupRun& run, const Ref<GameObject>& icon) {
        json p{{"remaining", run.remaining}, {"fill", run.fill}, {"steps", run.steps}};
        const GameObject* g = icon.get();
        const RectTransform* rt = g ? g->GetComponent<RectTransform>() : nullptr;
        p["icon"] = g ? json{{"shown", g->activeInHierarchy()},
                             {"anchoredPosition", rt ? json::array({rt->anchoredPosition().x, rt->anchoredPosition().y})
                                                     : json(nullptr)}}
                      : json(nullptr);
        return p;
    };
    h["magnetPowerup"] = powerup(s->magnetRun, s->MagnetImg);
    h["shieldPowerup"] = powerup(s->shieldRun, s->ShieldImg);
    return h;
});

const DumpSectionRegistrar kBodyParts("BodyParts", [] {
    SnakeController* s = Head();
    // No head gives an empty list here, where the "head" section gives null.
    return s ? DonutList(s->BodyParts) : json::array();
});

const DumpSectionRegistrar kDroppedParts("DroppedParts", [] {
    SnakeController* s = Head();
    return s ? DonutList(s->DroppedParts) : json::array();
});

// m_cash is static, so it is shown even while no head exists.
const DumpSectionRegistrar kCash("m_cash", [] { return json(SnakeController::m_cash); });

const DumpSectionRegistrar kGameManager("GameManager", [] {
    GameManager* gm = GameManager::inst.get();
    if (!gm) return json(nullptr);
    return json{{"m_levelActive", gm->m_levelActive}, {"m_currentLevel", gm->m_currentLevel},
                {"leveltype", gm->leveltype}, {"isBonusLevel", gm->isBonusLevel},
                {"activeLevel", gm->activeLevel ? json(gm->activeLevel->name) : json(nullptr)},
                {"gameSetting", gm->gameSetting}, {"moveCamera", gm->moveCamera},
                {"playedBonusLvlCount", gm->playedBonusLvlCount}};
});

const DumpSectionRegistrar kCamera("camera", [] {
    AdvancedCamFollow* f = AdvancedCamFollow::Instance.get();
    if (!f) return json(nullptr);
    json c{{"position", VecJson(f->transform().position())}, {"rotation", EulerJson(f->transform().rotation())}};
    // The colour comes from a Camera on the follower's own object; without one the key is left
    // out.
    if (const Camera* cam = f->GetComponent<Camera>()) c["backgroundColor"] = ColorJson(cam->backgroundColor);
    c["laziness"] = f->laziness;
    c["minDistance"] = f->minDistance;
    c["generalOffset"] = VecJson(f->generalOffset);
    c["followTargetsCenter"] = f->followTargetsCenter;
    c["endView"] = f->endView;
    return c;
});

}  // namespace
}  // namespace fl::app
