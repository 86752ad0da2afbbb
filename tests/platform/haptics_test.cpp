/*
 * Plays haptic presets and reads back the list of pulses and the log. hapticsEnabled decides
 * whether a pulse is marked as felt, and play mode whether a felt one is also logged; neither
 * keeps a pulse off the list. These are static settings, so each test counts on starting with an
 * empty list, haptics on and play mode off.
 */
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/haptics.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class HapticsTest : public fl::testing::GameTest {};

TEST_F(HapticsTest, SwitchOffRecordsThePulseAsNotFelt) {
    Run(0.05);
    Haptics::PlayPreset(HapticKind::RigidImpact);
    Haptics::hapticsEnabled = false;
    Run(0.05);
    Haptics::PlayPreset(HapticKind::Failure);

    ASSERT_EQ(Haptics::Pulses().size(), 2u);
    EXPECT_EQ(Haptics::Pulses()[0].kind, "RigidImpact");
    EXPECT_TRUE(Haptics::Pulses()[0].felt);
    EXPECT_NEAR(Haptics::Pulses()[0].time, 0.05, 1e-6);
    EXPECT_EQ(Haptics::Pulses()[1].kind, "Failure");
    EXPECT_FALSE(Haptics::Pulses()[1].felt);
    // Pulses are stamped with game time, so the second run of 0.05 s puts this one at 0.10.
    EXPECT_NEAR(Haptics::Pulses()[1].time, 0.10, 1e-6);
}

TEST_F(HapticsTest, PlayModeLogsOnlyFeltPulses) {
    Haptics::PlayPreset(HapticKind::Success);  // not in play mode: no log
    Haptics::SetPlayMode(true);
    Haptics::PlayPreset(HapticKind::MediumImpact);
    Haptics::hapticsEnabled = false;
    Haptics::PlayPreset(HapticKind::Warning);

    EXPECT_FALSE(Log::Contains("haptic: Success"));
    EXPECT_TRUE(Log::Contains("haptic: MediumImpact"));
    EXPECT_FALSE(Log::Contains("haptic: Warning"));
    EXPECT_EQ(Haptics::Pulses().size(), 3u);
}

TEST_F(HapticsTest, EveryKindIsRecordedUnderItsOwnName) {
    const std::pair<HapticKind, const char*> kinds[] = {
        {HapticKind::Success, "Success"},       {HapticKind::Warning, "Warning"},
        {HapticKind::Failure, "Failure"},       {HapticKind::MediumImpact, "MediumImpact"},
        {HapticKind::RigidImpact, "RigidImpact"}, {HapticKind::Selection, "Selection"},
        {HapticKind::LightImpact, "LightImpact"}, {HapticKind::HeavyImpact, "HeavyImpact"},
        {HapticKind::SoftImpact, "SoftImpact"},
    };
    for (const auto& [kind, name] : kinds) Haptics::PlayPreset(kind);
    // Stops here on a wrong count, because the loop below indexes both lists in step.
    ASSERT_EQ(Haptics::Pulses().size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(Haptics::Pulses()[i].kind, kinds[i].second);
}

}  // namespace
