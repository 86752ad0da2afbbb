#include "movement/snake_controller.h"

#include <algorithm>

#include "chain/snake_body.h"
#include "game_flow/game_manager.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "platform/log.h"
#include "platform/time.h"
#include "startup/game_constants.h"

namespace fl {

void SnakeController::Start() { UpdateScore(m_cash); }

void SnakeController::StartMovement() {
    GameConstants::IsPlayerMoving = true;
    if (GameManager* gm = GameManager::inst.get()) gm->OnLevelStarted();
    if (GameConstants::magnetRecieved) StartMagnetRoutine();
    if (GameConstants::shieldRecieved) StartShieldRoutine();
}

void SnakeController::FixedUpdate() {
    GameManager* gm = GameManager::inst.get();
    // Whatever the saved setting said, play always sees 0 from the first step on.
    if (gm) gm->gameSetting = 0;
    const Vec3 head = transform().position();
    m_levelProgress = head.z / (maxFloorLength - 60.0f);
    if (gm) gm->UpdateLevelMenu(m_levelProgress);
    if (!GameConstants::IsPlayerMoving) return;

    if (!BodyParts.empty())
        if (GameObject* first = BodyParts[0].get()) {
            Transform& t = first->transform();
            t.SetPosition(Vec3(head.x, t.position().y, head.z));
        }
    std::erase_if(BodyParts, [](const Ref<GameObject>& r) { return !r; });
    if (gm && gm->moveCamera == 1)
        if (AdvancedCamFollow* cam = AdvancedCamFollow::Instance.get()) cam->generalOffset.x = 3.0f * head.x;
    if (BodyParts.empty()) return;
    FollowChain(Time::deltaTime());
}

void SnakeController::FollowChain(float dt) {
    GameManager* gm = GameManager::inst.get();
    const fl::PlayerMovement* pm = gm ? gm->PlayerMovement.get() : nullptr;
    const float s = pm ? pm->bodySpeed : 20.0f;
    for (size_t i = 1; i < BodyParts.size(); ++i) {
        GameObject* cur = BodyParts[i].get();
        GameObject* prev = BodyParts[i - 1].get();
        if (!cur || !prev) continue;
        SnakeBody* body = cur->GetComponent<SnakeBody>();
        assert(body && "every chain entry carries a SnakeBody");
        if (!body || !body->canStack) continue;
        const Vec3 P = prev->transform().position();
        Transform& ct = cur->transform();
        const Vec3 C = ct.position();
        ct.SetPosition(C + Vec3(P.x - C.x, 0.0f, P.z + donutGap - C.z) * s * dt);
        internalSnakeBody = body;
        ToppingFollow(*body, s, dt);
    }
    if (GameObject* first = BodyParts[0].get())
        if (SnakeBody* body = first->GetComponent<SnakeBody>()) {
            internalSnakeBody = body;
            ToppingFollow(*body, s, dt);
        }
}

void SnakeController::ToppingFollow(SnakeBody& body, float s, float dt) {
    distance = 0.5f;
    const Vec3 D = body.transform().position();
    for (const Ref<GameObject>& piece : body._bodyParts) {
        if (GameObject* q = piece.get()) {
            Transform& qt = q->transform();
            const Vec3 Q = qt.position();
            Vec3 moved = Q + Vec3(D.x - Q.x, D.y + distance - Q.y, 0.0f) * 2.0f * s * dt;
            moved.z = D.z;
            qt.SetPosition(moved);
        }
        distance += 0.35f;
    }
}

Routine SnakeController::MoveCharacter(Ref<GameObject> character, Ref<GameObject> part, Ref<GameObject> target) {
    co_await WaitForSeconds(1.0f);
    if (part && target) part->transform().SetParent(&target->transform());
    // The turn, the walk and the "Walk" trigger need the tween and animator layers.
    (void)character;
}

}  // namespace fl
