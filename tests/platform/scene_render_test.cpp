/*
 * Builds small worlds of game objects, turns them into a render list with BuildRenderList, and
 * checks what the list holds. The 3D cases look at which meshes, particles and world labels come
 * through and with what colour, pose and size. The UI cases look at rectangles and text, which
 * come out in 1080 x 1920 reference pixels with y pointing down, although the screen is 540 x 960.
 * Order within the UI list matters, since the cases pick entries by index.
 */
#include <gtest/gtest.h>

#include <variant>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render_components.h"
#include "platform/scene_render.h"
#include "platform/ui.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class SceneRenderTest : public fl::testing::GameTest {
protected:
    // Same size as the one passed to BuildRenderList below; keep the two equal so that layout and
    // drawing agree.
    void SetUp() override {
        Screen::SetSize(540, 960);
    }
    // Starts from a new list and does not advance the world, so a case sees its objects exactly as
    // it set them up.
    RenderList Build() {
        RenderList list;
        BuildRenderList(world, {540, 960, true}, list);
        return list;
    }
};

// Five donuts share one material, and two should be drawn. The others are left out for three
// different reasons: their own object is inactive, their renderer is disabled, or their parent is
// inactive.
TEST_F(SceneRenderTest, OnlyShownRenderersAreDrawnWithTheMaterialTheyShow) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>()->backgroundColor = Color(1.0f, 0.9f, 0.8f);
    cam->transform().SetPosition({0, 13, -9});

    MaterialPtr glaze = Material::Create("Glaze", Color(1, 0.5f, 0.7f), 0.8f);
    GameObject* chain = world.CreateGameObject("m_BodyParts");
    auto addDonut = [&](const char* name, Transform* parent) {
        GameObject* d = world.CreateGameObject(name, parent);
        auto* r = d->AddComponent<MeshRenderer>(MeshShape::Torus);
        r->SetSharedMaterial(glaze);
        return d;
    };
    GameObject* shown = addDonut("Dounut_1", &chain->transform());
    shown->transform().localPosition = {0, 0, 3};
    GameObject* blinking = addDonut("Dounut_2", &chain->transform());
    // material() gives this renderer a material of its own, so the red must not reach the shared
    // glaze; the first donut's colour is checked below for that.
    blinking->GetComponent<MeshRenderer>()->material()->color = Color::red();
    GameObject* hidden = addDonut("Dounut_3", &chain->transform());
    hidden->SetActive(false);
    GameObject* switchedOff = addDonut("Dounut_4", &chain->transform());
    switchedOff->GetComponent<MeshRenderer>()->SetEnabled(false);
    GameObject* hiddenParent = world.CreateGameObject("Pool");
    addDonut("Dounut_5", &hiddenParent->transform());
    hiddenParent->SetActive(false);

    RenderList list = Build();
    EXPECT_EQ(list.camera.clearColor, glm::vec4(1.0f, 0.9f, 0.8f, 1.0f));
    EXPECT_EQ(list.camera.position, glm::vec3(0, 13, -9));
    ASSERT_EQ(list.meshes.size(), 2u);
    EXPECT_EQ(list.meshes[0].kind, MeshKind::Torus);
    // The fourth column of a glm matrix is its translation. The parent sits at the origin, so the
    // local position is also the world position.
    EXPECT_EQ(glm::vec3(list.meshes[0].model[3]), glm::vec3(0, 0, 3));
    EXPECT_EQ(list.meshes[0].color, glm::vec4(1, 0.5f, 0.7f, 1));
    EXPECT_FLOAT_EQ(list.meshes[0].glossiness, 0.8f);
    EXPECT_EQ(list.meshes[1].color, glm::vec4(1, 0, 0, 1));
}

