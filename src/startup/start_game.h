#pragma once
// A relay on the restart path: loads the gameplay scene straight away.
#include "platform/game_object.h"

namespace fl {

class StartGame : public Behaviour {
public:
    void Start() override;
};

}  // namespace fl
