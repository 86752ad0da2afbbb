#include "startup/game_constants.h"

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/saved_settings.h"
#include "platform/world.h"
#include "startup/generic_singleton_class.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

class GameConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SavedSettings::Install(MakeMemorySettings());
        GameConstants::RestoreInitialValues();
    }
    void TearDown() override { GameConstants::RestoreInitialValues(); }
};

TEST_F(GameConstantsTest, InstanceIsCreatedEmptyOnFirstReadAndAWriteReplacesIt) {
    GameConstants& first = GameConstants::Instance();
    EXPECT_TRUE(first.level.empty());
    EXPECT_EQ(&GameConstants::Instance(), &first);  // the same object until replaced

    auto loaded = std::make_unique<GameConstants>();
    loaded->level.resize(3);
    loaded->level[2]._levelNo = 3;
    GameConstants::SetInstance(std::move(loaded));
    ASSERT_EQ(GameConstants::Instance().level.size(), 3u);
    EXPECT_EQ(GameConstants::Instance().level[2]._levelNo, 3);
}

TEST_F(GameConstantsTest, InitializeConstantsAssignsItsColumnAndLeavesTheRest) {
    // Values a running game would have built up before a hand-over.
    GameConstants::AdsCounter = 7;
    GameConstants::shieldTime = 16;
    GameConstants::scoreToAdd = 2;
    GameConstants::revive = GameConstants::magnetAd = GameConstants::bonusLevel = true;
    GameConstants::magnetRecieved = GameConstants::shieldRecieved = true;
    GameConstants::isMaxInitialized = GameConstants::isRewardedAdReady = GameConstants::isInterstitialAdReady = true;
    GameConstants::IsPlayerMoving = GameConstants::LevelStarted = true;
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
    DeleteSaved(keys::RemoveAds);
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 5);
    EXPECT_FALSE(GameConstants::AdsRemoved);

    // A key written with the wrong type reads as the default.
    SavedSettings::Current().SetString("LevelPerAd", "4");
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 1);
}

TEST_F(GameConstantsTest, ResetCountersZeroesEveryToppingCounterOnly) {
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

TEST(SavedKeysTest, LookupByNameGivesTheTypeOfTheTable) {
    struct Case {
        const char* name;
        SettingType type;
    };
    for (Case c : {Case{"Render", SettingType::Float}, Case{"Level", SettingType::Int},
                   Case{"Shapes", SettingType::Text}, Case{"LastRewardTime", SettingType::Text},
                   Case{"Internet_Must", SettingType::Int}, Case{"BonuslvlPlayed", SettingType::Int}}) {
        const SavedKeyInfo* k = FindSavedKey(c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->type, c.type) << c.name;
    }
    EXPECT_EQ(FindSavedKey("level"), nullptr);  // case-sensitive
    EXPECT_EQ(FindSavedKey("Bonuslvlplayed"), nullptr);
}

// ---- one instance per process

struct Keeper : GenericSingletonClass<Keeper> {
    int setups = 0;
    int starts = 0;
    void AwakeSingleton() override { ++setups; }
    void Start() override { ++starts; }
};

TEST(GenericSingletonTest, ASecondCopyRemovesItsWholeObjectAndTheFirstSurvivesALoad) {
    World world;
    Screen::sleepTimeout = 30;
    world.RegisterScene(0, [](World& w) { w.CreateGameObject("boot")->AddComponent<Keeper>(); });
    world.RegisterScene(1, [](World& w) { w.CreateGameObject("level"); });
    world.LoadScene(0);
    world.RunFrame(0);
    Keeper* first = Keeper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "boot");
    EXPECT_EQ(Screen::sleepTimeout, Screen::kNeverSleep);

    world.LoadScene(1);
    world.RunFrame(1.0f / 60);
    world.LoadScene(0);  // the boot scene again: its copy must go
    world.RunFrame(1.0f / 60);
    world.RunFrame(1.0f / 60);

    EXPECT_EQ(Keeper::Instance(), first);
    EXPECT_EQ(first->setups, 1);
    EXPECT_EQ(first->starts, 1);
    int boots = 0;
    for (auto& o : world.objects())
        if (o->name == "boot") ++boots;
    EXPECT_EQ(boots, 1);
    EXPECT_EQ(first->gameObject().scene(), kDontDestroyScene);
}

struct Lonely : GenericSingletonClass<Lonely> {};

TEST(GenericSingletonTest, InstanceMakesAnObjectNamedAfterTheTypeWhenNoneExists) {
    World world;
    Lonely* made = Lonely::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name, "Lonely");
    EXPECT_EQ(Lonely::Instance(), made);
}

}  // namespace
}  // namespace fl
