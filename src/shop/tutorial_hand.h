#pragma once
// The store tutorial's pointing hand: its animator's "HandOut" flag sends it from the Cash
// button to the close control. Kept in its own file because the animator's key types and the
// saved-settings key types share names and cannot meet in one file.
#include "platform/object.h"

namespace fl {

class Animator;

void SetTutorialHandOut(const Ref<Animator>& hand, bool out);

}  // namespace fl
