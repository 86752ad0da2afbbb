/*
 * Ties build indices to scene builders and sets up the scene that previews one generated track.
 * The preview builder lays out raw material: inactive floor and machine pieces, prefabs, and
 * points carrying tags. Pieces and prefabs reach the LevelGenerator through its lists, while the
 * points are simply left in the world. A small behaviour on the generator's object then loads the
 * data and asks for the chosen record.
 */
#include "content/scenes.h"

#include <cmath>
#include <string>

#include "content/boot_scenes.h"
#include "content/gameplay_scene.h"
#include "level/level_generator.h"
#include "platform/render_components.h"
#include "platform/world.h"
#include "startup/save_data_progress.h"

namespace fl {
namespace {

// Read when the preview starts, so it has to be set before then; a later change shows only the
// next time the scene starts.
int g_previewLevel = 1;

// Loads the level data file and builds the chosen record once everything is in place.
class GeneratorPreview : public Behaviour {
public:
    // The data is loaded first because GenerateLevel works from a record of it.
    void Start() override {
        SaveDataProgress::LoadData();
        if (auto* gen = GetComponent<LevelGenerator>()) gen->GenerateLevel(g_previewLevel);
    }
};

GameObject* Box(World& w, const std::string& name, Transform* parent, Vec3 at, Vec3 scale, Color color,
                MeshShape shape = MeshShape::Box) {
    GameObject* go = w.CreateGameObject(name, parent);
    go->transform().localPosition = at;
    go->transform().localScale = scale;
    auto* r = go->AddComponent<MeshRenderer>(shape);
    r->SetSharedMaterial(Material::Create(name, color));
    return go;
}

// The lambda captures by value because the prefab keeps it after this call returns, when the
// parameters are gone.
Prefab Shaped(const std::string& name, MeshShape shape, Vec3 scale, Color color) {
    return Prefab(name, [=](GameObject& root) {
        root.transform().localScale = scale;
        root.AddComponent<MeshRenderer>(shape)->SetSharedMaterial(Material::Create(name, color));
    });
}

GameObject* Marker(World& w, const char* tag, int i, Vec3 at) {
    GameObject* go = w.CreateGameObject(std::string(tag) + "_" + std::to_string(i));
    go->tag = tag;
    go->transform().SetPosition(at);
    return go;
}

}  // namespace

void RegisterGameScenes(World& world) {
    world.RegisterScene(0, &BuildBootScene);
    world.RegisterScene(1, &BuildGameplayScene);
    world.RegisterScene(2, &BuildStartGameScene);
    world.RegisterScene(3, &BuildRestartScene);
    world.RegisterScene(kGeneratorPreviewScene, &BuildGeneratorPreview);
}

void SetGeneratorPreviewLevel(int levelNumber) { g_previewLevel = levelNumber; }

void BuildGeneratorPreview(World& w) {
    GameObject* camera = w.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform().SetPosition({0, 16, -10});
    camera->transform().LookAt({0, 0, 30});
    camera->AddComponent<Camera>();

    GameObject* genObject = w.CreateGameObject("LevelGenerator");
    auto* gen = genObject->AddComponent<LevelGenerator>();
    // Added while the generator's lists are still empty, which works because its Start runs only
    // after this function has filled them.
    genObject->AddComponent<GeneratorPreview>();

    // Floor holders: start, middle and end sections of the track; each piece is one look of it.
    const int pieces[] = {4, 10, 10};
    // The sections meet end to end: 0 to 30, 30 to 65 and 65 to 100. Changing one length means
    // moving the starts after it.
    const float sectionStart[] = {0, 30, 65};
    const float sectionLength[] = {30, 35, 35};
    for (int h = 0; h < 3; ++h) {
        GameObject* holder = w.CreateGameObject("Floor" + std::to_string(h));
        for (int p = 0; p < pieces[h]; ++p) {
            float hue = 0.5f + 0.05f * static_cast<float>(p);
            // Neighbouring looks differ slightly: green climbs from 0.65 at p 0 to 0.92 at p 9,
            // while blue falls from 0.75 to 0.48.
            Color c(0.95f, std::fmod(hue, 1.0f) * 0.6f + 0.35f, 0.75f - 0.03f * static_cast<float>(p), 1.0f);
            // Pieces alternate between the full floor and narrower side rails, so the second piece
            // that the last record entry adds to a holder shows as rails along it.
            bool rail = p % 2 == 1;
            // A box is placed by its centre, hence the half length: the middle section sits at 30
            // + 17.5 = 47.5. At y -0.25 and 0.5 thick, the full floor has its top at y 0, where
            // the markers stand.
            Vec3 at{0, rail ? 0.25f : -0.25f, sectionStart[h] + sectionLength[h] * 0.5f};
            Vec3 scale{rail ? 5.6f : 5.0f, rail ? 0.3f : 0.5f, sectionLength[h]};
            GameObject* piece = Box(w, "Floor" + std::to_string(h) + "_" + std::to_string(p), &holder->transform(),
                                    at, scale, c);
            // The pieces of a holder share one stretch of track and would overlap if all were
            // shown, so each starts inactive.
            piece->SetActive(false);
        }
        gen->Floor.emplace_back(holder);
    }

    const Color machineColors[] = {{0.55f, 0.75f, 0.95f, 1}, {0.95f, 0.85f, 0.45f, 1}, {0.7f, 0.55f, 0.9f, 1},
                                   {0.5f, 0.85f, 0.6f, 1},   {0.95f, 0.6f, 0.45f, 1},  {0.8f, 0.8f, 0.8f, 1}};
    for (int k = 0; k < 6; ++k) {
        GameObject* holder = w.CreateGameObject("Machine" + std::to_string(k));
        for (int c = 0; c < 3; ++c) {
            // Kinds are told apart by colour and height, from 2.0 for kind 0 to 3.5 for kind 5.
            // The copies all start at the origin, inactive.
            GameObject* m = Box(w, "Machine" + std::to_string(k) + "_" + std::to_string(c), &holder->transform(),
                                {0, 0, 0}, {1.2f, 2.0f + 0.3f * static_cast<float>(k), 1.2f}, machineColors[k]);
            m->SetActive(false);
        }
        gen->Machine.emplace_back(holder);
    }
    gen->Obstacle = w.CreateGameObject("Obstacles");

    const float lanes[] = {-1.5f, 0.0f, 1.5f};
    // Points step through the three lanes in turn, 2.5 apart, so the last lands at 6 + 87.5 =
    // 93.5, still short of the track's end at 100. The obstacle points below reach 83 and the body
    // points 61.
    for (int i = 0; i < 36; ++i) Marker(w, "Spawn", i, {lanes[i % 3], 0, 6 + 2.5f * static_cast<float>(i)});
    const float obstacleLanes[] = {-1.0f, 1.0f, 0.0f};
    for (int i = 0; i < 16; ++i)
        Marker(w, "ObstaclePoints", i, {obstacleLanes[i % 3], 0, 8 + 5.0f * static_cast<float>(i)});
    const float bodyLanes[] = {-0.8f, 0.0f, 0.8f};
    for (int i = 0; i < 30; ++i) Marker(w, "BodyPoints", i, {bodyLanes[i % 3], 0.3f, 3 + 2.0f * static_cast<float>(i)});

    const char* obstacles[] = {"Obstacle_Saw", "Obstacle_Knife", "Obstacle_Wall", "Obstacle_Roller"};
    for (int i = 0; i < 4; ++i)
        gen->ObstaclePrefab.push_back(Shaped(obstacles[i], i == 0 ? MeshShape::Cylinder : MeshShape::Box,
                                             {1.0f, 1.0f, 0.3f}, {0.85f, 0.2f, 0.2f, 1}));
    const char* gates[] = {"Gate_Juice", "Gate_Cream", "Gate_Topping", "Gate_Fry", "Gate_Heart"};
    for (int i = 0; i < 5; ++i)
        gen->Gate.push_back(Shaped(gates[i], MeshShape::Quad, {2.5f, 2.0f, 1.0f},
                                   {0.4f + 0.1f * static_cast<float>(i), 0.7f, 0.95f, 0.6f}));
    const char* shapes[] = {"Dounut_Octa", "Dounut_Heart", "Dounut_Star", "Dounut_Square", "Dounut_Flower",
                            "Dounut_Round"};
    for (int i = 0; i < 6; ++i)
        gen->BodyPrefab.push_back(Shaped(shapes[i], MeshShape::Torus, {0.6f, 0.6f, 0.6f}, {0.9f, 0.65f, 0.4f, 1}));
}

}  // namespace fl
