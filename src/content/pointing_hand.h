#pragma once
// The store tutorial's pointing hand: it bobs over the Cash control, and once the animator's
// "HandOut" flag is set it moves to the close control and bobs there. In a file of its own
// because the animator's key types and the saved-settings key types share names.
#include "platform/math.h"
#include "platform/object.h"

namespace fl {

class Animator;
class GameObject;

Ref<Animator> AddPointingHandAnimation(GameObject& hand, Vec3 atCash, Vec3 atClose);

}  // namespace fl
