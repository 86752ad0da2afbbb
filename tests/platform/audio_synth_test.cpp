#include "platform/audio_synth.h"

#include <gtest/gtest.h>

using namespace fl;

TEST(AudioSynth, ClipsAreDeterministicAndEndSilentSoLoopsDoNotClick) {
    using namespace synth;
    const Samples a = Noise(0.2, 0.5f, Envelope::Pluck(10), 0.3f, 42);
    const Samples b = Noise(0.2, 0.5f, Envelope::Pluck(10), 0.3f, 42);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Noise(0.2, 0.5f, Envelope::Pluck(10), 0.3f, 43));

    Samples tone = Tone(Wave::Square, Note(69), 0.25, 0.8f, Envelope::Pad(0.01f, 0.05f));
    ASSERT_EQ(tone.size(), SampleCount(0.25));
    EXPECT_NEAR(Peak(tone), 0.8f, 0.01f);
    EXPECT_NEAR(tone.front(), 0.0f, 1e-3f);
    EXPECT_NEAR(tone.back(), 0.0f, 1e-3f);

    // A chord's amplitude is the whole chord's, and normalizing sets the peak exactly.
    Samples chord = Chord(Wave::Sine, {Note(60), Note(64), Note(67)}, 0.5, 0.9f);
    EXPECT_LE(Peak(chord), 0.9f + 1e-4f);
    Normalize(chord, 0.5f);
    EXPECT_NEAR(Peak(chord), 0.5f, 1e-6f);

    // Mixing past the end grows the buffer instead of writing out of range.
    Samples dst = Silence(0.1);
    MixInto(dst, Tone(Wave::Sine, 440.0f, 0.1, 0.5f), 0.05);
    EXPECT_EQ(dst.size(), SampleCount(0.05) + SampleCount(0.1));
}

