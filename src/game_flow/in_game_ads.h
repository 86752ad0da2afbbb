#pragma once
// An ad object placed in a level (a billboard beside the track). Remote configuration decides
// whether levels show them ("InGameAd"); a fixed one is shown whatever it says.
#include "platform/game_object.h"

namespace fl {

class InGameAds : public Behaviour {
public:
    bool isFixed = false;
    void OnEnable() override;
};

}  // namespace fl
