// One physics step of the head with a moving chain: 100, 1,000, 10,000 and 20,000 donuts, each
// carrying three stacked pieces. The step must allocate nothing: any allocation inside the timed
// loop fails the run. The cost per donut should not grow with the chain: the 10,000 and
// 20,000 runs no longer fit in one core's caches.
#include <benchmark/benchmark.h>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "startup/game_constants.h"
#include "support/count_allocations.h"

namespace {

using namespace fl;

static void BM_ChainFollowStep(benchmark::State& state) {
    Log::SetEcho(false);
    const int donuts = static_cast<int>(state.range(0));
    World world;
    GameObject* head = world.CreateGameObject("Head");
    auto* movement = head->AddComponent<PlayerMovement>();
    auto* snake = head->AddComponent<SnakeController>();
    auto* gm = world.CreateGameObject("GameManager")->AddComponent<GameManager>();
    gm->PlayerMovement = movement;
    gm->PlayerController = snake;
    GameObject* chain = world.CreateGameObject("m_BodyParts");
    snake->m_BodyParts = chain;
    snake->maxFloorLength = 1000;
    for (int i = 0; i < donuts; ++i) {
        GameObject* d = world.CreateGameObject("Dounut_Bench", &chain->transform());
        // Scattered. No frame runs, so the step's clock stands at zero and nothing actually
        // moves, but every donut and piece is still read, worked out and written back.
        d->transform().SetPosition(Vec3(static_cast<float>(i % 7) - 3.0f, 0.45f, 3.0f * static_cast<float>(i)));
        auto* body = d->AddComponent<SnakeBody>();
        body->is_attached = true;
        for (int k = 0; k < 3; ++k) {
            // Stacked pieces hang under their donut, as stacking places them.
            GameObject* piece = world.CreateGameObject("Onion", &d->transform());
            piece->transform().SetPosition(Vec3(2.0f, 4.0f + static_cast<float>(k), 0.0f));
            body->_bodyParts.push_back(piece);
        }
        snake->BodyParts.push_back(d);
    }
    GameConstants::IsPlayerMoving = true;
    movement->bodySpeed = 20.0f;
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
    GameConstants::IsPlayerMoving = false;
}
BENCHMARK(BM_ChainFollowStep)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
