#include "chain/side_mover.h"

#include <algorithm>

#include "platform/animator.h"

namespace fl {

void SideMover::Awake() {
    Animator* a = GetComponent<Animator>();
    if (!a || a->HasClip("Move")) return;
    const float r = std::max(0.0f, range);
    // A hazard with no range or speed stands still at its place.
    const float period = (r > 0.0f && speed > 0.0f) ? 4.0f * r / speed : 1.0f;
    AnimationClip clip("Move", true);
    clip.Position(path, {{0.0f, Vec3(-r, height, 0)}, {period / 2, Vec3(r, height, 0)}, {period, Vec3(-r, height, 0)}},
                  Ease::InOutSine);
    a->AddClip(std::move(clip));
    a->Play("Move");
}

}  // namespace fl
