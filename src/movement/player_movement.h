#pragma once
// Moves the head: forward while the run is on, the speed ramp back to 20, the rise over knife
// gates and the sink after, the push back after a hit, the sideways clamp, the first-drag start
// and the back key. Sideways steering itself is the drag-translate component on the same object.
#include <memory>

#include "movement/movement_input.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class PlayerMovement : public Behaviour {
public:
    Vec3 startingPos{0, 0, 0};
    float xLimit = 5.0f;
    float playerSpeed = 20.0f;
    float bodySpeed = 20.0f;
    bool jump = false;
    bool moveBack = false;
    float jumpSpeed = 5.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    // After the drag-translate component, so its sideways move is clamped in the same frame.
    int ExecutionOrder() const override { return 10; }

    Movement* inputController() const { return InputController.get(); }

private:
    std::unique_ptr<Movement> InputController;
};

}  // namespace fl
