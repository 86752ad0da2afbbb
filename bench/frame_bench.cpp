// One frame of the engine loop with 10,000 objects, each with an idle behaviour.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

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
