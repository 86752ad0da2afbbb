/*
 * Drives SoundManager and HapticFeedback without real output and checks what they asked for. The
 * fixture puts a silent audio in place, builds the manager in the test world, and the tests then
 * flip the GameConstants switches, call the manager and let frames pass. Results are read from two
 * sides: the ordered event log of the silent audio, and the state of the manager's music and
 * effects sources. The haptic test needs no manager and reads the list of recorded pulses instead.
 */
#include "game_flow/sound_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/sound_library.h"
#include "game_flow/haptic_feedback.h"
#include "platform/engine.h"
#include "startup/game_constants.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// Flattens an event to "kind clip@channel", such as "start s_music@music". Time and pitch are
// dropped, so a comparison checks order, clip and channel; tests that care about the other two
// read the event itself.
std::vector<std::string> Summary(const SilentAudio& audio) {
    std::vector<std::string> out;
    for (const AudioEvent& e : audio.Events()) out.push_back(e.kind + " " + e.clip + "@" + e.channel);
    return out;
}

class SoundManagerTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        // Tests below switch these flags off, so all three are turned on again before a test
        // begins.
        GameConstants::Sound = GameConstants::Music = GameConstants::Haptic = true;
        audio = &InstallSilentAudio();
        manager = BuildSoundManager(world);
    }
    const ClipRef& Clip(const char* name) { return SoundLibrary::Get(name); }

    SilentAudio* audio = nullptr;
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, WithSoundOffNoEffectStartsButMusicStillPlays) {
    GameConstants::Sound = false;
    manager->PlayMusic(Clip("s_music"));
    manager->Play(Clip("s_stackAdd"));
    Frames(1);
    // Tried again one frame later, so the switch is shown to hold beyond the frame in which the
    // music started.
    manager->Play(Clip("s_knifeCut"));

    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start s_music@music"}));
    EXPECT_TRUE(manager->MusicSource->isPlaying());
    EXPECT_FALSE(manager->EffectsSource->isPlaying());
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameLeaveOnlyTheSecond) {
    manager->Play(Clip("s_stackAdd"));
    manager->Play(Clip("s_pass"));
    Frames(1);

    // The effects source holds one clip at a time: the second Play stops the first clip before it
    // starts its own, even within the same frame.
    EXPECT_EQ(Summary(*audio),
              (std::vector<std::string>{"start s_stackAdd@effects", "stop s_stackAdd@effects", "start s_pass@effects"}));
    EXPECT_EQ(manager->EffectsSource->clip(), Clip("s_pass"));
    EXPECT_TRUE(manager->EffectsSource->isPlaying());
}

TEST_F(SoundManagerTest, MutingDoesNotCutAnEffectAlreadyPlaying) {
    manager->Play(Clip("s_levelComplete"));
    // The switch is flipped after Play has passed it, so the clip runs on. The single event is its
    // start; a stop would make the count 2.
    GameConstants::Sound = false;
    Frames(1);
    EXPECT_TRUE(manager->EffectsSource->isPlaying());
    EXPECT_EQ(audio->Events().size(), 1u);
}

TEST_F(SoundManagerTest, MusicOffStaysSilentAndSwitchingBackOnRestartsFromTheBeginning) {
    GameConstants::Music = false;
    manager->PlayMusic(Clip("s_music"));
    // Stopping music that never started must log nothing, or the empty-log check below fails.
    manager->StopMusic();
    Frames(1);
    EXPECT_FALSE(manager->MusicSource->isPlaying());
    EXPECT_TRUE(audio->Events().empty());

    GameConstants::Music = true;
    manager->PlayMusic(Clip("s_music"));
    Run(1.0);
    GameConstants::Music = false;  // the toggle: flag off, then stop
    manager->StopMusic();
    GameConstants::Music = true;
    manager->PlayMusic(Clip("s_music"));

    // The third event is "start" and not "resume", which is how the log shows that the music began
    // again from the beginning.
    EXPECT_EQ(Summary(*audio),
              (std::vector<std::string>{"start s_music@music", "stop s_music@music", "start s_music@music"}));
    EXPECT_TRUE(manager->MusicSource->loop());
    // The music is a loop: it is still going long after its length.
    Run(10.0);
    EXPECT_TRUE(manager->MusicSource->isPlaying());
}

