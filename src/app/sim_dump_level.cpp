// The sim dump's sections for level construction, so the generator's and the object pool's work
// can be checked from outside: "generator" (the record built, the floor pieces and machines
// shown and where, what was made at the tagged points) and "pool" (what the pool made and which
// copies are out). Each is null while its behaviour is not in the loaded scenes.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/sim_dump.h"
#include "level/level_generator.h"
#include "level/object_pool.h"
#include "platform/world.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

json Placed(const GameObject& g) { return json{{"name", g.name}, {"position", VecJson(g.transform().position())}}; }

// The shown children of each holder, with their child index: which alternative was chosen.
json ShownChildren(const std::vector<Ref<GameObject>>& holders, bool withRotation) {
    json out = json::array();
    for (const Ref<GameObject>& h : holders) {
        if (!h) {
            out.push_back(nullptr);
            continue;
        }
        json shown = json::array();
        const Transform& t = h->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            const GameObject& child = t.GetChild(i)->gameObject();
            if (!child.activeInHierarchy()) continue;
            json c = Placed(child);
            c["index"] = i;
            if (withRotation) c["rotation"] = EulerJson(child.transform().rotation());
            shown.push_back(std::move(c));
        }
        out.push_back(json{{"holder", h->name}, {"shown", std::move(shown)}});
    }
    return out;
}

json PlacedList(const std::vector<GameObject*>& objects) {
    json out = json::array();
    for (const GameObject* g : objects) out.push_back(Placed(*g));
    return out;
}

const DumpSectionRegistrar kGenerator("generator", [] {
    if (!World::HasCurrent()) return json(nullptr);
    World& world = World::Current();
    const LevelGenerator* gen = world.FindObjectOfType<LevelGenerator>(true);
    if (!gen) return json(nullptr);

    std::vector<GameObject*> obstacles;
    if (const GameObject* parent = gen->Obstacle.get())
        for (int i = 0; i < parent->transform().childCount(); ++i)
            obstacles.push_back(&parent->transform().GetChild(i)->gameObject());
    std::vector<GameObject*> gates;
    for (const Ref<GameObject>& g : gen->gates)
        if (GameObject* live = g.get()) gates.push_back(live);

    return json{
        {"record", gen->builtRecord()},
        {"floor", ShownChildren(gen->Floor, false)},
        {"machines", ShownChildren(gen->Machine, true)},
        {"machineIndex", gen->machineIndex},
        {"points",
         {{"Spawn", gen->machinePosition.size()},
          {"ObstaclePoints", gen->obstaclePosition.size()},
          {"BodyPoints", gen->bodyPosition.size()}}},
        {"obstacles", PlacedList(obstacles)},
        // The loose donuts are nobody's children; the generator tags them "Coin".
        {"looseDonuts", PlacedList(world.FindGameObjectsWithTag("Coin"))},
        {"gates", PlacedList(gates)},
    };
});

const DumpSectionRegistrar kPool("pool", [] {
    const ObjectPool* pool = ObjectPool::SharedInstance.get();
    if (!pool) return json(nullptr);
    json copies = json::array();
    int made = 0, out = 0;
    for (const Ref<GameObject>& r : pool->pooledObjects) {
        const GameObject* g = r.get();
        if (!g) {
            copies.push_back(nullptr);  // gone with the scene that made it
            continue;
        }
        ++made;
        // Out: shown, so GetPooledObject passes it by.
        const bool isOut = g->activeInHierarchy();
        out += isOut ? 1 : 0;
        json c{{"name", g->name}, {"out", isOut}};
        if (isOut) c["position"] = VecJson(g->transform().position());
        copies.push_back(std::move(c));
    }
    return json{{"objectToPool", pool->objectToPool ? json(pool->objectToPool.name()) : json(nullptr)},
                {"amountToPool", pool->amountToPool},
                {"made", made},
                {"out", out},
                {"pooledObjects", std::move(copies)}};
});

}  // namespace
}  // namespace fl::app
