// Renders known scenes through the real window and GL renderer and reads pixels back. Needs an X
// server: it uses $DISPLAY when that works, else starts its own Xvfb, else skips.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/render_components.h"
#include "platform/scene_render.h"
#include "support/game_test.h"
#include "support/test_renderer.h"

using namespace fl;

namespace {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

class RendererPixelsTest : public fl::testing::PixelTest<kWidth, kHeight> {
protected:
    // Light travelling along the camera's view with no ambient: a face turned to the camera shows
    // exactly its material colour, a face turned away shows black.
    static void HeadLight(RenderList& list) {
        list.light.direction = list.camera.Forward();
        list.light.color = {1, 1, 1};
        list.light.intensity = 1.0f;
        list.light.ambient = {0, 0, 0};
    }


    // Screen point of the camera API (bottom-left origin) to image pixel (top-left origin).
    static glm::ivec2 ToImage(const Vec3& screen) {
        return {static_cast<int>(std::lround(screen.x)), Screen::height() - 1 - static_cast<int>(std::lround(screen.y))};
    }
};

void ExpectColor(const RgbaImage& img, glm::ivec2 at, const Color& c, int tolerance, const char* what) {
    ASSERT_TRUE(at.x >= 0 && at.y >= 0 && at.x < img.width && at.y < img.height) << what;
    glm::u8vec4 p = img.At(at.x, at.y);
    auto near = [&](float want, int got) { return std::abs(static_cast<int>(std::lround(want * 255.0f)) - got) <= tolerance; };
    EXPECT_TRUE(near(c.r, p.r) && near(c.g, p.g) && near(c.b, p.b))
        << what << " at (" << at.x << ", " << at.y << "): got " << int(p.r) << "," << int(p.g) << "," << int(p.b)
        << " want " << c.r * 255 << "," << c.g * 255 << "," << c.b * 255;
}

TEST_F(RendererPixelsTest, SkyAtTheCornersAndBoxesWhereTheCameraProjectsThem) {
    GameObject* camObj = world.CreateGameObject("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<Camera>();
    cam->backgroundColor = Color(0.62f, 0.84f, 0.98f);
    camObj->transform().SetPosition({0, 0, -10});

    struct Box {
        Vec3 at;
        Color color;
    };
    // +x must land right of centre and +y above it: the left-handed world seen from behind.
    const Box boxes[] = {{{2.5f, 0, 0}, Color(0.9f, 0.2f, 0.3f)},
                         {{-2.5f, 0, 0}, Color(0.2f, 0.4f, 0.9f)},
                         {{0, 3.5f, 0}, Color(0.3f, 0.8f, 0.3f)},
                         {{0, -3.5f, 4}, Color(0.95f, 0.75f, 0.2f)}};
    for (const Box& b : boxes) {
        GameObject* go = world.CreateGameObject("Block");
        go->transform().SetPosition(b.at);
        auto* r = go->AddComponent<MeshRenderer>(MeshShape::Box);
        r->SetSharedMaterial(Material::Create("Block", b.color));
    }
    RenderList list;
    BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
    HeadLight(list);
    RgbaImage img = Draw(list);

    const Color sky(0.62f, 0.84f, 0.98f);
    ExpectColor(img, {0, 0}, sky, 1, "top-left corner");
    ExpectColor(img, {img.width - 1, img.height - 1}, sky, 1, "bottom-right corner");
    for (const Box& b : boxes) {
        Vec3 s = cam->WorldToScreenPoint(b.at);
        // Faces toward the camera show the material colour: outward faces are the ones kept.
        ExpectColor(img, ToImage(s), b.color, 2, "box centre");
    }
    EXPECT_GT(cam->WorldToScreenPoint(boxes[0].at).x, Screen::width() * 0.5f);
    EXPECT_GT(img.At(ToImage(cam->WorldToScreenPoint(boxes[0].at)).x, ToImage(cam->WorldToScreenPoint(boxes[0].at)).y).r, 200);
}

TEST_F(RendererPixelsTest, DonutShowsItsOwnMaterialColourWhereItProjects) {
    GameObject* camObj = world.CreateGameObject("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    camObj->transform().SetPosition({0, 4.0f, -1.2f});  // steep enough to see through the holes
    camObj->transform().LookAt({0, 0, 0});

    MaterialPtr glaze = Material::Create("Glaze", Color(0.95f, 0.45f, 0.7f), 0.0f);
    const Vec3 places[] = {{-0.8f, 0, 0}, {0.8f, 0, 0}};
    MeshRenderer* donuts[2];
    for (int i = 0; i < 2; ++i) {
        GameObject* d = world.CreateGameObject("Dounut_Round");
        d->transform().SetPosition(places[i]);
        d->transform().localScale = Vec3(1.2f);
        donuts[i] = d->AddComponent<MeshRenderer>(MeshShape::Torus);
        donuts[i]->SetSharedMaterial(glaze);
    }
    // The second donut blinks: only it turns mint.
    donuts[1]->material()->color = Color(0.3f, 0.9f, 0.6f);

    RenderList list;
    BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
    HeadLight(list);
    RgbaImage img = Draw(list);

    const Color expected[] = {Color(0.95f, 0.45f, 0.7f), Color(0.3f, 0.9f, 0.6f)};
    for (int i = 0; i < 2; ++i) {
        // The near side of the ring, on top of the tube: outer radius 0.5 x scale, tube 0.18.
        Vec3 onTube = places[i] + Vec3(0, 0.18f * 1.2f, -0.32f * 1.2f);
        glm::ivec2 px = ToImage(cam->WorldToScreenPoint(onTube));
        glm::u8vec4 p = img.At(px.x, px.y);
        // Lit by the head light the colour keeps its proportions; only the brightness changes.
        float k = static_cast<float>(p.r + p.g + p.b) / (255.0f * (expected[i].r + expected[i].g + expected[i].b));
        EXPECT_GT(k, 0.4f) << "donut " << i;
        ExpectColor(img, px, Color(expected[i].r * k, expected[i].g * k, expected[i].b * k), 4, "donut tube");
        // The hole shows the floor-less sky.
        ExpectColor(img, ToImage(cam->WorldToScreenPoint(places[i])), Color(0.62f, 0.84f, 0.98f), 1, "donut hole");
    }
}

TEST_F(RendererPixelsTest, BlendShapeWeightChangesTheOutline) {
    GameObject* camObj = world.CreateGameObject("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    camObj->transform().SetPosition({0, 0, -4});
    GameObject* face = world.CreateGameObject("Face");
    face->transform().localScale = Vec3(2.0f);
    auto* skin = face->AddComponent<SkinnedMeshRenderer>(MeshShape::Sphere);
    skin->SetSharedMaterial(Material::Create("Skin", Color(1.0f, 0.8f, 0.6f)));
    // Near the top of the ball: inside it round, outside it squashed flat.
    glm::ivec2 probe = ToImage(cam->WorldToScreenPoint({0, 0.8f, -0.3f}));
    const Color sky(0.62f, 0.84f, 0.98f);

    RenderList list;
    BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
    HeadLight(list);
    RgbaImage round = Draw(list);
    glm::u8vec4 before = round.At(probe.x, probe.y);
    EXPECT_GT(std::abs(before.b - static_cast<int>(sky.b * 255)), 40) << "the probe starts on the ball";

    skin->SetBlendShapeWeight(1, 100.0f);
    BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
    HeadLight(list);
    RgbaImage squashed = Draw(list);
    ExpectColor(squashed, probe, sky, 1, "squashed ball leaves the probe");
}

// The game's camera: sky above the horizon, the level's colour on the ground below it, a soft
// shadow under what stands on the floor, and far things fading into the horizon's haze.
TEST_F(RendererPixelsTest, ASkyCameraDrawsSkyGroundShadowsAndHaze) {
    GameObject* camObj = world.CreateGameObject("Main Camera");
    auto* cam = camObj->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::Sky;
    cam->backgroundColor = Color(0.42f, 0.74f, 1.0f);
    camObj->transform().SetPosition({0, 3, -6});
    const SkyLook look = SkyLook::FromBackground({0.42f, 0.74f, 1.0f});

    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().SetPosition({0, -0.5f, 10});
    floor->transform().localScale = Vec3(4, 1, 30);
    floor->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Material::Create("Track", Color(1, 1, 1)));
    GameObject* donut = world.CreateGameObject("Dounut_Round");
    donut->transform().SetPosition({0, 0.45f, 4});
    donut->AddComponent<BlobShadow>(0.9f, 0.5f);
    const Color red(0.9f, 0.1f, 0.1f);
    auto block = [&](float x, float z, float size) {
        GameObject* b = world.CreateGameObject("Block");
        b->transform().SetPosition({x, 2, z});
        b->transform().localScale = Vec3(size);
        b->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Material::Create("Block", red));
    };
    block(-3.2f, 6, 1.0f);
    block(-40, 165, 12.0f);

    RenderList list;
    BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
    RgbaImage img = Draw(list);  // the default sun: the floor's top is lit

    auto dist = [](glm::u8vec4 p, const glm::vec3& c) {
        return std::abs(p.r - c.r * 255.0f) + std::abs(p.g - c.g * 255.0f) + std::abs(p.b - c.b * 255.0f);
    };
    const glm::u8vec4 top = img.At(img.width / 2, 2);
    EXPECT_LT(dist(top, look.zenith), dist(top, look.ground)) << "sky at the top";
    const glm::u8vec4 ground = img.At(2, img.height * 5 / 8);
    EXPECT_LT(std::min(dist(ground, look.ground), dist(ground, look.groundDots)), 30.0f) << "the ground beside the floor";

    const glm::u8vec4 underDonut = img.At(ToImage(cam->WorldToScreenPoint({0, 0, 4})).x, ToImage(cam->WorldToScreenPoint({0, 0, 4})).y);
    const glm::ivec2 open = ToImage(cam->WorldToScreenPoint({1.7f, 0, 4}));
    const glm::u8vec4 beside = img.At(open.x, open.y);
    EXPECT_LT(underDonut.r + 40, beside.r) << "a shadow darkens the floor under the donut";
    EXPECT_GT(beside.r, 200) << "and only there";

    const glm::ivec2 nearPx = ToImage(cam->WorldToScreenPoint({-3.2f, 2, 6}));
    const glm::ivec2 farPx = ToImage(cam->WorldToScreenPoint({-40, 2, 165}));
    EXPECT_GT(img.At(nearPx.x, nearPx.y).r, 2 * img.At(nearPx.x, nearPx.y).g + 60) << "a near block keeps its colour";
    EXPECT_LT(dist(img.At(farPx.x, farPx.y), look.horizon), dist(img.At(farPx.x, farPx.y), {0.9f, 0.1f, 0.1f}))
        << "a far one melts into the haze";
}

TEST_F(RendererPixelsTest, AnOutlinedLabelReadsOverAPanelOfItsOwnColour) {
    if (!gl()->renderer()->TextAvailable()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    UiCanvas canvas = UiCanvas::ForWindow(Screen::width(), Screen::height());
    auto darkPixels = [&](bool outlined) {
        RenderList list;
        UiRectDraw panel;
        panel.rect = {0, 700, 1080, 500};
        panel.color = {1, 1, 1, 1};
        UiTextDraw label;
        label.rect = {140, 800, 800, 300};
        label.text = "+$25";
        label.size = 200;
        label.color = {1, 1, 1, 1};
        if (outlined) {
            label.outlineColor = {0.1f, 0.1f, 0.1f, 1};
            label.outlineWidth = 8;
        }
        list.ui = {panel, label};
        RgbaImage img = Draw(list);
        glm::vec2 a = canvas.ToScreen({140, 800}), b = canvas.ToScreen({940, 1100});
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) n += img.At(x, y).r < 80;
        return n;
    };
    EXPECT_EQ(darkPixels(false), 0) << "white on white: nothing to read";
    EXPECT_GT(darkPixels(true), 150) << "the rim draws the glyphs' edges";
}

// A label on a world canvas changes its size on screen a little every frame (a pop-up rising,
// the camera following): it is drawn from a few textures a step apart, not rasterised every
// frame, and still shows at its size. A screen label is rasterised at each size it is given.
TEST_F(RendererPixelsTest, AGrowingLabelInTheWorldIsNotRasterisedEveryFrame) {
    if (!gl()->renderer()->TextAvailable()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    UiCanvas canvas = UiCanvas::ForWindow(Screen::width(), Screen::height());
    auto grow = [&](bool inWorld, int& uploads, int& lastInkRows) {
        uploads = 0;
        for (int frame = 0; frame < 20; ++frame) {
            RenderList list;
            UiTextDraw label;
            label.rect = {140, 800, 800, 400};
            label.text = inWorld ? "+$7" : "+$8";  // apart in the cache
            label.size = 160.0f + 4.0f * static_cast<float>(frame);  // reference pixels
            label.color = {1, 1, 1, 1};
            label.inWorld = inWorld;
            list.ui = {label};
            const RgbaImage img = Draw(list);
            uploads += gl()->renderer()->LastFrameStats().textUploads;
            lastInkRows = 0;
            for (int y = 0; y < img.height; ++y) {
                bool ink = false;
                for (int x = 0; x < img.width && !ink; ++x) ink = img.At(x, y).g > 240 && img.At(x, y).b > 240;
                lastInkRows += ink;
            }
        }
    };
    int worldUploads = 0, worldRows = 0, screenUploads = 0, screenRows = 0;
    grow(true, worldUploads, worldRows);
    grow(false, screenUploads, screenRows);
    EXPECT_EQ(screenUploads, 20) << "a screen label: its exact size every time";
    EXPECT_LE(worldUploads, 3) << "from " << 160 * canvas.scale << " to " << 236 * canvas.scale << " pixels";
    EXPECT_NEAR(worldRows, screenRows, 2) << "drawn at the size asked for, not the texture's";
}

TEST_F(RendererPixelsTest, UiRectsFillAndLabelsDrawOverTheScene) {
    RenderList list;
    list.camera.clearColor = {0.2f, 0.2f, 0.25f, 1.0f};
    UiCanvas canvas = UiCanvas::ForWindow(Screen::width(), Screen::height());
    UiRectDraw panel;
    panel.rect = {140, 200, 800, 300};
    panel.color = {1.0f, 0.85f, 0.3f, 1.0f};
    panel.cornerRadius = 40;
    UiRectDraw bar;
    bar.rect = {140, 800, 800, 100};
    bar.color = {0.3f, 0.9f, 0.4f, 1.0f};
    bar.fillAmount = 0.5f;
    UiTextDraw label;
    label.rect = {140, 1200, 800, 200};
    label.text = "LEVEL 7";
    label.size = 150;
    label.color = {1.0f, 0.2f, 0.6f, 1.0f};
    list.ui = {panel, bar, label};
    RgbaImage img = Draw(list);

    auto px = [&](float rx, float ry) {
        glm::vec2 s = canvas.ToScreen({rx, ry});
        return glm::ivec2(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    ExpectColor(img, px(540, 350), Color(1.0f, 0.85f, 0.3f), 1, "panel centre");
    ExpectColor(img, px(142, 202), Color(0.2f, 0.2f, 0.25f), 1, "rounded-off panel corner");
    ExpectColor(img, px(340, 850), Color(0.3f, 0.9f, 0.4f), 1, "filled half of the bar");
    ExpectColor(img, px(740, 850), Color(0.2f, 0.2f, 0.25f), 1, "empty half of the bar");

    if (!gl()->renderer()->TextAvailable()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    int labelPixels = 0;
    glm::ivec2 a = px(140, 1200), b = px(940, 1400);
    for (int y = a.y; y < b.y; ++y)
        for (int x = a.x; x < b.x; ++x) {
            glm::u8vec4 p = img.At(x, y);
            if (p.r > 240 && p.g < 70 && p.b > 130 && p.b < 170) ++labelPixels;
        }
    // Solid glyph strokes in the label's colour, and only inside its rect.
    EXPECT_GT(labelPixels, 100);
}

// A preview over a panel: the box lies over the panel drawn before it, keeps to the view's rect,
// is not cut by the 3D scene's depth, and a rect drawn after the view covers it.
TEST_F(RendererPixelsTest, MeshViewsDrawTheirMeshesOverThePanelInTheirOwnRect) {
    RenderList list;
    list.camera.clearColor = {0.2f, 0.2f, 0.25f, 1.0f};
    list.light.direction = {0, 0, 1};  // along the view: faces to the viewer show their colour
    list.light.color = {1, 1, 1};
    list.light.intensity = 1.0f;
    list.light.ambient = {0, 0, 0};
    // A big box right in front of the scene camera fills the depth buffer first.
    MeshDraw wall;
    wall.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2)) * glm::scale(glm::mat4(1.0f), glm::vec3(10));
    wall.color = {0.1f, 0.1f, 0.9f, 1.0f};
    list.meshes.push_back(wall);
    UiCanvas canvas = UiCanvas::ForWindow(Screen::width(), Screen::height());
    UiRectDraw panel;
    panel.rect = {0, 0, 1080, 1920};
    panel.color = {0.9f, 0.9f, 0.9f, 1.0f};
    UiMeshViewDraw view;
    view.rect = {240, 660, 600, 600};  // centre (540, 960)
    view.viewHeight = 3.0f;
    MeshDraw box;  // 1 of the view's 3 units: a third of the rect across
    box.color = {1.0f, 0.1f, 0.1f, 1.0f};
    view.meshes.push_back(box);
    MeshDraw wide = box;  // wider than the view: cut at its edge
    wide.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, -1.2f, 0)) * glm::scale(glm::mat4(1.0f), glm::vec3(10, 0.3f, 1));
    view.meshes.push_back(wide);
    UiRectDraw cover;
    cover.rect = {540, 900, 200, 120};
    cover.color = {0.2f, 0.8f, 0.3f, 1.0f};
    list.ui = {panel, view, cover};
    RgbaImage img = Draw(list);

    auto px = [&](float rx, float ry) {
        glm::vec2 s = canvas.ToScreen({rx, ry});
        return glm::ivec2(static_cast<int>(s.x), static_cast<int>(s.y));
    };
    ExpectColor(img, px(480, 960), Color(1.0f, 0.1f, 0.1f), 2, "the box in the view's centre");
    ExpectColor(img, px(540, 700), Color(0.9f, 0.9f, 0.9f), 1, "the panel around the box, inside the view");
    ExpectColor(img, px(300, 1200), Color(1.0f, 0.1f, 0.1f), 2, "the wide bar inside the view");
    ExpectColor(img, px(200, 1200), Color(0.9f, 0.9f, 0.9f), 1, "the bar stops at the view's edge");
    ExpectColor(img, px(600, 950), Color(0.2f, 0.8f, 0.3f), 1, "UI after the view covers it");
}

MeshDraw Solid(MeshKind kind, const glm::vec3& at, const glm::vec3& scale, const glm::vec4& color) {
    MeshDraw d;
    d.kind = kind;
    d.model = glm::translate(glm::mat4(1.0f), at) * glm::scale(glm::mat4(1.0f), scale);
    d.color = color;
    return d;
}

// A chain of donuts running away from the camera: the far ones, small on screen, are drawn with
// coarser meshes, and the picture is the one the full meshes give but for stray edge pixels.
TEST_F(RendererPixelsTest, SmallFarMeshesAreDrawnCoarserAndLookTheSame) {
    fl::testing::QuietLog quiet;
    std::string error;
    GlRendererOptions fullOptions;
    fullOptions.levelOfDetail = false;
    std::unique_ptr<GlRenderer> full = GlRenderer::Create(fullOptions, error);
    ASSERT_TRUE(full) << error;

    RenderList list;
    list.camera.position = {0, 6, -8};
    list.camera.rotation = glm::quat(glm::radians(glm::vec3(30, 0, 0)));  // looking down the chain
    for (int i = 0; i < 12; ++i)
        list.meshes.push_back(Solid(MeshKind::Torus, {0, 0.45f, 4.0f * static_cast<float>(i)}, glm::vec3(1.6f),
                                    {0.95f, 0.6f, 0.4f, 1.0f}));
    auto render = [&](GlRenderer& r, RenderStats& stats) {
        r.Render(list, Screen::width(), Screen::height());
        stats = r.LastFrameStats();
        RgbaImage img = r.ReadPixels();
        gl()->window()->SwapBuffers();
        return img;
    };
    RenderStats fullStats, lodStats;
    const RgbaImage want = render(*full, fullStats);
    const RgbaImage got = render(*gl()->renderer(), lodStats);
    EXPECT_EQ(lodStats.meshInstances, fullStats.meshInstances);
    EXPECT_LT(lodStats.meshVertices, fullStats.meshVertices * 6 / 10);

    int covered = 0, differ = 0;
    const glm::u8vec4 clear(158, 214, 250, 255);  // the default clear colour
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const glm::u8vec4 a = want.At(x, y), b = got.At(x, y);
            if (std::abs(a.r - clear.r) + std::abs(a.g - clear.g) + std::abs(a.b - clear.b) > 6) ++covered;
            if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 40) ++differ;
        }
    ASSERT_GT(covered, 500) << "the donuts are on screen";
    EXPECT_LT(differ, covered / 50) << differ << " of " << covered << " donut pixels changed";

