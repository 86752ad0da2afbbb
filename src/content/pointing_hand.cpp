/*
 * Gives the hand three position clips around two points, and the rules that pick between them from
 * one bool.
 */
#include "content/pointing_hand.h"

#include "platform/animator.h"

namespace fl {

Ref<Animator> AddPointingHandAnimation(GameObject& hand, Vec3 atCash, Vec3 atClose) {
    auto* animator = hand.AddComponent<Animator>();
    const Vec3 bob(15, 25, 0);
    animator->AddClip(AnimationClip("HandIn", true).Position("", {{0, atCash}, {0.4f, atCash + bob}, {0.8f, atCash}}, Ease::InOutSine));
    // Plays once and ends on atClose, the first key of HandAtClose, so the hand doesn't jump when
    // that clip follows.
    animator->AddClip(AnimationClip("HandOut", false).Position("", {{0, atCash}, {0.6f, atClose}}, Ease::OutQuad));
    animator->AddClip(
        AnimationClip("HandAtClose", true).Position("", {{0, atClose}, {0.4f, atClose + bob}, {0.8f, atClose}}, Ease::InOutSine));
    animator->SetController(
        ClipRules().OnBool("HandOut", true, "HandOut").OnBool("HandOut", false, "HandIn").After("HandOut", "HandAtClose"));
    return animator;
}

}  // namespace fl
