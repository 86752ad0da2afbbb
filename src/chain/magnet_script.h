#pragma once
// The magnet volume: a trigger box that travels with the head and pulls every loose donut it
// touches into the chain while the magnet runs (the head enables and disables the box).
#include "platform/game_object.h"

namespace fl {

class BoxCollider;
class Collider;
class SnakeController;

class MagnetScript : public Behaviour {
public:
    Ref<GameObject> Snake;         // the head object, set on the scene object
    Ref<SnakeController> Player;   // the head's controller, looked up before the first frame
    Ref<BoxCollider> box;          // the volume's own box

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace fl