    // A donut big on screen (over 48 pixels of radius here) keeps its full mesh.
    list.meshes = {Solid(MeshKind::Torus, {0, 0.45f, -3.0f}, glm::vec3(1.6f), {0.95f, 0.6f, 0.4f, 1.0f})};
    render(*full, fullStats);
    render(*gl()->renderer(), lodStats);
    EXPECT_EQ(lodStats.meshVertices, fullStats.meshVertices);
}

// What cannot show is not drawn: a mesh behind the camera, one off to the side, one past the far
// end of the haze; a mesh whose middle is off screen but whose edge is on it still is.
TEST_F(RendererPixelsTest, MeshesOutsideTheViewOrLostInTheHazeAreLeftOut) {
    RenderList list;
    list.camera.sky = true;
    list.camera.position = {0, 0, -10};
    list.skyLook.fogNear = 20.0f;
    list.skyLook.fogFar = 60.0f;
    HeadLight(list);
    const glm::vec4 red(0.9f, 0.1f, 0.1f, 1.0f);
    list.meshes = {Solid(MeshKind::Box, {0, 0, 0}, glm::vec3(1), red),          // in view
                   Solid(MeshKind::Box, {0, 0, -20}, glm::vec3(1), red),        // behind the camera
                   Solid(MeshKind::Box, {-40, 0, 0}, glm::vec3(1), red),        // far off to the left
                   Solid(MeshKind::Box, {0, 0, 80}, glm::vec3(4), red)};        // past the haze
    // Its middle just beyond the right edge of the screen, its left side on it.
    const float halfWidth = 10.0f * std::tan(glm::radians(30.0f)) * static_cast<float>(kWidth) / kHeight;
    list.meshes.push_back(Solid(MeshKind::Box, {halfWidth + 0.3f, 0, 0}, glm::vec3(1), {0.1f, 0.8f, 0.2f, 1.0f}));
    const RgbaImage img = Draw(list);
    const RenderStats& stats = gl()->renderer()->LastFrameStats();
    EXPECT_EQ(stats.culledMeshes, 3);
    EXPECT_EQ(stats.meshInstances, 2);
    ExpectColor(img, {kWidth - 2, kHeight / 2}, Color(0.1f, 0.8f, 0.2f), 2, "the box at the right edge");
}

// See-through meshes of one kind, given near first, go out in one draw and still blend far to
// near: the nearest colour lies on top.
TEST_F(RendererPixelsTest, SeeThroughMeshesOfOneKindAreOneDrawBlendedFarToNear) {
    RenderList list;
    list.camera.position = {0, 0, -6};
    list.camera.clearColor = {0, 0, 0, 1};
    HeadLight(list);
    const glm::vec3 colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // near to far
    for (int i = 0; i < 3; ++i)
        list.meshes.push_back(Solid(MeshKind::Box, {0, 0, 2.0f * static_cast<float>(i)}, glm::vec3(1.5f - 0.2f * i),
                                    glm::vec4(colours[i], 0.5f)));
    const RgbaImage img = Draw(list);
    EXPECT_EQ(gl()->renderer()->LastFrameStats().drawCalls, 1);
    glm::vec3 want(0.0f);
    for (int i = 2; i >= 0; --i) want = colours[i] * 0.5f + want * 0.5f;
    ExpectColor(img, {kWidth / 2, kHeight / 2}, Color(want.r, want.g, want.b), 3, "three layers, red on top");
}

}  // namespace
