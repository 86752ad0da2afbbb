#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/sound_library.h"
#include "game_flow/game_manager.h"
#include "game_flow/haptic_feedback.h"
#include "game_flow/sound_manager.h"
#include "platform/audio_synth.h"
#include "platform/engine.h"
#include "startup/game_constants.h"

using namespace fl;

namespace {

std::vector<std::string> Summary(const SilentAudio& audio) {
    std::vector<std::string> out;
    for (const AudioEvent& e : audio.Events()) out.push_back(e.kind + " " + e.clip + "@" + e.channel);
    return out;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameConstants::RestoreInitialValues();
        GameConstants::Sound = GameConstants::Music = GameConstants::Haptic = true;
        audio = &InstallSilentAudio();
        Haptics::ClearPulses();
        manager = BuildSoundManager(world);
    }
    void TearDown() override {
        GameConstants::RestoreInitialValues();
        Haptics::hapticsEnabled = true;
        AudioBackend::Install(nullptr);
    }
    const ClipRef& Clip(const char* name) { return SoundLibrary::Get(name); }

    World world;
    SilentAudio* audio = nullptr;
    SoundManager* manager = nullptr;
};

TEST_F(SoundManagerTest, WithSoundOffNoEffectStartsButMusicStillPlays) {
    GameConstants::Sound = false;
    manager->PlayMusic(Clip("s_music"));
    manager->Play(Clip("s_stackAdd"));
    world.RunFrame(0.02f);
    manager->Play(Clip("s_knifeCut"));

    EXPECT_EQ(Summary(*audio), (std::vector<std::string>{"start s_music@music"}));
    EXPECT_TRUE(manager->MusicSource->isPlaying());
    EXPECT_FALSE(manager->EffectsSource->isPlaying());
}

TEST_F(SoundManagerTest, TwoEffectsInOneFrameLeaveOnlyTheSecond) {
    manager->Play(Clip("s_stackAdd"));
    manager->Play(Clip("s_pass"));
    world.RunFrame(0.02f);

    EXPECT_EQ(Summary(*audio),
              (std::vector<std::string>{"start s_stackAdd@effects", "stop s_stackAdd@effects", "start s_pass@effects"}));
    EXPECT_EQ(manager->EffectsSource->clip(), Clip("s_pass"));
    EXPECT_TRUE(manager->EffectsSource->isPlaying());
}

TEST_F(SoundManagerTest, MutingDoesNotCutAnEffectAlreadyPlaying) {
    manager->Play(Clip("s_levelComplete"));
    GameConstants::Sound = false;
    world.RunFrame(0.02f);
    EXPECT_TRUE(manager->EffectsSource->isPlaying());
    EXPECT_EQ(audio->Events().size(), 1u);
}

TEST_F(SoundManagerTest, MusicOffStaysSilentAndSwitchingBackOnRestartsFromTheBeginning) {
    GameConstants::Music = false;
    manager->PlayMusic(Clip("s_music"));
    manager->StopMusic();
    world.RunFrame(0.02f);
    EXPECT_FALSE(manager->MusicSource->isPlaying());
    EXPECT_TRUE(audio->Events().empty());

    GameConstants::Music = true;
    manager->PlayMusic(Clip("s_music"));
    for (int i = 0; i < 10; ++i) world.RunFrame(0.1f);
    GameConstants::Music = false;  // the toggle: flag off, then stop
    manager->StopMusic();
    GameConstants::Music = true;
    manager->PlayMusic(Clip("s_music"));

    EXPECT_EQ(Summary(*audio),
              (std::vector<std::string>{"start s_music@music", "stop s_music@music", "start s_music@music"}));
    EXPECT_TRUE(manager->MusicSource->loop());
    // The music is a loop: it is still going long after its length.
    for (int i = 0; i < 100; ++i) world.RunFrame(0.1f);
    EXPECT_TRUE(manager->MusicSource->isPlaying());
}

TEST_F(SoundManagerTest, PauseAndResumeMusicIgnoreTheSwitch) {
    manager->PlayMusic(Clip("s_music"));
    GameConstants::Music = false;
    world.RunFrame(0.1f);
    manager->PauseMusic();
    EXPECT_FALSE(manager->MusicSource->isPlaying());
    manager->ResumeMusic();
    EXPECT_TRUE(manager->MusicSource->isPlaying());
    ASSERT_EQ(Summary(*audio), (std::vector<std::string>{"start s_music@music", "pause s_music@music",
                                                         "resume s_music@music"}));
    EXPECT_NEAR(audio->Events()[1].time, 0.1, 1e-6);
}

