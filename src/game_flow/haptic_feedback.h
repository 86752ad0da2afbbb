#pragma once
// The game's side of the haptics. Callers always ask for their pulse; the one output switch,
// taken from GameConstants::Haptic, decides whether it is felt:
//
//   HapticFeedback::Pulse(HapticKind::MediumImpact);   // a donut joins the chain
//   HapticFeedback::ApplySwitch();                     // game manager created, haptic toggle used
//
// The game uses Success, Warning, Failure, MediumImpact and RigidImpact.
#include "platform/haptics.h"

namespace fl {

class HapticFeedback {
public:
    static void Pulse(HapticKind kind) { Haptics::PlayPreset(kind); }
    // Sets the output switch to GameConstants::Haptic.
    static void ApplySwitch();
};

}  // namespace fl
