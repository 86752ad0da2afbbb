#pragma once
// A small scene for the hazard suites, on the base fixture: a game manager, the head with its
// movement, trigger volume and magnet volume, the chain's parent, a floor, the main camera's
// shake, and donuts and track objects made to order. The first frame runs the game manager's
// level set-up; call Begin() before building the chain.
#include <string>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "startup/game_constants.h"
#include "support/game_test.h"

namespace fl::testing {

class HazardScene : public GameTest {
protected:
    HazardScene() {
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->AddComponent<AdvancedCamFollow>();
        shake = cam->AddComponent<CameraShake>();

        floor = world.CreateGameObject("Floor");
        auto* floorBox = floor->AddComponent<BoxCollider>();
        floorBox->center = Vec3(0, -0.5f, 95);
        floorBox->size = Vec3(12, 1, 210);

        head = world.CreateGameObject("Head");
        world.CreateGameObject("Hands", &head->transform());
        auto* headBox = head->AddComponent<BoxCollider>();
        headBox->isTrigger = true;
        head->AddComponent<Rigidbody>()->isKinematic = true;
        movement = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        magnet = world.CreateGameObject("Magnet", &head->transform());
        magnetBox = magnet->AddComponent<BoxCollider>();
        magnetBox->isTrigger = true;
        snake->MagnetObject = magnet;

        bodyParts = world.CreateGameObject("BodyParts");
        snake->m_BodyParts = bodyParts;

        GameObject* gmObject = world.CreateGameObject("GameManager");
        gm = gmObject->AddComponent<GameManager>();
        gm->PlayerController = snake;
        gm->PlayerMovement = movement;
        gm->Snake = head;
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
        GameObject* d = world.CreateGameObject(name);
        d->transform().SetPosition(position);
        auto* box = d->AddComponent<BoxCollider>();
        box->isTrigger = true;
        d->AddComponent<Rigidbody>()->isKinematic = true;
        d->AddComponent<SnakeBody>()->m_price = price;
        return d;
    }

    // A donut put into the chain directly; its value is already in the cash, as after a pick-up.
    GameObject* AddToChain(int price = 1) {
        const float z = 4.5f * static_cast<float>(snake->BodyParts.size() + 1);
        GameObject* d = MakeDonut("Dounut_" + std::to_string(snake->BodyParts.size()), Vec3(0, 0.45f, z), price);
        d->GetComponent<SnakeBody>()->is_attached = true;
        d->transform().SetParent(&bodyParts->transform(), true);
        snake->BodyParts.push_back(d);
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

    GameObject* floor = nullptr;
    GameObject* head = nullptr;
    GameObject* magnet = nullptr;
    BoxCollider* magnetBox = nullptr;
    GameObject* bodyParts = nullptr;
    PlayerMovement* movement = nullptr;
    SnakeController* snake = nullptr;
    GameManager* gm = nullptr;
    CameraShake* shake = nullptr;
};

}  // namespace fl::testing
