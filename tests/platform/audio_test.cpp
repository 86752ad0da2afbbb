#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_synth.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_audio.h"

using namespace fl;

namespace {

// A clip of `seconds` at the synthesizer's rate.
ClipRef ClipOf(const char* name, double seconds, int frequency = kAudioSampleRate) {
    return MakeClip(name, std::vector<float>(static_cast<size_t>(seconds * frequency), 0.1f), frequency);
}

// "kind clip@channel" for each recorded event, so a sequence reads at a glance.
std::vector<std::string> Summary(const SilentAudio& audio) {
    std::vector<std::string> out;
    for (const AudioEvent& e : audio.Events()) out.push_back(e.kind + " " + e.clip + "@" + e.channel);
    return out;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { audio = &InstallSilentAudio(); }
    void TearDown() override { AudioBackend::Install(nullptr); }
    // Advances game time by `seconds` in frames of 0.05 s.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i) world.RunFrame(0.05f);
    }
    World world;
    SilentAudio* audio = nullptr;
};

TEST_F(AudioTest, SecondPlayOnEffectsChannelCutsTheFirst) {
    AudioChannel effects("effects");
    effects.SetClip(ClipOf("pop", 1.0));
    effects.Play();
    Run(0.2);
    effects.SetClip(ClipOf("ding", 1.0));
    effects.Play();

    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start pop@effects", "stop pop@effects", "start ding@effects"}));
    EXPECT_NEAR(audio->Events()[1].time, 0.2, 1e-6);
    EXPECT_TRUE(effects.isPlaying());

    // Replaying the same clip restarts it: the cut is recorded too.
    effects.Play();
    EXPECT_EQ(Summary(*audio).back(), "start ding@effects");
    EXPECT_EQ(Summary(*audio)[3], "stop ding@effects");
}

TEST_F(AudioTest, PauseAndResumeAreRecordedWithGameTimeAndKeepThePosition) {
    AudioChannel music("music");
    music.SetClip(ClipOf("tune", 1.0));
    music.Play();
    Run(0.4);
    music.Pause();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(music.isPaused());
    Run(2.0);  // paused time does not use up the clip
    music.UnPause();
    EXPECT_TRUE(music.isPlaying());
    Run(0.5);
    EXPECT_TRUE(music.isPlaying()) << "0.9 s of a 1 s clip have played";
    Run(0.2);
    EXPECT_FALSE(music.isPlaying()) << "the one-shot has run out";

    ASSERT_EQ(Summary(*audio), (std::vector<std::string>{"start tune@music", "pause tune@music", "resume tune@music"}));
    EXPECT_NEAR(audio->Events()[0].time, 0.0, 1e-6);
    EXPECT_NEAR(audio->Events()[1].time, 0.4, 1e-6);
    EXPECT_NEAR(audio->Events()[2].time, 2.4, 1e-6);

    // Stopping a voice that already ran out is not a cut, so nothing is recorded.
    music.Stop();
    EXPECT_EQ(audio->Events().size(), 3u);
}

TEST_F(AudioTest, PauseWhenSilentAndUnPauseWhenNotPausedRecordNothing) {
    AudioChannel ch("effects");
    ch.Pause();    // no clip
    ch.SetClip(ClipOf("pop", 0.1));
    ch.UnPause();  // never paused
    ch.Play();
    Run(0.5);
    ch.Pause();    // ran out
    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start pop@effects"}));
}

TEST_F(AudioTest, LengthFollowsClipRateAndPitchAndLoopsNeverRunOut) {
    struct Case {
        int frequency;
        float pitch;
        bool loop;
        double stillPlayingAt, silentAt;  // seconds after Play; silentAt < 0: never silent
    };
    // A 22050-sample clip: 0.5 s at 44.1 kHz, 1 s at 22.05 kHz; pitch 2 halves it.
    const Case cases[] = {
        {44100, 1.0f, false, 0.45, 0.55},
        {22050, 1.0f, false, 0.95, 1.05},
        {22050, 2.0f, false, 0.45, 0.55},
        {44100, 1.0f, true, 5.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, pitch " << c.pitch << (c.loop ? ", loop" : ""));
        AudioChannel ch("effects");
        ch.SetClip(MakeClip("c", std::vector<float>(22050, 0.1f), c.frequency));
        ch.SetPitch(c.pitch);
        ch.SetLoop(c.loop);
        const double start = Time::timeAsDouble();
        ch.Play();
        Run(start + c.stillPlayingAt - Time::timeAsDouble());
        EXPECT_TRUE(ch.isPlaying());
        if (c.silentAt > 0) {
            Run(start + c.silentAt - Time::timeAsDouble());
            EXPECT_FALSE(ch.isPlaying());
        }
    }
}

TEST_F(AudioTest, AudioSourceStopsWhenItsObjectIsHiddenAndCopiesGetTheirOwnChannel) {
    GameObject* go = world.CreateGameObject("SoundManager");
    AudioSource* src = go->AddComponent<AudioSource>("music");
    src->SetClip(ClipOf("tune", 10.0));
    src->SetLoop(true);
    src->SetVolume(0.4f);

    GameObject* copy = world.Instantiate(*go);
    AudioSource* copySrc = copy->GetComponent<AudioSource>();
    ASSERT_NE(copySrc, nullptr);
    EXPECT_NE(copySrc->channel().id(), src->channel().id());
    EXPECT_EQ(copySrc->channel().name(), "music");
    EXPECT_EQ(copySrc->clip(), src->clip());
    EXPECT_TRUE(copySrc->loop());
    EXPECT_FLOAT_EQ(copySrc->volume(), 0.4f);
    EXPECT_FALSE(copySrc->isPlaying()) << "a copy is silent until played";

    src->Play();
    copySrc->Play();
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(copySrc->isPlaying());
    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start tune@music", "start tune@music", "stop tune@music"}));
}

// The play-mode backend on SDL's dummy driver: a real mixer with no sound card behind it.
TEST(SdlAudio, PlaysCutsPausesAndStopsThroughTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log::SetEcho(false);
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

        AudioChannel empty("effects");
        empty.SetClip(MakeClip("nothing", {}));
        empty.Play();  // an empty clip plays nothing and must not crash the mixer
        EXPECT_FALSE(empty.isPlaying());
    }
    AudioBackend::Install(nullptr);  // closes the device
    EXPECT_STREQ(AudioBackend::Current().Name(), "silent");
}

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

}  // namespace
