// The bonus-level offer: when it comes up, and what skipping it or paying for it with an ad
// prepares.
#include "level_end/level_end_scene.h"

namespace fl {
namespace {

// The path is also the stem of the two buttons: a case appends "/Skip" or "/WatchAd" to it for
// Click.
constexpr const char* kOffer = "Canvas/ui_BonusPlayUI";

// Cases save a level number, reload with PrepareLevel, answer the offer with a click, then read
// the outcome from gm, the saved values and the logged analytics events.
class BonusOfferTest : public testing::LevelEndScene {
protected:
    // Prepares level `level` in the running scene, as the last one's completion would.
    void PrepareLevel(int level) {
        // The number is saved before LoadScene, because the reload is what makes gm take it up as
        // the current level.
        WriteSaved(keys::Level, level);
        gm->LoadScene();
        Frames(2);
    }
    void PlayBonusLevel(bool won);
    // Name of the level object that was prepared before the bonus level took its place, or empty
    // if there was none.
    std::string displacedName;

    // Scans all logged events without stopping, so the last match wins. It gives -1 when there is
    // no log, no such event or no such field.
    int FieldOf(const char* event, const char* field) const {
        int value = -1;
        if (auto* log = sim::CurrentAnalytics())
            for (auto& e : log->Events())
                if (e.value("name", "") == event)
                    for (auto& f : e["fields"])
                        if (f.value("name", "") == field) value = f.value("value", -1);
        return value;
    }
};

TEST_F(BonusOfferTest, ComesOnTheStartScreenOfEveryFifthLevelOnceAndOnlyWithAnAdReady) {
    Boot();
    PrepareLevel(4);
    EXPECT_FALSE(Shown(kOffer));

    PrepareLevel(5);
    EXPECT_TRUE(Shown(kOffer));
    ASSERT_EQ(Click(std::string(kOffer) + "/Skip"), UiClickResult::Clicked);
    Frames(5);
    EXPECT_FALSE(Shown(kOffer)) << "once per level number";
    EXPECT_EQ(gm->m_currentLevel, 5);

    // Readiness is switched off before level 10 is prepared and back on without another reload, so
    // the offer that then appears must have been pending.
    GameConstants::isRewardedAdReady = false;
    PrepareLevel(10);
    EXPECT_FALSE(Shown(kOffer)) << "the offer is paid with an ad";
    GameConstants::isRewardedAdReady = true;
    Frames(1);
    EXPECT_TRUE(Shown(kOffer)) << "it waits for the ad";
    Click(std::string(kOffer) + "/Skip");

    PrepareLevel(6);
    EXPECT_FALSE(Shown(kOffer));
}

TEST_F(BonusOfferTest, SkippingPreparesTheNormalLevelUncounted) {
    Boot();
    PrepareLevel(5);
    ASSERT_TRUE(Shown(kOffer));
    Click(std::string(kOffer) + "/Skip");
    Frames(1);
    EXPECT_FALSE(gm->isBonusLevel);
    EXPECT_EQ(ReadSaved(keys::BonuslvlPlayed, 0), 0);
    EXPECT_EQ(gm->activeLevel->transform().parent(), &gm->Levels->transform());
}

TEST_F(BonusOfferTest, AcceptingThroughTheAdPreparesABonusLevelThatIsCounted) {
    Boot();
    PrepareLevel(5);
    ASSERT_TRUE(Shown(kOffer));
    ASSERT_EQ(Click(std::string(kOffer) + "/WatchAd"), UiClickResult::Clicked);
    WaitOutAdCard();
    EXPECT_TRUE(gm->isBonusLevel);
    EXPECT_EQ(gm->activeLevel->transform().parent(), &gm->BonusLevels->transform());
    EXPECT_EQ(ReadSaved(keys::BonuslvlPlayed, 0), 1);
    EXPECT_EQ(gm->playedBonusLvlCount, 1);
    EXPECT_EQ(FieldOf("Bonus_Level", "Level_Count"), 1);
    EXPECT_FALSE(Shown(kOffer));
    // Bonus_Start is read only after the level starts. It carries the level number 5, whereas
    // Bonus_Level above carries the count of bonus levels, 1.
    gm->OnLevelStarted();
    EXPECT_EQ(FieldOf("Bonus_Start", "Bonus_Level"), 5);
}

// Level 5's bonus level, accepted through the ad, then won or failed; back in a fresh scene.
void BonusOfferTest::PlayBonusLevel(bool won) {
    Boot();
    PrepareLevel(5);
    ASSERT_EQ(gm->m_levelActive, 4);
    // Read before the ad is accepted, since accepting replaces activeLevel with the bonus level.
    displacedName = gm->activeLevel ? gm->activeLevel->name : "";
    Click(std::string(kOffer) + "/WatchAd");
    WaitOutAdCard();
    ASSERT_TRUE(gm->isBonusLevel);
    if (won) {
        Win(10);
        gm->LevelComplete();
    } else {
        gm->LevelFail();
        gm->Restart();
    }
    // Two waits are needed: the old scene is also scene 1 with a GameManager, so the second loop
    // alone would end at once, before the reload began.
    for (int i = 0; i < 60 && world.activeScene() == 1; ++i) Frames(1);
    ASSERT_NE(world.activeScene(), 1) << "the scene reloads";
    for (int i = 0; i < 900 && (world.activeScene() != 1 || !GameManager::inst); ++i) Frames(1);
    Frames(2);
    Refresh();
    ASSERT_NE(gm, nullptr);
}

TEST_F(BonusOfferTest, TheBonusLevelsWinLeadsToTheLevelObjectItDisplaced) {
    PlayBonusLevel(true);
    EXPECT_FALSE(gm->isBonusLevel);
    EXPECT_EQ(gm->m_currentLevel, 6);
    EXPECT_EQ(gm->m_levelActive, 4) << "6 - 1 bonus - 1: the object level 5 would have played";
    EXPECT_EQ(gm->activeLevel->name, displacedName);
}

TEST_F(BonusOfferTest, AFailedBonusLevelRestartsAsANormalOne) {
    // The bonus was counted when it was accepted, so failing it still lowers the index by one
    // while the level number stays 5.
    PlayBonusLevel(false);
    EXPECT_FALSE(gm->isBonusLevel);
    EXPECT_EQ(gm->m_currentLevel, 5);
    EXPECT_EQ(gm->m_levelActive, 3) << "5 - 1 bonus - 1: the level completed before the bonus";
}

TEST_F(BonusOfferTest, WithoutAnAdTheOfferDoesNothing) {
    Boot();
    PrepareLevel(5);
    ASSERT_TRUE(Shown(kOffer));
    // The ad goes away after the offer has opened, so the click meets an open offer with nothing
    // to pay for it.
    GameConstants::isRewardedAdReady = false;
    Click(std::string(kOffer) + "/WatchAd");
    Frames(2);
    EXPECT_TRUE(Shown(kOffer));
    EXPECT_FALSE(gm->isBonusLevel);
}

}  // namespace
}  // namespace fl
