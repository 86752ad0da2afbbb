// Ad boards in the levels follow remote configuration's "InGameAd", unless a level fixes them.
#include "game_flow/in_game_ads.h"

#include <gtest/gtest.h>

#include "content/gameplay_scene.h"
#include "game_flow/game_manager.h"
#include "platform/device.h"
#include "platform/saved_settings.h"
#include "support/game_test.h"

namespace fl {
namespace {

class InGameAdsTest : public fl::testing::GameTest {};

// Level 2 as shipped has one board that follows the setting and one its file fixes.
TEST_F(InGameAdsTest, TheShippedBoardsFollowTheSettingUnlessFixed) {
    struct Row {
        int inGameAd;
        bool promoShown;
    };
    for (const Row row : {Row{0, false}, Row{1, true}}) {
        SCOPED_TRACE(::testing::Message() << "InGameAd " << row.inGameAd);
        NewWorld();
        SavedSettings::Install(MakeMemorySettings());
        SavedSettings::Current().SetInt("Level", 2);
        SavedSettings::Current().SetInt("InGameAd", row.inGameAd);
        Screen::SetSize(540, 960);
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Run(0.5);
        GameManager* gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(gm->m_currentLevel, 2);
        Transform* promo = gm->activeLevel->transform().Find("Billboard_Promo");
        Transform* sponsor = gm->activeLevel->transform().Find("Billboard_Sponsor");
        ASSERT_TRUE(promo && sponsor);
        EXPECT_EQ(promo->gameObject().activeInHierarchy(), row.promoShown);
        EXPECT_TRUE(sponsor->gameObject().activeInHierarchy());
        EXPECT_TRUE(sponsor->gameObject().GetComponent<InGameAds>()->isFixed);
    }
}

}  // namespace
}  // namespace fl
