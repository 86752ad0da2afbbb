#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// A clip of `seconds` at the synthesizer's rate.
ClipRef ClipOf(const char* name, double seconds, int frequency = kAudioSampleRate) {
    return MakeClip(name, std::vector<float>(static_cast<size_t>(seconds * frequency), 0.1f), frequency);
}

}  // namespace

// The play-mode backend on SDL's dummy driver: a real mixer with no sound card behind it.
TEST(SdlAudio, PlaysCutsPausesAndStopsThroughTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    fl::testing::QuietLog quiet;
    AudioBackend::Install(OpenSdlAudio());
    ASSERT_STREQ(AudioBackend::Current().Name(), "sdl") << "the dummy driver should always open";
    {
        AudioChannel effects("effects"), music("music");
        effects.SetClip(ClipOf("pop", 2.0, 22050));
        effects.SetPitch(1.5f);
        effects.Play();
        music.SetClip(ClipOf("tune", 2.0));
        music.SetLoop(true);
        music.Play();
        EXPECT_TRUE(effects.isPlaying());
        EXPECT_TRUE(music.isPlaying());

        music.Pause();
        EXPECT_FALSE(music.isPlaying());
        EXPECT_TRUE(effects.isPlaying()) << "each channel has its own mixer channel";
        music.UnPause();
        EXPECT_TRUE(music.isPlaying());
        music.Pause();
        music.Play();  // playing again from paused starts afresh, not paused
        EXPECT_TRUE(music.isPlaying());

        effects.SetClip(ClipOf("ding", 2.0));  // a new clip cuts the old one
        EXPECT_FALSE(effects.isPlaying());
        effects.Play();
        EXPECT_TRUE(effects.isPlaying());
        effects.Stop();
        music.Stop();
        EXPECT_FALSE(effects.isPlaying());
        EXPECT_FALSE(music.isPlaying());

        // A clip made on first need is made by the first play that sounds it.
        ClipRef lazy = MakeLazyClip("lazy", 4410, [] { return std::vector<float>(4410, 0.1f); });
        effects.SetClip(lazy);
        effects.Play();
        EXPECT_TRUE(lazy->made());
        EXPECT_TRUE(effects.isPlaying());
        effects.Stop();

        AudioChannel empty("effects");
        empty.SetClip(MakeClip("nothing", {}));
        empty.Play();  // an empty clip plays nothing and must not crash the mixer
        EXPECT_FALSE(empty.isPlaying());
    }
    AudioBackend::Install(nullptr);  // closes the device
    EXPECT_STREQ(AudioBackend::Current().Name(), "silent");
}

