/*
 * Sets the animator's "HandOut" flag, or does nothing without an animator.
 */
#include "shop/tutorial_hand.h"

#include "platform/animator.h"

namespace fl {

void SetTutorialHandOut(const Ref<Animator>& hand, bool out) {
    if (Animator* a = hand.get()) a->SetBool("HandOut", out);
}

}  // namespace fl
