#pragma once
// A small scene for the level generator: two floor holders (2 and 3 pieces), two machine kinds
// with two copies each, an obstacle parent, tagged points and templates. Points are made in a
// fixed order, so record indices name them predictably:
//   Spawn 0..2 at x = 0, 0.1, -0.5; ObstaclePoints 0..1; BodyPoints 0..2.
#include <string>

#include "level/level_generator.h"
#include "platform/world.h"

namespace fl::testing_fixture {

inline GameObject* Point(World& w, const char* tag, Vec3 p) {
    GameObject* go = w.CreateGameObject(std::string(tag) + "_point");
    go->tag = tag;
    go->transform().SetPosition(p);
    return go;
}

inline Ref<GameObject> Holder(World& w, const std::string& name, int pieces) {
    GameObject* h = w.CreateGameObject(name);
    for (int i = 0; i < pieces; ++i) {
        GameObject* piece = w.CreateGameObject(name + "_" + std::to_string(i), &h->transform());
        piece->SetActive(false);
    }
    return h;
}

inline Prefab Template(const std::string& name) {
    return Prefab(name, [](GameObject&) {});
}

inline LevelGenerator* BuildGeneratorScene(World& w) {
    LevelGenerator* gen = w.CreateGameObject("LevelGenerator")->AddComponent<LevelGenerator>();
    gen->Floor = {Holder(w, "FloorA", 2), Holder(w, "FloorB", 3)};
    gen->Machine = {Holder(w, "MachineKind0", 2), Holder(w, "MachineKind1", 2)};
    gen->Obstacle = w.CreateGameObject("Obstacles");
    Point(w, "Spawn", {0, 0, 5});
    Point(w, "Spawn", {0.1f, 0, 10});
    Point(w, "Spawn", {-0.5f, 0, 15});
    Point(w, "ObstaclePoints", {1, 0, 7});
    Point(w, "ObstaclePoints", {-1, 0, 12});
    Point(w, "BodyPoints", {0, 0, 2});
    Point(w, "BodyPoints", {0.5f, 0, 3});
    Point(w, "BodyPoints", {-0.5f, 0, 4});
    gen->ObstaclePrefab = {Template("Saw")};
    gen->Gate = {Template("Gate_Cream"), Template("Gate_Star")};
    for (int i = 0; i < 6; ++i) gen->BodyPrefab.push_back(Template("Dounut_" + std::to_string(i)));
    return gen;
}

}  // namespace fl::testing_fixture
