#pragma once
// The pieces at the end of a level: the finish (two customer stations across the track and the
// end line), the sell gate, and the two goals of the closing sequences, the cake and the eating
// face. Level files place them by template name; their children by index are catalogued in
// docs/level-format.md.
#include <vector>

#include "platform/game_object.h"
#include "platform/world.h"

namespace fl {

// On the cake goal: when shown, the head's donuts go to this goal's "TestCube" and its blocks
// stack on this goal's tower. (At an odd level index the head's own "TestCube" lookup follows.)
class CakeGoal : public Behaviour {
public:
    void OnEnable() override;
};

// "Finish", "SellGate", "CakeGoal", "FaceEnd".
std::vector<Prefab> FinishTemplates();

}  // namespace fl
