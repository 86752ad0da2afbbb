#pragma once
// The chain scene of tests/support for the hazard suites, with what they add: the main camera's
// shake, the head's "Hands" as its child 0 (as the game builds the head), the magnet's box,
// priced donuts, and track objects made to order. The first frame runs the game manager's level
// set-up; call Begin() before building the chain.
#include <string>

#include "movement/camera_follow.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/render_components.h"
#include "support/chain_scene.h"

namespace fl::testing {

class HazardScene : public ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->AddComponent<AdvancedCamFollow>();
        shake = cam->AddComponent<CameraShake>();
        world.CreateGameObject("Hands", &head->transform())->transform().SetAsFirstSibling();
        magnetBox = magnet->GetComponent<BoxCollider>();
    }

    // Runs the first frame (the level set-up, and one physics step, which settles the game
    // manager's gameSetting at 0 as in play), then sets the run going.
    void Begin() {
        PhysicsSteps(1);
        GameConstants::IsPlayerMoving = true;
        Haptics::ClearPulses();
        Log::Clear();
    }

    GameObject* MakeDonut(const std::string& name, Vec3 position, int price = 1) {
        GameObject* d = ChainScene::MakeDonut(name, position);
        d->GetComponent<SnakeBody>()->m_price = price;
        return d;
    }

    // A donut put into the chain directly; its value is already in the cash, as after a pick-up.
    GameObject* AddToChain(int price = 1) {
        const float z = 4.5f * static_cast<float>(snake->BodyParts.size() + 1);
        GameObject* d = ChainScene::AddToChain(Vec3(0, 0.45f, z));
        d->GetComponent<SnakeBody>()->m_price = price;
        SnakeController::m_cash += price;
        magnetBox->center += Vec3(0, 0, 0.3f);
        return d;
    }

    // A track object with a trigger box and a tag, far down the track so nothing touches it
    // unless a case says so.
    GameObject* MakeThing(const std::string& name, const std::string& tag, Transform* parent = nullptr) {
        GameObject* g = world.CreateGameObject(name, parent);
        g->transform().SetPosition(Vec3(0, 0, 150));
        g->tag = tag;
        g->AddComponent<BoxCollider>()->isTrigger = true;
        return g;
    }

    static Collider& C(GameObject* g) { return *g->GetComponent<BoxCollider>(); }
    static SnakeBody& Body(GameObject* g) { return *g->GetComponent<SnakeBody>(); }

    static int PulsesOf(const std::string& kind) {
        int n = 0;
        for (const HapticPulse& p : Haptics::Pulses()) n += p.kind == kind ? 1 : 0;
        return n;
    }

    BoxCollider* magnetBox = nullptr;
    CameraShake* shake = nullptr;
};

}  // namespace fl::testing
