#pragma once
// The finish piece of a level: customer stations across the track, one drop point per station,
// and the end line. Whenever the piece is shown it arms the stations again: each drop point goes
// back into its station as child 1, the stations are tagged "Finish", their customers are put in
// place, and the end line is tagged "EndLine".
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class EndLevelPart : public Behaviour {
public:
    std::vector<Ref<GameObject>> targets;  // one drop point per station
    std::vector<Ref<GameObject>> finish;   // the stations, in the same order
    Ref<GameObject> endline;
    Vec3 targetPos{0, 0, 0};
    Vec3 characterPos{0, 0, 0};
    Vec3 characterRot{0, 0, 0};

    void OnEnable() override;
};

}  // namespace fl
