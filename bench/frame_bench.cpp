// One frame of the engine loop: 10,000 objects with an idle behaviour, and a steady frame in which
// every engine system has work (physics with trigger traffic, running tweens, looping animators,
// a held and dragged pointer, the input devices). The steady frame must allocate nothing: any
// allocation inside its timed loop fails the run.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "support/busy_world.h"
#include "support/count_allocations.h"

namespace {
class Idle : public fl::Behaviour {
public:
    int n = 0;
    void Update() override { ++n; }
};
}  // namespace

static void BM_FrameLoop10kIdle(benchmark::State& state) {
    fl::Log::SetEcho(false);
    fl::World world;
    for (int i = 0; i < 10000; ++i) world.CreateGameObject("idle")->AddComponent<Idle>();
    world.RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        world.RunFrame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameLoop10kIdle)->Unit(benchmark::kMicrosecond);

// 1,000 idle behaviours, 200 kinematic donuts lapping through 20 trigger gates, 100 objects each
// moving and turning, 20 animators on a looping clip with an event, and a held pointer steering a
// touch translate.
static void BM_FrameSteadyWithSystems(benchmark::State& state) {
    fl::Log::SetEcho(false);
    fl::World world;
    fl::support::BusyWorld busy(world, {.idle = 1000, .gates = 20, .donuts = 200, .tweened = 100, .animators = 20});
    for (int i = 0; i < 600; ++i) busy.Frame();  // every pair has met, every list has grown

    const long long before = fl::support::AllocationCount();
    for (auto _ : state) busy.Frame();
    const long long made = fl::support::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(made);
    if (made != 0) state.SkipWithError("a steady frame allocated");
    if (busy.animationEvents() == 0 || busy.triggerEvents() == 0) state.SkipWithError("the systems had no work");
}
BENCHMARK(BM_FrameSteadyWithSystems)->Unit(benchmark::kMicrosecond);
