#pragma once
// The end of a level for the finish and ending suites: the head (movement, drag-translate,
// magnet volume, cash label), a game manager with a win-screen panel, the camera follow, the
// shipped finish piece (two stations and the end line) and a cake goal, and donuts made to
// order in the chain. Contacts are called directly, so a case decides exactly who touches what.
#include <string>

#include "chain/snake_body.h"
#include "content/templates.h"
#include "game_flow/game_manager.h"
#include "level_end/end_level_part.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "support/game_test.h"

namespace fl::testing {

class FinishScene : public GameTest {
protected:
    FinishScene() {
        GameObject* camObject = world.CreateGameObject("Main Camera");
        camObject->AddComponent<Camera>();
        cam = camObject->AddComponent<AdvancedCamFollow>();
        camObject->AddComponent<CameraShake>();

        GameObject* floor = world.CreateGameObject("Floor");
        auto* floorBox = floor->AddComponent<BoxCollider>();
        floorBox->center = Vec3(0, -0.5f, 95);
        floorBox->size = Vec3(12, 1, 210);

        head = world.CreateGameObject("Snake");
        head->AddComponent<BoxCollider>()->isTrigger = true;
        head->AddComponent<Rigidbody>()->isKinematic = true;
        drag = head->AddComponent<TouchTranslate>();
        movement = head->AddComponent<PlayerMovement>();
        snake = head->AddComponent<SnakeController>();
        GameObject* magnet = world.CreateGameObject("Magnet", &head->transform());
        magnet->AddComponent<BoxCollider>()->isTrigger = true;
        snake->MagnetObject = magnet;
        GameObject* display = world.CreateGameObject("CashDisplay", &head->transform());
        snake->m_cashText = world.CreateGameObject("CashText", &display->transform())->AddComponent<Text>();
        snake->m_BodyParts = world.CreateGameObject("m_BodyParts");
        snake->multiplyPref = Prefab("Block", [](GameObject& root) {
            root.AddComponent<MeshRenderer>(MeshShape::Box);
            root.world().CreateGameObject("Label", &root.transform())->AddComponent<TextMesh>();
        });
        for (int i = 0; i < 4; ++i)
            snake->blockColors.push_back(Material::Create("block" + std::to_string(i), Color(0.2f * i, 0, 0, 1)));

        GameObject* gmObject = world.CreateGameObject("GameManager");
        gm = gmObject->AddComponent<GameManager>();
        gm->PlayerController = snake;
        gm->PlayerMovement = movement;
        gm->Snake = head;
        gm->ui_winMultiplier = world.CreateGameObject("ui_winMultiplier");
        gm->ui_winMultiplier->SetActive(false);

        NewFinish();
        goal = world.Instantiate(*Templates::Find("CakeGoal"));
        goal->transform().SetPosition(Vec3(0, 0, 190));
        Frames(1);  // starts: the game manager's level set-up empties the chain
        snake->InitializeLevel();
    }

    // A fresh finish piece, shown (a used one keeps its drop points where the donuts left them).
    void NewFinish() {
        if (finish) world.Destroy(finish);
        finish = world.Instantiate(*Templates::Find("Finish"));
        finish->transform().SetPosition(Vec3(0, 0, 150));
        part = finish->GetComponent<EndLevelPart>();
    }

    GameObject* Station(int i) const { return part->finish[static_cast<size_t>(i)].get(); }
    GameObject* EndLine() const { return part->endline.get(); }

    // Chain donuts stand past the stations, between the end line and the goal.
    GameObject* AddToChain(int price) {
        GameObject* d = world.CreateGameObject("Dounut_" + std::to_string(snake->BodyParts.size()));
        d->transform().SetPosition(Vec3(0, 0.45f, 171.0f + 4.5f * static_cast<float>(snake->BodyParts.size())));
        d->AddComponent<BoxCollider>()->isTrigger = true;
        d->AddComponent<Rigidbody>()->isKinematic = true;
        auto* body = d->AddComponent<SnakeBody>();
        body->is_attached = true;
        body->Player = snake;
        body->m_price = price;
        d->transform().SetParent(&snake->m_BodyParts->transform(), true);
        snake->BodyParts.push_back(d);
        return d;
    }

    // The front donut of the chain (the last entry, it runs ahead) touches `other`.
    static void Touch(GameObject& donut, GameObject& other) {
        donut.GetComponent<SnakeBody>()->OnTriggerEnter(*other.GetComponent<BoxCollider>());
    }
    void HeadTouches(GameObject& other) { snake->OnTriggerEnter(*other.GetComponent<BoxCollider>()); }
    GameObject& Front() { return *snake->BodyParts.back().get(); }

    AdvancedCamFollow* cam = nullptr;
    GameObject* head = nullptr;
    TouchTranslate* drag = nullptr;
    PlayerMovement* movement = nullptr;
    SnakeController* snake = nullptr;
    GameManager* gm = nullptr;
    GameObject* finish = nullptr;
    EndLevelPart* part = nullptr;
    GameObject* goal = nullptr;
};

}  // namespace fl::testing