TEST_F(SceneRenderTest, SkinnedWeightsParticlesAndLabelsReachTheList) {
    GameObject* face = world.CreateGameObject("Face1");
    auto* skin = face->AddComponent<SkinnedMeshRenderer>(MeshShape::Sphere);
    skin->SetBlendShapeWeight(2, 60.0f);
    GameObject* fx = world.CreateGameObject("juiceParticle");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->burstCount = 5;
    ps->startColor = Color(0, 0.5f, 1);
    // The burst has to exist as soon as Play returns: no frame runs before the list is built, yet
    // five particles are expected.
    ps->Play();
    GameObject* label = world.CreateGameObject("Price");
    label->transform().localScale = Vec3(2.0f);
    auto* text = label->AddComponent<TextMesh>();
    text->text = "+$3";
    text->characterSize = 0.25f;

    RenderList list = Build();
    ASSERT_EQ(list.meshes.size(), 1u);
    // The weight reaches the list on the scale it was set in, 60 and not 0.6, and in the same
    // slot.
    EXPECT_FLOAT_EQ(list.meshes[0].blendWeights[2], 60.0f);
    ASSERT_EQ(list.particles.size(), 5u);
    EXPECT_EQ(list.particles[0].color, glm::vec4(0, 0.5f, 1, 1));
    ASSERT_EQ(list.worldTexts.size(), 1u);
    EXPECT_EQ(list.worldTexts[0].text, "+$3");
    // 0.25 character size times the object's scale of 2 gives 0.5.
    EXPECT_FLOAT_EQ(list.worldTexts[0].size, 0.5f);  // scaled with its object
}

// An empty world must still build a list, with the camera at the origin and nothing to draw.
TEST_F(SceneRenderTest, NoCameraKeepsTheDefaultView) {
    RenderList list = Build();
    EXPECT_EQ(list.camera.position, glm::vec3(0));
    EXPECT_TRUE(list.meshes.empty());
    EXPECT_TRUE(list.ui.empty());
}

