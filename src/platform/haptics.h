#pragma once
// Haptic pulses. The game asks for a pulse wherever something happens; one switch decides
// whether any of them is felt. Desktop play has no motor, so a felt pulse shows up as a log
// line there, and every request is kept for tests and the sim dump.
//
//   Haptics::PlayPreset(HapticKind::MediumImpact);
//   Haptics::hapticsEnabled = false;   // the settings toggle
#include <string>
#include <vector>

namespace fl {

enum class HapticKind {
    Success,
    Warning,
    Failure,
    MediumImpact,
    RigidImpact,
    Selection,
    LightImpact,
    HeavyImpact,
    SoftImpact,
};

// "MediumImpact" and so on: the enumerator's own name.
const char* HapticKindName(HapticKind kind);

struct HapticPulse {
    std::string kind;
    double time;  // game time of the request
    bool felt;    // false when the switch was off
};

class Haptics {
public:
    // The single pulse operation. Always recorded; felt only while `hapticsEnabled`.
    static void PlayPreset(HapticKind kind);

    // The switch for all haptic output.
    static inline bool hapticsEnabled = true;

    // Set by the app in play mode: felt pulses then write "haptic: <Kind>" to the log.
    static void SetPlayMode(bool on);

    // A rolling window of the last pulses (record_window.h), as the log keeps its lines.
    static constexpr size_t kPulseWindow = 10000;
    static const std::vector<HapticPulse>& Pulses();
    static uint64_t PulsesDropped();
    static void SetPulseWindow(size_t pulses);
    static void ClearPulses();
};

}  // namespace fl
