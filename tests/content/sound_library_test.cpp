/*
 * Checks the game's synthesized sounds one by one and then the step that hands them to the game
 * manager. Each clip is first asked for its name and length, which must not trigger synthesis, and
 * only then for its samples, which are measured for loudness, peak and a quiet ending. The order
 * within the loop matters for that reason.
 */
#include "content/sound_library.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game_flow/game_manager.h"
#include "platform/audio_synth.h"

using namespace fl;

namespace {

TEST(SoundLibrary, EveryClipOfTheGameManagerIsShortAudibleAndBoundedAndUnknownNamesFail) {
    const std::vector<std::string> expected = {"s_knifeCut", "s_stackAdd", "s_levelComplete", "s_levelFail",
                                               "s_coinAdd",  "s_music",    "s_chewingSound",  "s_crowdSound",
                                               "s_pass",     "s_fry",      "s_thief",         "s_special",
                                               "s_reward",   "s_addcash"};
    // Vectors compare element by element, so the order of the names counts as well as the set.
    EXPECT_EQ(SoundLibrary::Names(), expected);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const ClipRef& clip = SoundLibrary::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.05);
        EXPECT_LE(clip->length(), name == "s_music" ? 8.0 : 3.0);
        // Has to come before samples() is called below, since that call needs the real audio.
        EXPECT_FALSE(clip->made()) << "naming and timing a clip synthesizes nothing";
        const std::vector<float>& samples = clip->samples();
        EXPECT_EQ(samples.size(), clip->samplesCount()) << "the written-down length is the synthesized one";
        EXPECT_GT(synth::Rms(samples), 0.02f) << "audible";
        EXPECT_LE(synth::Peak(samples), 1.0f) << "no clipping";
        EXPECT_NEAR(samples.back(), 0.0f, 0.02f) << "ends without a click";
    }
    EXPECT_EQ(SoundLibrary::Get("s_music")->length(), 8.0) << "the loop falls on the bar grid";
    // The scene set-up hands each clip to the game manager field of its name.
    GameManager gm;
    SetGameManagerClips(gm);
    // Each field is paired with its own name, so two clips assigned the wrong way round would be
    // caught, not just an empty field.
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

    // A near miss of "s_coinAdd", showing that names must match in full.
    EXPECT_FALSE(SoundLibrary::Has("s_coin"));
    EXPECT_THROW(SoundLibrary::Get("s_coin"), std::out_of_range);
}


}  // namespace