TEST_F(SoundManagerTest, PauseAndResumeMusicIgnoreTheSwitch) {
    manager->PlayMusic(Clip("s_music"));
    // Only PlayMusic is held back by this flag. Pausing and resuming music that is already going
    // work with the flag off.
    GameConstants::Music = false;
    Run(0.1);
    manager->PauseMusic();
    EXPECT_FALSE(manager->MusicSource->isPlaying());
    manager->ResumeMusic();
    EXPECT_TRUE(manager->MusicSource->isPlaying());
    ASSERT_EQ(Summary(*audio), (std::vector<std::string>{"start s_music@music", "pause s_music@music",
                                                         "resume s_music@music"}));
    // Event 1 is the pause. The music started at time 0 and 0.1 seconds were run before the pause,
    // hence 0.1.
    EXPECT_NEAR(audio->Events()[1].time, 0.1, 1e-6);
}

TEST_F(SoundManagerTest, OneInstancePerProcessThatSurvivesSceneLoads) {
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    SoundManager* second = BuildSoundManager(world);
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    GameObject* secondObject = &second->gameObject();
    // A Ref turns false once its object is destroyed, so it can be tested after the load, when a
    // raw pointer could dangle.
    Ref<GameObject> secondRef = secondObject;

    // The scene is empty, so whatever is found after the load has survived it and was not built
    // anew.
    world.RegisterScene(1, [](World&) {});
    world.LoadScene(1);
    Frames(2);
    EXPECT_FALSE(secondRef) << "the second sound manager removes itself";
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    EXPECT_EQ(manager->gameObject().scene(), kDontDestroyScene);

    // Once the first is gone, a new one takes over.
    world.Destroy(&manager->gameObject());
    Frames(1);
    EXPECT_FALSE(SoundManager::Instance);
    SoundManager* third = BuildSoundManager(world);
    EXPECT_EQ(SoundManager::Instance.get(), third);
}

TEST_F(SoundManagerTest, RandomSoundEffectPicksAClipAndPitchInRangeWhateverTheSwitch) {
    GameConstants::Sound = false;
    const std::vector<ClipRef> clips = {Clip("s_stackAdd"), Clip("s_pass"), Clip("s_addcash")};
    std::vector<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        manager->RandomSoundEffect(clips);
        // The reference points into the event log, which the next call extends, so the clip name
        // is copied out before the loop goes on.
        const AudioEvent& e = audio->Events().back();
        EXPECT_EQ(e.kind, "start");
        EXPECT_GE(e.pitch, 0.95f);
        EXPECT_LE(e.pitch, 1.05f);
        picked.push_back(e.clip);
    }
    // With an even choice among three clips, the chance that 40 draws miss a given one is
    // (2/3)^40, about 1 in 11 million.
    for (const char* name : {"s_stackAdd", "s_pass", "s_addcash"})
        EXPECT_NE(std::find(picked.begin(), picked.end(), name), picked.end()) << name << " never picked";

    const size_t before = audio->Events().size();
    // An empty list has nothing to pick from and must leave the log as it was.
    manager->RandomSoundEffect({});
    EXPECT_EQ(audio->Events().size(), before);
}

TEST_F(SoundManagerTest, HapticSwitchFollowsTheFlagAndPulsesAreAlwaysRequested) {
    GameConstants::Haptic = false;
    HapticFeedback::ApplySwitch();
    HapticFeedback::Pulse(HapticKind::Failure);
    GameConstants::Haptic = true;
    HapticFeedback::Pulse(HapticKind::Success);  // the flag alone does not switch the output
    HapticFeedback::ApplySwitch();
    HapticFeedback::Pulse(HapticKind::MediumImpact);

    // Unfelt pulses are recorded too. Pulse 0 comes after the switch was applied as off, pulse 1
    // after the flag changed but before ApplySwitch, and pulse 2 after ApplySwitch, so only the
    // last is felt.
    ASSERT_EQ(Haptics::Pulses().size(), 3u);
    EXPECT_FALSE(Haptics::Pulses()[0].felt);
    EXPECT_FALSE(Haptics::Pulses()[1].felt);
    EXPECT_TRUE(Haptics::Pulses()[2].felt);
}

}  // namespace
