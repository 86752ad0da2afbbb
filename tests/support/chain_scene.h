#pragma once
// A small scene for the head and chain suites: a game manager, the head with its movement and
// trigger volume, the parent of the chain, a floor, and donuts made to order. Nothing runs until
// a test steps the world or calls the head directly; PhysicsSteps(n) moves the head n steps.
#include <gtest/gtest.h>

#include <string>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "support/game_test.h"

namespace fl::testing {

class ChainScene : public GameTest {
protected:
    void SetUp() override {
        floor = world.CreateGameObject("Floor");
        auto* floorBox = floor->AddComponent<BoxCollider>();
        floorBox->center = Vec3(0, -0.5f, 95);
        floorBox->size = Vec3(12, 1, 210);  // z from -10 to 200

        head = world.CreateGameObject("Head");
        auto* headBox = head->AddComponent<BoxCollider>();
        headBox->isTrigger = true;
        head->AddComponent<Rigidbody>()->isKinematic = true;
        movement = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        magnet = world.CreateGameObject("Magnet", &head->transform());
        magnet->AddComponent<BoxCollider>()->isTrigger = true;
        snake->MagnetObject = magnet;

        bodyParts = world.CreateGameObject("BodyParts");
        snake->m_BodyParts = bodyParts;

        GameObject* gmObject = world.CreateGameObject("GameManager");
        exitPanel = world.CreateGameObject("ui_exitPanel", &gmObject->transform());
        exitPanel->SetActive(false);
        gm = gmObject->AddComponent<GameManager>();
        gm->PlayerController = snake;
        gm->PlayerMovement = movement;
        gm->Snake = head;
        gm->ui_exitPanel = exitPanel;
    }

    // A donut object as the templates make them: trigger volume, kinematic body, SnakeBody.
    GameObject* MakeDonut(const std::string& name, Vec3 position, const std::string& tag = "Untagged") {
        GameObject* d = world.CreateGameObject(name);
        d->transform().SetPosition(position);
        d->tag = tag;
        auto* box = d->AddComponent<BoxCollider>();
        box->isTrigger = true;
        d->AddComponent<Rigidbody>()->isKinematic = true;
        d->AddComponent<SnakeBody>();
        return d;
    }

    // Puts a donut into the chain directly (without the pick-up).
    GameObject* AddToChain(Vec3 position) {
        GameObject* d = MakeDonut("Dounut_Chain" + std::to_string(snake->BodyParts.size()), position);
        d->GetComponent<SnakeBody>()->is_attached = true;
        d->transform().SetParent(&bodyParts->transform(), true);
        snake->BodyParts.push_back(d);
        return d;
    }

    GameObject* AddPiece(GameObject* donut, Vec3 position) {
        GameObject* p = world.CreateGameObject("Onion");
        p->transform().SetPosition(position);
        donut->GetComponent<SnakeBody>()->_bodyParts.push_back(p);
        return p;
    }

    GameObject* floor = nullptr;
    GameObject* head = nullptr;
    GameObject* magnet = nullptr;
    GameObject* bodyParts = nullptr;
    GameObject* exitPanel = nullptr;
    PlayerMovement* movement = nullptr;
    SnakeController* snake = nullptr;
    GameManager* gm = nullptr;
};

}  // namespace fl::testing
