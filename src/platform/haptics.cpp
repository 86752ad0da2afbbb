/*
 * Records each haptic request in a process-wide list and logs the felt ones in play mode.
 * PlayPreset appends a pulse stamped with game time, then lets the window trim the list that the
 * other methods read and reset. The state is plain globals without a lock, so callers keep to one
 * thread.
 */
#include "platform/haptics.h"

#include "platform/log.h"
#include "platform/record_window.h"
#include "platform/time.h"

namespace fl {

namespace {
bool g_playMode = false;
std::vector<HapticPulse> g_pulses;
RecordWindow g_pulseWindow{Haptics::kPulseWindow};
}  // namespace

const char* HapticKindName(HapticKind kind) {
    switch (kind) {
    case HapticKind::Success: return "Success";
    case HapticKind::Warning: return "Warning";
    case HapticKind::Failure: return "Failure";
    case HapticKind::MediumImpact: return "MediumImpact";
    case HapticKind::RigidImpact: return "RigidImpact";
    case HapticKind::Selection: return "Selection";
    case HapticKind::LightImpact: return "LightImpact";
    case HapticKind::HeavyImpact: return "HeavyImpact";
    case HapticKind::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

void Haptics::PlayPreset(HapticKind kind) {
    // Read once, so the record and the log line agree.
    const bool felt = hapticsEnabled;
    g_pulses.push_back({HapticKindName(kind), Time::timeAsDouble(), felt});
    g_pulseWindow.Trim(g_pulses);
    if (felt && g_playMode) Log::Infof("haptic: {}", HapticKindName(kind));
}

void Haptics::SetPlayMode(bool on) { g_playMode = on; }
const std::vector<HapticPulse>& Haptics::Pulses() { return g_pulses; }
uint64_t Haptics::PulsesDropped() { return g_pulseWindow.dropped; }
// Only the limit changes here; the list is next trimmed by PlayPreset.
void Haptics::SetPulseWindow(size_t pulses) { g_pulseWindow.limit = pulses; }
void Haptics::ClearPulses() {
    g_pulses.clear();
    g_pulseWindow.dropped = 0;
}

}  // namespace fl
