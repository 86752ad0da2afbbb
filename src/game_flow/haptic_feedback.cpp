/*
 * Copies the in-memory haptic flag to the platform's output switch; a later change to the flag
 * needs another call.
 */
#include "game_flow/haptic_feedback.h"

#include "startup/game_constants.h"

namespace fl {

void HapticFeedback::ApplySwitch() { Haptics::hapticsEnabled = GameConstants::Haptic; }

}  // namespace fl
