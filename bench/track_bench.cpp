// One sim frame with a level's worth of track objects: 300 and 3,000 copies of the shipped
// hazard, pick-up and gate templates in the shipped mix (a third of them animated), and a
// 50-donut chain running down a free lane past them. A frame should cost no more than the
// objects it holds (3,000 / 300 within 11x) and allocate nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chain/snake_body.h"
#include "content/templates.h"
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "startup/game_constants.h"
#include "support/count_allocations.h"

namespace {

// The shipped levels' mix: per twelve objects, four animated (moving block, hammer, thief,
// unicorn) and eight that only react (gates, blocks, crate, fork, fire, trampoline, pick-ups).
const char* const kMix[] = {"MovingCube", "JuiceGate", "CubeBlock", "Hammer",  "Fork",       "CashPickup",
                            "Thief",      "CreamGate", "Crate",     "Unicorn", "Trampoline", "Fire"};

struct TrackWorld {
    fl::World world;
    fl::SnakeController* snake = nullptr;

    explicit TrackWorld(int objects) {
        fl::Log::SetEcho(false);
        fl::GameConstants::RestoreInitialValues();
        fl::GameObject* floor = world.CreateGameObject("Floor");
        auto* floorBox = floor->AddComponent<fl::BoxCollider>();
        floorBox->size = fl::Vec3(12, 1, 100000);
        floorBox->center = fl::Vec3(0, -0.5f, 0);
        fl::GameObject* head = world.CreateGameObject("Snake");
        head->AddComponent<fl::BoxCollider>()->isTrigger = true;
        head->AddComponent<fl::Rigidbody>()->isKinematic = true;
        auto* movement = head->AddComponent<fl::PlayerMovement>();
        snake = head->AddComponent<fl::SnakeController>();
        snake->m_BodyParts = world.CreateGameObject("m_BodyParts");
        auto* gm = world.CreateGameObject("GameManager")->AddComponent<fl::GameManager>();
        gm->PlayerController = snake;
        gm->PlayerMovement = movement;
        gm->Snake = head;
        world.RunFrame(1.0f / 60.0f);  // the level set-up of the first frame

        // Beside the free lane (x 0): every object at |x| = 7 (a moving block sweeps 3 either way), two rows a unit apart in z.
        for (int i = 0; i < objects; ++i) {
            const fl::Prefab* p = fl::Templates::Find(kMix[i % 12]);
            fl::GameObject* g = world.Instantiate(*p);
            const bool gate = std::string(kMix[i % 12]).find("Gate") != std::string::npos;
            g->transform().SetPosition(fl::Vec3(gate ? 0.0f : (i % 2 ? 7.0f : -7.0f), 0, gate ? -50.0f - i : 20.0f + i));
        }
        const fl::Prefab* donut = fl::Templates::Find("Dounut_Round");
        for (int i = 0; i < 50; ++i) {
            fl::GameObject* d = world.Instantiate(*donut);
            d->transform().SetPosition(fl::Vec3(0, 0.45f, 4.5f * static_cast<float>(i)));
            d->tag = "Untagged";
            d->GetComponent<fl::SnakeBody>()->is_attached = true;
            d->transform().SetParent(&snake->m_BodyParts->transform(), true);
            snake->BodyParts.push_back(d);
        }
        fl::GameConstants::IsPlayerMoving = true;
    }
    void Frame() {
        // The head stays on the stretch of track the objects stand beside.
        if (snake->transform().position().z > 400.0f) snake->transform().SetPosition(fl::Vec3(0));
        world.RunFrame(1.0f / 60.0f);
    }
};

void BM_TrackFrame(benchmark::State& state) {
    TrackWorld t(static_cast<int>(state.range(0)));
    for (int i = 0; i < 240; ++i) t.Frame();  // every animator, pair list and tween has grown
    const long long before = fl::support::AllocationCount();
    for (auto _ : state) t.Frame();
    const long long made = fl::support::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(made);
    state.counters["chain"] = static_cast<double>(t.snake->BodyParts.size());
    // Behaviours the frame loop runs: the head's and the animated third's, never the gates'
    // or the static hazards'.
    state.counters["frameWork"] = static_cast<double>(t.world.BehavioursWithFrameWork());
    if (made != 0) state.SkipWithError("a frame with track objects allocated");
    if (t.snake->BodyParts.size() != 50) state.SkipWithError("the chain touched something in its free lane");
}
BENCHMARK(BM_TrackFrame)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