TEST_F(SceneRenderTest, ScreenCanvasImagesAndLabelsBecomeUiDrawsInReferencePixels) {
    GameObject* root = world.CreateGameObject("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    GameObject* bar = world.CreateGameObject("ProgressBar", &root->transform());
    auto* rt = bar->AddComponent<RectTransform>();
    // The drawn rectangle is given by its top left corner, so half the size comes off the centre
    // (540, 160): 540 - 300 = 240 and 160 - 30 = 130.
    rt->sizeDelta = {600, 60};
    rt->SetAnchoredPosition({0, 800});  // y up from the canvas centre
    auto* img = bar->AddComponent<Image>();
    img->sprite = "bar";
    img->color = Color(0.3f, 0.9f, 0.4f);
    img->fillAmount = 0.25f;
    GameObject* label = world.CreateGameObject("LevelText", &bar->transform());
    auto* lrt = label->AddComponent<RectTransform>();
    // Centred on the bar, so its left edge is 540 - 200 = 340.
    lrt->sizeDelta = {400, 100};
    auto* txt = label->AddComponent<Text>();
    txt->text = "LEVEL 3";
    txt->fontSize = 64;
    txt->alignment = TextAlignment::MiddleLeft;
    txt->color = Color(1, 1, 1);
    GameObject* hidden = world.CreateGameObject("ExitPanel", &root->transform());
    hidden->AddComponent<RectTransform>();
    hidden->AddComponent<Image>();
    hidden->SetActive(false);

    RenderList list = Build();
    // The bar comes first and its child label second, so the text is drawn over it; the inactive
    // panel adds nothing.
    ASSERT_EQ(list.ui.size(), 2u);
    // get_if returns null when the entry is another kind of draw, hence the assert before it is
    // used.
    const auto* r = std::get_if<UiRectDraw>(&list.ui[0]);
    ASSERT_NE(r, nullptr);
    // Centre at (540, 960 - 800) on the 1080 x 1920 reference canvas, y down.
    EXPECT_NEAR(r->rect.x, 240.0f, 0.01f);
    EXPECT_NEAR(r->rect.y, 130.0f, 0.01f);
    EXPECT_NEAR(r->rect.width, 600.0f, 0.01f);
    // The fill travels beside the rectangle and does not shrink it: the width stays 600, not 150.
    EXPECT_NEAR(r->fillAmount, 0.25f, 1e-6f);
    EXPECT_GT(r->cornerRadius, 0.0f);  // unknown art: a rounded rectangle
    EXPECT_EQ(r->color, glm::vec4(0.3f, 0.9f, 0.4f, 1.0f));
    const auto* t = std::get_if<UiTextDraw>(&list.ui[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, "LEVEL 3");
    EXPECT_NEAR(t->size, 64.0f, 0.01f);
    EXPECT_EQ(t->alignH, TextAlignH::Left);
    EXPECT_EQ(t->alignV, TextAlignV::Middle);
    EXPECT_NEAR(t->rect.x, 340.0f, 0.01f);
}

TEST_F(SceneRenderTest, WorldCanvasLabelsFollowTheCameraProjection) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    GameObject* popup = world.CreateGameObject("PopupCanvas");
    popup->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    popup->AddComponent<RectTransform>()->sizeDelta = {2, 1};
    popup->transform().SetPosition({2, 0, 0});
    auto* txt = popup->AddComponent<Text>();
    txt->text = "+$5";
    // On a world canvas the font size is in world units, unlike the reference pixels of a screen
    // canvas.
    txt->fontSize = 0.5f;

    RenderList list = Build();
    ASSERT_EQ(list.ui.size(), 1u);
    const auto* t = std::get_if<UiTextDraw>(&list.ui[0]);
    ASSERT_NE(t, nullptr);
    // Right of the centre line, vertically centred; half a world unit at 10 units away.
    float centreX = t->rect.x + t->rect.width * 0.5f;
    // The popup is 2 units to the right, which at this distance is about 333 pixels, so its centre
    // falls near 873.
    EXPECT_GT(centreX, 540.0f);
    EXPECT_NEAR(t->rect.y + t->rect.height * 0.5f, 960.0f, 0.5f);
    // 30 degrees is half the vertical field of view. At 10 units the view is 2 * 10 * tan(30) =
    // 11.55 units high, so one unit covers about 166 pixels and the half-unit font about 83.
    float pixelsPerWorld = 1920.0f / (2.0f * 10.0f * std::tan(glm::radians(30.0f)));
    EXPECT_NEAR(t->size, 0.5f * pixelsPerWorld, 0.5f);

    // Behind the camera it is not drawn.
    popup->transform().SetPosition({0, 0, -20});
    // The camera stands at z -10 and looks towards +z, so a popup at z -20 is behind it.
    EXPECT_TRUE(Build().ui.empty());
}

// A mesh under a mesh view is the view's to draw, posed relative to it, at the view's place in
// the UI order; the 3D scene leaves it out.
TEST_F(SceneRenderTest, MeshesUnderAMeshViewAreDrawnByTheViewNotTheScene) {
    GameObject* root = world.CreateGameObject("Canvas");
    root->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    root->AddComponent<Canvas>();
    // Created before the preview under the same parent, so it takes the first place in the UI
    // order and the view the second.
    GameObject* backdrop = world.CreateGameObject("Backdrop", &root->transform());
    backdrop->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    backdrop->AddComponent<Image>();
    GameObject* viewObject = world.CreateGameObject("Preview", &root->transform());
    auto* rt = viewObject->AddComponent<RectTransform>();
    rt->sizeDelta = {400, 400};
    rt->SetAnchoredPosition({100, 200});
    viewObject->AddComponent<UiMeshView>()->viewHeight = 4.0f;
    GameObject* item = world.CreateGameObject("Item", &viewObject->transform());
    item->transform().localPosition = Vec3(0.5f, 1, 0);
    item->AddComponent<MeshRenderer>(MeshShape::Torus);
    GameObject* hiddenItem = world.CreateGameObject("Other", &viewObject->transform());
    hiddenItem->AddComponent<MeshRenderer>(MeshShape::Box);
    // An inactive mesh is left out by the view just as it is by the scene.
    hiddenItem->SetActive(false);
    world.CreateGameObject("TrackDonut")->AddComponent<MeshRenderer>(MeshShape::Torus);

    RenderList list = Build();
    ASSERT_EQ(list.meshes.size(), 1u) << "only the donut on the track is the scene's";
    ASSERT_EQ(list.ui.size(), 2u);
    const auto* view = std::get_if<UiMeshViewDraw>(&list.ui[1]);
    ASSERT_NE(view, nullptr) << "after the backdrop drawn before it";
    // Centre 540 + 100 = 640, less half the width, gives 440. Vertically, 960 - 200 = 760 less 200
    // gives 560, the anchored y being subtracted because it points up.
    EXPECT_NEAR(view->rect.x, 540.0f + 100 - 200, 0.01f);
    EXPECT_NEAR(view->rect.y, 960.0f - 200 - 200, 0.01f);
    EXPECT_EQ(view->viewHeight, 4.0f);
    ASSERT_EQ(view->meshes.size(), 1u);
    EXPECT_EQ(view->meshes[0].kind, MeshKind::Torus);
    // The item's own local position, without the view's place on the canvas mixed in.
    EXPECT_EQ(glm::vec3(view->meshes[0].model[3]), glm::vec3(0.5f, 1, 0));

    viewObject->SetActive(false);
    list = Build();
    // Switching the view off must not hand its item back to the scene: the track donut is still
    // the one mesh, and just the backdrop is left in the UI.
    EXPECT_EQ(list.meshes.size(), 1u);
    EXPECT_EQ(list.ui.size(), 1u);
}

}  // namespace
