/*
 * Checks playback through the silent backend, which plays no sound but records each start, stop,
 * pause and resume with its game time. Tests set a clip on a channel, play it, advance the game
 * clock and compare the recorded events and the playing state with what the clip's length
 * predicts. A clip that runs out by itself leaves no event, so its end shows only in isPlaying().
 * The last two tests cover clips whose samples are made on demand, and the component that gives a
 * game object its own channel.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_source.h"
#include "platform/audio_synth.h"
#include "platform/engine.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// A clip of `seconds` at the synthesizer's rate.
ClipRef ClipOf(const char* name, double seconds, int frequency = kAudioSampleRate) {
    // The number of samples is seconds times frequency, with a fraction cut off: 0.5 s at 22050 Hz
    // gives 11025. The constant level is enough, since these tests look at timing and not at
    // sound.
    return MakeClip(name, std::vector<float>(static_cast<size_t>(seconds * frequency), 0.1f), frequency);
}

// "kind clip@channel" for each recorded event, so a sequence reads at a glance.
std::vector<std::string> Summary(const SilentAudio& audio) {
    // Leaves out the event times, so tests that care about them read Events() directly.
    std::vector<std::string> out;
    for (const AudioEvent& e : audio.Events()) out.push_back(e.kind + " " + e.clip + "@" + e.channel);
    return out;
}

class AudioTest : public fl::testing::GameTest {
protected:
    // Installed before a test body creates its channels. The fixture keeps a plain pointer and
    // does not own the backend.
    void SetUp() override { audio = &InstallSilentAudio(); }
    SilentAudio* audio = nullptr;
};

TEST_F(AudioTest, SecondPlayOnEffectsChannelCutsTheFirst) {
    AudioChannel effects("effects");
    effects.SetClip(ClipOf("pop", 1.0));
    effects.Play();
    Run(0.2);
    effects.SetClip(ClipOf("ding", 1.0));
    effects.Play();

    // The stop names the clip that was sounding, although the channel already held the new one
    // when Play() was called.
    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start pop@effects", "stop pop@effects", "start ding@effects"}));
    EXPECT_NEAR(audio->Events()[1].time, 0.2, 1e-6);
    EXPECT_TRUE(effects.isPlaying());

    // Replaying the same clip restarts it: the cut is recorded too.
    effects.Play();
    // The replay adds two events to the three above: the stop at index 3 and the start at the end.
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
    // 0.4 s before the pause and 0.5 s now make 0.9 s. The next 0.2 s bring it to 1.1 s, past the
    // clip's end.
    Run(0.5);
    EXPECT_TRUE(music.isPlaying()) << "0.9 s of a 1 s clip have played";
    Run(0.2);
    EXPECT_FALSE(music.isPlaying()) << "the one-shot has run out";

    ASSERT_EQ(Summary(*audio), (std::vector<std::string>{"start tune@music", "pause tune@music", "resume tune@music"}));
    EXPECT_NEAR(audio->Events()[0].time, 0.0, 1e-6);
    EXPECT_NEAR(audio->Events()[1].time, 0.4, 1e-6);
    // The resume carries game time, pause included: 0.4 + 2.0 = 2.4.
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
        SCOPED_TRACE(::testing::Message() << c.frequency << " Hz, pitch " << c.pitch << (c.loop ? ", loop" : ""));
        AudioChannel ch("effects");
        ch.SetClip(MakeClip("c", std::vector<float>(22050, 0.1f), c.frequency));
        ch.SetPitch(c.pitch);
        ch.SetLoop(c.loop);
        const double start = Time::timeAsDouble();
        ch.Play();
        // Runs up to a moment counted from the start rather than for a fixed time, so rounding to
        // whole frames in this run does not add to the next one.
        Run(start + c.stillPlayingAt - Time::timeAsDouble());
        EXPECT_TRUE(ch.isPlaying());
        // The loop skips this part. Its 5 s check already lies ten lengths past the end of its 0.5
        // s clip.
        if (c.silentAt > 0) {
            Run(start + c.silentAt - Time::timeAsDouble());
            EXPECT_FALSE(ch.isPlaying());
        }
    }
}

TEST_F(AudioTest, ALazyClipPlaysSilentlyByItsLengthAndIsMadeOnceWhenItsSamplesAreAskedFor) {
    // Atomic because the clip may be made on either of the two threads below.
    std::atomic<int> made{0};
    ClipRef clip = MakeLazyClip("lazy", 22050, [&made] {
        ++made;
        return std::vector<float>(22050, 0.1f);
    });
    AudioChannel ch("effects");
    ch.SetClip(clip);
    ch.Play();
    Run(0.45);
    EXPECT_TRUE(ch.isPlaying());
    Run(0.1);
    EXPECT_FALSE(ch.isPlaying()) << "timed by the declared length";
    EXPECT_EQ(made, 0) << "the silent backend never needs the samples";
    EXPECT_FALSE(clip->made());

    // Two threads asking at once (a first play and the worker preparing clips) make it once.
    std::thread other([&clip] { clip->samples(); });
    const std::vector<float>& samples = clip->samples();
    // Joined before the counter is read, so a second making by the other thread could not be
    // missed.
    other.join();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(clip->made());
    EXPECT_EQ(samples.size(), 22050u);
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
    // The copy shares the clip and the channel's name but not the channel itself, so stopping one
    // source cannot silence the other.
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
    // Both channels have the same name, so the list alone can't tell whose stop this is. The two
    // isPlaying() checks above settle that.
    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start tune@music", "start tune@music", "stop tune@music"}));
}

}  // namespace
