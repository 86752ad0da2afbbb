// Frame cost of drawing the run as play draws it: a chain of the game's own donuts (copies of the
// "Dounut_Round" template, every torus of it, the see-through glazes and the shadow included, with
// the game's materials and light) ahead of the hands, the cash label and a few UI pieces; scene
// walk + GL draw + glFinish, in a real 540 x 960 window. Needs an X display (xvfb-run -a); without
// one it reports an error and measures nothing. The third argument adds the game's look: the sky
// camera, the track's rim, stripes and scenery, a gate and a block, as the game draws them; the
// difference between the two is what the look costs. The CPU time is the main thread's.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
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

// Where a running chain stands, as the sim shows it at the start speed (20 units a second): the
// head at z 0, the donuts ahead of it 3.9 apart from z -0.4 on, the camera following 17 behind
// and 13 up, tilted down 38 degrees.
constexpr float kDonutSpacing = 3.9f;
constexpr float kFirstDonutZ = -0.4f;

void BuildRun(World& world, int donuts, bool look) {
    const float trackEnd = kFirstDonutZ + kDonutSpacing * static_cast<float>(donuts) + 60.0f;
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    if (look) camera->clearFlags = CameraClearFlags::Sky;
    camera->backgroundColor = Color(0.42f, 0.74f, 1.0f, 1.0f);
    cam->transform().SetPosition({0, 13, -17});
    cam->transform().SetEulerAngles({38, 0, 0});

    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform().localScale = {12, 1, trackEnd + 20};
    floor->transform().SetPosition({0, -0.5f, (trackEnd - 20) * 0.5f});
    floor->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Material::Create("Track", Color(0.98f, 0.9f, 0.95f)));
    if (look) {
        GameObject* track = world.CreateGameObject("Track");
        BuildTrackScenery(*track, -20, trackEnd, 12, {});
        for (const char* name : {"JuiceGate", "CubeBlock"}) {
            GameObject* g = world.Instantiate(*Templates::Find(name));
            g->transform().SetPosition({0, 0, name[0] == 'J' ? 30.0f : 45.0f});
        }
    }

    const Prefab& donut = *Templates::Find("Dounut_Round");
    for (int i = 0; i < donuts; ++i) {
        GameObject* d = world.Instantiate(donut);
        d->transform().SetPosition({0.3f * std::sin(static_cast<float>(i) * 0.4f), 0.45f,
                                    kFirstDonutZ + kDonutSpacing * static_cast<float>(i)});
    }
    GameObject* label = world.CreateGameObject("Cash");
    label->transform().SetPosition({0, 2.5f, 0});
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
    // llvmpipe compiles a shader variant the first time it meets each state: tens of ms that
    // belong to no steady frame, so a few frames go first untimed.
    for (int i = 0; i < 5; ++i) {
        BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
        renderer->Render(list, Screen::width(), Screen::height());
        glFinish();
        window->SwapBuffers();
    }
    for (auto _ : state) {
        BuildRenderList(world, {Screen::width(), Screen::height(), true}, list);
        renderer->Render(list, Screen::width(), Screen::height());
        glFinish();
        window->SwapBuffers();
    }
    state.counters["instances"] = renderer->LastFrameStats().meshInstances;
    state.counters["drawCalls"] = renderer->LastFrameStats().drawCalls;
    state.counters["vertices"] = renderer->LastFrameStats().meshVertices;
    state.counters["culled"] = renderer->LastFrameStats().culledMeshes;
}
BENCHMARK(BM_DrawRunFrame)
    ->ArgNames({"donuts", "samples", "look"})
    ->Args({0, 0, 1})
    ->Args({50, 0, 0})
    ->Args({50, 0, 1})
    ->Args({200, 0, 1})
    ->Args({50, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
