// Frame cost of drawing the run: a 50-donut chain on the track with the cash label and a few UI
// pieces, scene walk + GL draw + glFinish, in a real window. Needs an X display (xvfb-run -a);
// without one it reports an error and measures nothing. The third argument adds the game's look:
// the sky camera, a shadow under each donut, the track's rim, stripes and scenery, a gate and a
// block, as the game draws them; the difference between the two is what the look costs.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

#include "content/templates.h"
#include "content/track_scenery.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render_components.h"
#include "platform/scene_render.h"
#include "platform/sdl/sdl_window.h"
#include "platform/ui.h"

namespace {

using namespace fl;

void BuildRun(World& world, int donuts, bool look) {
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    if (look) camera->clearFlags = CameraClearFlags::Sky;
    cam->transform().SetPosition({0, 13, -9});
    cam->transform().SetEulerAngles({30, 0, 0});

    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().localScale = {8, 0.5f, 200};
    floor->transform().SetPosition({0, -0.25f, 90});
    floor->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Material::Create("Track", Color(0.98f, 0.9f, 0.95f)));
    if (look) {
        GameObject* track = world.CreateGameObject("Track");
        BuildTrackScenery(*track, -20, 200, 8, {});
        for (const char* name : {"JuiceGate", "CubeBlock"}) {
            GameObject* g = world.Instantiate(*Templates::Find(name));
            g->transform().SetPosition({0, 0, name[0] == 'J' ? 30.0f : 45.0f});
        }
    }

    MaterialPtr dough = Material::Create("Dough", Color(0.93f, 0.74f, 0.47f), 0.2f);
    MaterialPtr glaze = Material::Create("Glaze", Color(1.0f, 0.55f, 0.75f), 0.9f);
    for (int i = 0; i < donuts; ++i) {
        GameObject* d = world.CreateGameObject("Dounut_Round");
        d->transform().SetPosition({0.3f * std::sin(i * 0.4f), 0.3f, 6.0f - i * 0.55f});
        d->transform().localScale = Vec3(0.9f);
        d->AddComponent<MeshRenderer>(MeshShape::Torus)->SetSharedMaterial(dough);
        if (look) d->AddComponent<BlobShadow>(0.85f, 0.32f);
        GameObject* top = world.CreateGameObject("m_top_juice", &d->transform());
        top->transform().localPosition = {0, 0.05f, 0};
        top->transform().localScale = {1.02f, 0.6f, 1.02f};
        top->AddComponent<MeshRenderer>(MeshShape::Torus)->SetSharedMaterial(glaze);
    }
    GameObject* label = world.CreateGameObject("Cash");
    label->transform().SetPosition({0, 2.5f, 6});
    auto* t = label->AddComponent<TextMesh>();
    t->text = "$125";
    t->billboard = true;

    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
    GameObject* bar = world.CreateGameObject("Progress", &canvas->transform());
    bar->AddComponent<RectTransform>()->sizeDelta = {700, 50};
    bar->GetComponent<RectTransform>()->SetAnchoredPosition({0, 820});
    bar->AddComponent<Image>()->sprite = "bar";
    GameObject* coins = world.CreateGameObject("Coins", &canvas->transform());
    coins->AddComponent<RectTransform>()->sizeDelta = {300, 90};
    coins->GetComponent<RectTransform>()->SetAnchoredPosition({330, 900});
    coins->AddComponent<Text>()->text = "1,250";
}

// One window per multisample setting for the whole process: SDL does not always come back to
// the X display after its video subsystem has been shut down and started again.
struct Target {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;
};

Target& TargetFor(int samples) {
    static std::map<int, Target> targets;
    auto it = targets.find(samples);
    if (it != targets.end()) return it->second;
    Target& t = targets[samples];
    WindowOptions wo;
    wo.vsync = false;
    wo.resizable = false;
    wo.msaaSamples = samples;
    wo.msaaOnSoftwareGl = true;  // measure what multisampling would cost there
    t.window = SdlWindow::Open(wo, t.error);
    if (t.window) t.renderer = GlRenderer::Create(GlRendererOptions{}, t.error);
    return t;
}

void BM_DrawRunFrame(benchmark::State& state) {
    Log::SetEcho(false);
    Target& target = TargetFor(static_cast<int>(state.range(1)));
    if (!target.renderer) {
        state.SkipWithError(("no window: " + target.error).c_str());
        return;
    }
    SdlWindow* window = target.window.get();
    GlRenderer* renderer = target.renderer.get();
    window->MakeCurrent();
    Screen::SetSize(window->Width(), window->Height());
    World world;
    BuildRun(world, static_cast<int>(state.range(0)), state.range(2) != 0);
    RenderList list;
    for (auto _ : state) {
        BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
        renderer->Render(list, Screen::width(), Screen::height());
        glFinish();
        window->SwapBuffers();
    }
    state.counters["instances"] = renderer->LastFrameStats().meshInstances;
    state.counters["drawCalls"] = renderer->LastFrameStats().drawCalls;
}
BENCHMARK(BM_DrawRunFrame)
    ->Args({0, 0, 0})
    ->Args({50, 0, 0})
    ->Args({50, 0, 1})
    ->Args({50, 4, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