TEST_F(SoundManagerTest, OneInstancePerProcessThatSurvivesSceneLoads) {
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    SoundManager* second = BuildSoundManager(world);
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    GameObject* secondObject = &second->gameObject();
    Ref<GameObject> secondRef = secondObject;

    world.RegisterScene(1, [](World&) {});
    world.LoadScene(1);
    world.RunFrame(0.02f);
    world.RunFrame(0.02f);
    EXPECT_FALSE(secondRef) << "the second sound manager removes itself";
    ASSERT_TRUE(SoundManager::Instance);
    EXPECT_EQ(SoundManager::Instance.get(), manager);
    EXPECT_EQ(manager->gameObject().scene(), kDontDestroyScene);

    // Once the first is gone, a new one takes over.
    world.Destroy(&manager->gameObject());
    world.RunFrame(0.02f);
    EXPECT_FALSE(SoundManager::Instance);
    SoundManager* third = BuildSoundManager(world);
    EXPECT_EQ(SoundManager::Instance.get(), third);
}

TEST_F(SoundManagerTest, RandomSoundEffectPicksAClipAndPitchInRangeWhateverTheSwitch) {
    GameConstants::Sound = false;
    Random::InitState(7);
    const std::vector<ClipRef> clips = {Clip("s_stackAdd"), Clip("s_pass"), Clip("s_addcash")};
    std::vector<std::string> picked;
    for (int i = 0; i < 40; ++i) {
        manager->RandomSoundEffect(clips);
        const AudioEvent& e = audio->Events().back();
        EXPECT_EQ(e.kind, "start");
        EXPECT_GE(e.pitch, 0.95f);
        EXPECT_LE(e.pitch, 1.05f);
        picked.push_back(e.clip);
    }
    for (const char* name : {"s_stackAdd", "s_pass", "s_addcash"})
        EXPECT_NE(std::find(picked.begin(), picked.end(), name), picked.end()) << name << " never picked";

    const size_t before = audio->Events().size();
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

    ASSERT_EQ(Haptics::Pulses().size(), 3u);
    EXPECT_FALSE(Haptics::Pulses()[0].felt);
    EXPECT_FALSE(Haptics::Pulses()[1].felt);
    EXPECT_TRUE(Haptics::Pulses()[2].felt);
}

TEST(SoundLibrary, EveryClipOfTheGameManagerIsShortAudibleAndBoundedAndUnknownNamesFail) {
    const std::vector<std::string> expected = {"s_knifeCut", "s_stackAdd", "s_levelComplete", "s_levelFail",
                                               "s_coinAdd",  "s_music",    "s_chewingSound",  "s_crowdSound",
                                               "s_pass",     "s_fry",      "s_thief",         "s_special",
                                               "s_reward",   "s_addcash"};
    EXPECT_EQ(SoundLibrary::Names(), expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const ClipRef& clip = SoundLibrary::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.05);
        EXPECT_LE(clip->length(), name == "s_music" ? 8.0 : 3.0);
        EXPECT_GT(synth::Rms(clip->samples), 0.02f) << "audible";
        EXPECT_LE(synth::Peak(clip->samples), 1.0f) << "no clipping";
        EXPECT_NEAR(clip->samples.back(), 0.0f, 0.02f) << "ends without a click";
    }
    EXPECT_EQ(SoundLibrary::Get("s_music")->length(), 8.0) << "the loop falls on the bar grid";
    // The scene set-up hands each clip to the game manager field of its name.
    GameManager gm;
    SetGameManagerClips(gm);
    const std::pair<const ClipRef*, const char*> fields[] = {
        {&gm.s_knifeCut, "s_knifeCut"}, {&gm.s_stackAdd, "s_stackAdd"}, {&gm.s_levelComplete, "s_levelComplete"},
        {&gm.s_levelFail, "s_levelFail"}, {&gm.s_coinAdd, "s_coinAdd"}, {&gm.s_music, "s_music"},
        {&gm.s_chewingSound, "s_chewingSound"}, {&gm.s_crowdSound, "s_crowdSound"}, {&gm.s_pass, "s_pass"},
        {&gm.s_fry, "s_fry"}, {&gm.s_thief, "s_thief"}, {&gm.s_special, "s_special"},
        {&gm.s_reward, "s_reward"}, {&gm.s_addcash, "s_addcash"},
    };
    for (const auto& [field, name] : fields) {
        ASSERT_TRUE(*field) << name;
        EXPECT_EQ((*field)->name, name);
    }

    EXPECT_FALSE(SoundLibrary::Has("s_coin"));
    EXPECT_THROW(SoundLibrary::Get("s_coin"), std::out_of_range);
}

}  // namespace
