#include "movement/trampoline.h"

#include "chain/snake_body.h"
#include "platform/physics.h"

namespace fl {

void Trampoline::OnTriggerEnter(Collider& other) {
    SnakeBody* body = other.gameObject().GetComponent<SnakeBody>();
    if (!body || body->jumpp) return;  // not a donut, or one already in the air
    body->JumpTrigger();
    if (once) {
        transform().localScale.y -= 0.3f;
        once = false;
    }
}

}  // namespace fl
