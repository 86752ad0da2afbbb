// Filling the frame's draw list allocates nothing once it has warmed up, with the track's look in
// it: scenery batches, blob shadows and sparkles add to the lists the list keeps between frames.
#include <gtest/gtest.h>

#define FL_COUNT_ALLOCATIONS_HERE
#include "platform/engine.h"
#include "platform/render_components.h"
#include "platform/scene_render.h"
#include "platform/ui.h"
#include "support/count_allocations.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class SceneRenderSteady : public fl::testing::GameTest {};

TEST_F(SceneRenderSteady, TheLookAddsNoAllocationToAFrame) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->AddComponent<Camera>()->clearFlags = CameraClearFlags::Sky;
    cam->transform().SetPosition({0, 13, -9});
    cam->transform().SetEulerAngles({30, 0, 0});
    GameObject* scenery = world.CreateGameObject("Scenery");
    auto* batch = scenery->AddComponent<MeshBatch>();
    batch->lowDetail = true;
    for (int i = 0; i < 400; ++i)
        batch->Add(i % 2 ? MeshKind::Cone : MeshKind::Sphere, {i % 4 < 2 ? -9.0f : 9.0f, 0, static_cast<float>(i)}, Vec3(1),
                   Color(1, 0.5f, 0.6f));
    for (int i = 0; i < 50; ++i) {
        GameObject* d = world.CreateGameObject("Dounut_Round");
        d->transform().SetPosition({0, 0.45f, 6.0f - static_cast<float>(i) * 0.6f});
        d->AddComponent<MeshRenderer>(MeshShape::Torus);
        d->AddComponent<BlobShadow>(0.85f, 0.32f);
    }
    world.CreateGameObject("CashPickup")->AddComponent<Sparkles>();
    // The HUD over it: a screen canvas with an outlined label.
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* label = world.CreateGameObject("LevelText", &canvas->transform());
    label->AddComponent<RectTransform>()->sizeDelta = {600, 70};
    auto* text = label->AddComponent<Text>();
    text->text = "LEVEL 6";
    text->outlineColor = Color(0.2f, 0.2f, 0.3f, 0.8f);
    text->outlineWidth = 3.0f;

    RenderList list;
    const SceneRenderOptions options{540, 960, true};
    long long made = 0;
    std::size_t drawn = 0;
    for (int frame = 0; frame < 90; ++frame) {
        world.RunFrame(1.0f / 60.0f);
        // The camera runs down the track, so the batch's items come and go.
        cam->transform().SetPosition({0, 13, -9.0f + static_cast<float>(frame) * 2.0f});
        const long long before = support::AllocationCount();
        BuildRenderList(world, options, list);
        if (frame >= 60) made += support::AllocationCount() - before;
        drawn = list.meshes.size();
    }
    EXPECT_GT(drawn, 100u) << "the scenery near the camera is drawn";
    EXPECT_EQ(list.shadows.size(), 50u);
    EXPECT_FALSE(list.particles.empty());
    EXPECT_EQ(list.ui.size(), 1u);
    EXPECT_EQ(made, 0);
}

}  // namespace
