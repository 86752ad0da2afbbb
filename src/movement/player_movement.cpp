#include "movement/player_movement.h"

#include <algorithm>

#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/time.h"
#include "startup/game_constants.h"

namespace fl {

void PlayerMovement::Awake() {
    InputController = std::make_unique<Movement>();
    transform().SetPosition(startingPos);
}

void PlayerMovement::OnEnable() {
    if (InputController) InputController->Enable();
}

void PlayerMovement::OnDisable() {
    if (InputController) InputController->Disable();
}

void PlayerMovement::Update() {
    const float t = Time::deltaTime();
    GameManager* gm = GameManager::inst.get();
    // Held back key: the panel is asked for again every frame and the head stays stopped.
    if (InputController && InputController->Control.Action()->IsPressed()) {
        if (gm) gm->ShowExitPanel();
        GameConstants::IsPlayerMoving = false;
    }

    Transform& tr = transform();
    Vec3 p = tr.position();
    p.x = std::clamp(p.x, -xLimit, xLimit);
    tr.SetPosition(p);

    // Only slow-downs ramp back, and they stop at 20 rather than overshoot by the last frame's
    // step; boosts above 20 are kept.
    if (playerSpeed < 20.0f) playerSpeed = std::min(20.0f, playerSpeed + 10.0f * t);
    bodySpeed = playerSpeed;

    const Vec3 d = tr.position() - startingPos;
    if (glm::dot(d, d) >= 1e-10f && !GameConstants::LevelStarted && gm && gm->PlayerController)
        gm->PlayerController->StartMovement();
}

void PlayerMovement::FixedUpdate() {
    if (!GameConstants::IsPlayerMoving) return;
    const float dt = Time::deltaTime();
    Transform& tr = transform();
    const Vec3 v = tr.forward() * playerSpeed * dt;
    const Vec3 climb = tr.up() * jumpSpeed * 5.0f * dt;
    if (moveBack) {
        tr.Translate(-v);
    } else if (jump) {
        tr.Translate(tr.position().y < 4.0f ? v + climb : v);
    } else {
        tr.Translate(tr.position().y > 0.0f ? v - climb : v);
    }
}

}  // namespace fl
