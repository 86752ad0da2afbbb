// The renderer's warm-up through the real window and GL renderer: none of it shows on the frame
// drawn over it, and once it has run, the gameplay scene's first frame builds no mesh. Needs an X
// server ($DISPLAY or a private Xvfb), else skips.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/gameplay_scene.h"
#include "content/level_files.h"
#include "platform/device.h"
#include "platform/gl/gl_renderer.h"
#include "platform/gl/gl_warmup.h"
#include "platform/scene_render.h"
#include "platform/sdl/sdl_window.h"
#include "support/game_test.h"
#include "support/test_renderer.h"

namespace fl {
namespace {

// The suite's window comes from the shared fixture; each case makes a renderer of its own in its
// context, so what one case warmed up is cold again in the next.
class GlWarmupTest : public fl::testing::PixelTest<270, 480> {
protected:
    void SetUp() override {
        PixelTest::SetUp();
        if (IsSkipped()) return;
        std::string error;
        renderer = GlRenderer::Create(GlRendererOptions{}, error);
        ASSERT_NE(renderer, nullptr) << error;
    }
    void TearDown() override {
        if (renderer) gl()->window()->SwapBuffers();
        renderer.reset();
    }

    // The meshes the gameplay scene's first drawn frame had to build, on the shipped first level.
    int FirstGameplayFrameUploads() {
        std::string error;
        EXPECT_TRUE(LevelFiles::Load(LevelFiles::DefaultDirectory(), error)) << error;
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Frames(2);  // the frame at whose end the scene is built, then its first frame
        RenderList list;
        BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
        renderer->Render(list, Screen::width(), Screen::height());
        return renderer->LastFrameStats().meshUploads;
    }

    std::unique_ptr<GlRenderer> renderer;
};

// A frame like the loading screen's: a mesh and a full-screen backdrop with a label over it, so
// a state the warm-up left behind (viewport, scissor, blending, depth, culling, the program, a
// bound texture) would change its pixels.
RenderList LoadingLikeFrame() {
    RenderList l;
    l.camera.clearColor = {0.98f, 0.80f, 0.86f, 1.0f};
    MeshDraw box;
    box.model[3] = glm::vec4(0.0f, 0.0f, 5.0f, 1.0f);
    box.color = {0.5f, 0.3f, 0.4f, 1.0f};
    l.meshes.push_back(box);
    UiRectDraw bar;
    bar.rect = {160.0f, 1400.0f, 760.0f, 60.0f};
    bar.color = {0.93f, 0.42f, 0.58f, 0.9f};
    l.ui.push_back(bar);
    UiTextDraw label;
    label.rect = {340.0f, 1450.0f, 400.0f, 90.0f};
    label.text = "49%";
    l.ui.push_back(label);
    return l;
}

TEST_F(GlWarmupTest, NoStepShowsOnTheFrameDrawnOverIt) {
    const RenderList frame = LoadingLikeFrame();
    const int w = Screen::width(), h = Screen::height();
    renderer->Render(frame, w, h);
    const RgbaImage clean = renderer->ReadPixels();

    GlWarmup warmup;
    ASSERT_GT(warmup.StepsLeft(), 1u);
    for (std::size_t step = 0; !warmup.Done(); ++step) {
        warmup.Step(*renderer, w, h);
        renderer->Render(frame, w, h);
        const RgbaImage after = renderer->ReadPixels();
        int differing = 0;
        for (std::size_t i = 0; i < clean.pixels.size(); ++i) differing += clean.pixels[i] != after.pixels[i];
        EXPECT_EQ(differing, 0) << "after warm-up step " << step;
        gl()->window()->SwapBuffers();
    }
}

// The cold case is the control: the first gameplay frame does build meshes (the level's shaped
// donuts), so the warm case's zero says the warm-up built them.
TEST_F(GlWarmupTest, ColdTheFirstGameplayFrameBuildsMeshes) {
    EXPECT_GT(FirstGameplayFrameUploads(), 0) << "the first level shows no named mesh any more: the warm case proves "
                                                 "nothing until this control uses a level that does";
}

TEST_F(GlWarmupTest, AfterTheWarmUpTheFirstGameplayFrameBuildsNoMesh) {
    GlWarmup warmup;
    while (!warmup.Done()) warmup.Step(*renderer, Screen::width(), Screen::height());
    EXPECT_EQ(FirstGameplayFrameUploads(), 0);
}

}  // namespace
}  // namespace fl
