// One physics step of the head with its chain: 100, 1,000, 10,000 and 20,000 donuts, each
// carrying three stacked pieces, standing (BM_ChainFollowStep) and running (BM_ChainRunning, also
// with every world matrix read after the step, as drawing does). The step must allocate nothing;
// every heap allocation in the process (aligned ones too: objects come from aligned chunks) is
// counted, and any made inside the timed loop fails the run. The cost per donut should not grow
// with the chain: the 10,000 and 20,000 runs no longer fit in one core's caches.
#include <benchmark/benchmark.h>

#include <vector>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "startup/game_constants.h"
#include "support/count_allocations.h"

namespace {

using namespace fl;

// The head with a chain of `donuts` donuts under one container, scattered, each carrying three
// stacked pieces under it (as stacking places them).
struct BenchChain {
    World world;
    SnakeController* snake = nullptr;
    PlayerMovement* movement = nullptr;
    GameObject* lead = nullptr;
    std::vector<Transform*> transforms;  // every donut and piece

    explicit BenchChain(int donuts) {
        GameObject* head = world.CreateGameObject("Head");
        movement = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        auto* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
        gm->PlayerMovement = movement;
        gm->PlayerController = snake;
        GameObject* chain = world.CreateGameObject("m_BodyParts");
        snake->m_BodyParts = chain;
        snake->maxFloorLength = 1000;
        for (int i = 0; i < donuts; ++i) {
            GameObject* d = world.CreateGameObject("Dounut_Bench", &chain->transform());
            d->transform().SetPosition(Vec3(static_cast<float>(i % 7) - 3.0f, 0.45f, 3.0f * static_cast<float>(i)));
            transforms.push_back(&d->transform());
            auto* body = d->AddComponent<SnakeBody>();
            body->is_attached = true;
            for (int k = 0; k < 3; ++k) {
                GameObject* piece = world.CreateGameObject("Onion", &d->transform());
                piece->transform().SetPosition(Vec3(2.0f, 4.0f + static_cast<float>(k), 0.0f));
                transforms.push_back(&piece->transform());
                body->_bodyParts.push_back(piece);
            }
            snake->BodyParts.push_back(d);
            if (!lead) lead = d;
        }
        GameConstants::IsPlayerMoving = true;
        movement->bodySpeed = 20.0f;
    }
    ~BenchChain() { GameConstants::IsPlayerMoving = false; }
};

// No frame runs, so the step's clock stands at zero and nothing actually moves, but every donut
// and piece is still read, worked out and written back.
static void BM_ChainFollowStep(benchmark::State& state) {
    Log::SetEcho(false);
    const int donuts = static_cast<int>(state.range(0));
    BenchChain bench(donuts);
    SnakeController* snake = bench.snake;
    snake->FixedUpdate();  // warm-up

    const long long before = fl::support::AllocationCount();
    for (auto _ : state) {
        snake->FixedUpdate();
        benchmark::ClobberMemory();
    }
    const long long made = fl::support::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(made);
    state.counters["donuts"] = donuts;
    state.SetItemsProcessed(state.iterations() * donuts);
    if (made != 0) state.SkipWithError("the chain follow step allocated");
}
BENCHMARK(BM_ChainFollowStep)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A running chain: the lead donut moves on 0.4 per 0.02 s step (20 units per second, as locked to
// a running head), so every donut and piece moves at every step, as in a run. With `reads`, every
// donut's and piece's world matrix is read after the step, as drawing does.
static void BM_ChainRunning(benchmark::State& state) {
    Log::SetEcho(false);
    const int donuts = static_cast<int>(state.range(0));
    const bool reads = state.range(1) != 0;
    BenchChain bench(donuts);
    Transform& lead = bench.lead->transform();
    auto step = [&] {
        lead.localPosition.z += 0.4f;
        bench.snake->FollowChain(0.02f);
        if (reads) {
            float sum = 0.0f;
            for (const Transform* t : bench.transforms) sum += t->localToWorldMatrix()[3][2];
            benchmark::DoNotOptimize(sum);
        }
    };
    for (int i = 0; i < 50; ++i) step();  // the chain is strung out and moving at full speed

    const long long before = fl::support::AllocationCount();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    const long long made = fl::support::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(made);
    state.SetItemsProcessed(state.iterations() * donuts);
    if (made != 0) state.SkipWithError("the chain follow step allocated");
}
BENCHMARK(BM_ChainRunning)->ArgsProduct({{1000, 10000, 20000}, {0, 1}})->ArgNames({"donuts", "reads"})->Unit(benchmark::kMicrosecond);

}  // namespace
