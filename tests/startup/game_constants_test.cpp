/*
 * Checks how the shared state of GameConstants is created, replaced, initialised and reset. The
 * level list belongs to a replaceable instance, while the counters, flags and limits are static
 * and outlive any one call. Saved settings reach those statics when InitializeConstants runs, so
 * the cases write a key first, make the call, and then read the static. The two reset cases also
 * set values that must survive, so a reset that clears too much fails just like one that clears
 * too little.
 */
#include "startup/game_constants.h"

#include <gtest/gtest.h>

#include "platform/saved_settings.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

class GameConstantsTest : public testing::GameTest {};

TEST_F(GameConstantsTest, InstanceIsCreatedEmptyOnFirstReadAndAWriteReplacesIt) {
    GameConstants& first = GameConstants::Instance();
    EXPECT_TRUE(first.level.empty());
    EXPECT_EQ(&GameConstants::Instance(), &first);  // the same object until replaced

    auto loaded = std::make_unique<GameConstants>();
    loaded->level.resize(3);
    loaded->level[2]._levelNo = 3;
    // Ownership moves with the pointer, so `loaded` is empty from here on. The new list has to be
    // read through Instance(), and `first` must not be used again because it refers to the
    // replaced object.
    GameConstants::SetInstance(std::move(loaded));
    ASSERT_EQ(GameConstants::Instance().level.size(), 3u);
    EXPECT_EQ(GameConstants::Instance().level[2]._levelNo, 3);
}

TEST_F(GameConstantsTest, InitializeConstantsAssignsItsColumnAndLeavesTheRest) {
    // Values a running game would have built up before a hand-over.
    GameConstants::AdsCounter = 7;
    // The starting values differ from the expected results, here 16 against 10, so an assignment
    // missing from InitializeConstants shows up as a failure.
    GameConstants::shieldTime = 16;
    GameConstants::scoreToAdd = 2;
    GameConstants::revive = GameConstants::magnetAd = GameConstants::bonusLevel = true;
    GameConstants::magnetRecieved = GameConstants::shieldRecieved = true;
    GameConstants::isMaxInitialized = GameConstants::isRewardedAdReady = GameConstants::isInterstitialAdReady = true;
    GameConstants::IsPlayerMoving = GameConstants::LevelStarted = true;
    // ResetCounters clears this one; InitializeConstants must leave the 4 alone.
    GameConstants::_onion = 4;
    GameConstants::centerOffset = 5;

    GameConstants::InitializeConstants();

    EXPECT_EQ(GameConstants::AdsCounter, 1);
    EXPECT_EQ(GameConstants::LevelPerAd, 1);  // saved key absent: its default
    EXPECT_EQ(GameConstants::shieldTime, 10.0f);
    EXPECT_EQ(GameConstants::scoreToAdd, 0);
    EXPECT_FALSE(GameConstants::revive || GameConstants::magnetAd || GameConstants::bonusLevel);
    EXPECT_FALSE(GameConstants::magnetRecieved || GameConstants::shieldRecieved);
    EXPECT_FALSE(GameConstants::isMaxInitialized || GameConstants::isRewardedAdReady ||
                 GameConstants::isInterstitialAdReady);
    EXPECT_TRUE(GameConstants::canShowAd);
    EXPECT_EQ(GameConstants::memorySize, 1024);
    EXPECT_FALSE(GameConstants::AdsRemoved);
    // Not in its column: untouched.
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_TRUE(GameConstants::LevelStarted);
    EXPECT_EQ(GameConstants::_onion, 4);
    EXPECT_EQ(GameConstants::centerOffset, 5);
}

TEST_F(GameConstantsTest, InitializeConstantsReadsTheSavedKeysAtTheMomentItRuns) {
    WriteSaved(keys::LevelPerAd, 3);
    WriteSaved(keys::AdmobMemoryLimit, 2048);
    WriteSaved(keys::RemoveAds, 2);  // any non-zero value removes ads
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 3);
    EXPECT_EQ(GameConstants::memorySize, 2048);
    EXPECT_TRUE(GameConstants::AdsRemoved);

    // A later remote write is seen by the next call, not cached from the first.
    WriteSaved(keys::LevelPerAd, 5);
    // Deleting the key, rather than writing 0, checks that an absent key also means ads are not
    // removed.
    DeleteSaved(keys::RemoveAds);
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 5);
    EXPECT_FALSE(GameConstants::AdsRemoved);

    // A key written with the wrong type reads as the default.
    SavedSettings::Current().SetString("LevelPerAd", "4");
    // The call before left LevelPerAd at 5, so reading 1 shows that the default was assigned, and
    // neither the old value nor the text "4" was used.
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 1);
}

TEST_F(GameConstantsTest, ResetCountersZeroesEveryToppingCounterOnly) {
    // The list is kept by hand: a new topping counter is only covered once its address is added
    // here.
    int* counters[] = {&GameConstants::_onion,   &GameConstants::_lettuce,      &GameConstants::_tomato,
                       &GameConstants::_beacon,  &GameConstants::_cheese,       &GameConstants::_chilli,
                       &GameConstants::_poop,    &GameConstants::_cucumber,     &GameConstants::_pattieCooked,
                       &GameConstants::candy1,   &GameConstants::candy2,        &GameConstants::candy3,
                       &GameConstants::candy4,   &GameConstants::candy5,        &GameConstants::_distributecounter};
    for (int* c : counters) *c = 9;
    GameConstants::scoreToAdd = 9;
    GameConstants::ResetCounters();
    for (int* c : counters) EXPECT_EQ(*c, 0);
    EXPECT_EQ(GameConstants::scoreToAdd, 9);
}

}  // namespace
}  // namespace fl
