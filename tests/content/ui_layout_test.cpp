// The gameplay scene's start screen and panels pass the layout check: every control inside the
// canvas, no two live controls on top of each other, every label fitting its rectangle in the
// game's font.
#include "content/gameplay_scene.h"

#include <gtest/gtest.h>

#include "content/level_files.h"
#include "game_flow/game_manager.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "platform/touch_translate.h"
#include "platform/ui_layout_check.h"
#include "shop/store.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

class GameplayLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
        GameConstants::RestoreInitialValues();
        SavedSettings::Install(MakeMemorySettings());
        // Level 4: the start screen shows everything it can, the store and all four boosts.
        WriteSaved(keys::Level, 4);
        Screen::SetSize(540, 960);
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        GameManager::inst.reset();
        LevelFiles::Unload();
    }
    std::string Lines(const std::vector<std::string>& problems) {
        std::string out;
        for (const auto& p : problems) out += "\n  " + p;
        return out;
    }

    World world;
    GameManager* gm = nullptr;
};

// Where the game places the banner (along the bottom, a twelfth of the height) and the MREC
// (centred, three quarters of the width at its 300 x 250 shape), on the reference canvas.
const UiCover kBanner{"the banner", {0, 1920 - 160, 1080, 160}};
const UiCover kMrec{"the MREC", {135, (1920 - 675) / 2.0f, 810, 675}};

TEST_F(GameplayLayoutTest, TheStartScreenAtLevelFourWithTheBannerAndTheMrecUp) {
    ASSERT_TRUE(gm->ui_IncreaseSpeed->activeInHierarchy());
    ASSERT_TRUE(gm->ui_magnetButton->activeInHierarchy());
    ASSERT_TRUE(gm->button_Store->activeInHierarchy());
    GameObject* canvas = UiDriver::Find(world, "Canvas");
    ASSERT_NE(canvas, nullptr);
    UiLayoutCheckOptions options;
    options.covers = {kBanner, kMrec};
    const auto problems = CheckUiLayout(world, *canvas, GameFontMeasurer(), options);
    EXPECT_TRUE(problems.empty()) << Lines(problems);

    // A thumb's swipe from the default start point (the middle of the lower third) lands on
    // neither ad nor any control, and steers.
    const Vec2 start(270, 800);
    const float toReference = 1920.0f / 960.0f;
    const Vec2 reference = start * toReference;
    EXPECT_FALSE(kMrec.rect.Contains(reference));
    EXPECT_FALSE(kBanner.rect.Contains(reference));
    EXPECT_FALSE(UiRaycast(world, start, 540, 960)) << "a press there would belong to the UI";
    std::string error;
    ASSERT_TRUE(StartScriptedDrag(world, 0.8f, 0.2f, std::nullopt, &error)) << error;
    for (int i = 0; i < 30; ++i) world.RunFrame(1.0f / 60.0f);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_GT(gm->PlayerController->transform().position().x, 0.5f);
}

// The panels of this screen in each of their faces: the settings, both store tabs and the
// use-now panel over the store.
TEST_F(GameplayLayoutTest, SettingsBothStoreTabsAndTheUseNowPanel) {
    auto check = [&](const char* what, const Ref<GameObject>& root) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(root && root->activeInHierarchy());
        const auto problems = CheckUiLayout(world, *root, GameFontMeasurer());
        EXPECT_TRUE(problems.empty()) << Lines(problems);
    };
    gm->ShowSettings();
    check("settings", gm->ui_SettingPanel);
    gm->HideSettings();

    WriteSaved(keys::Coins, 5000);
    gm->ShowStore();
    Store* store = gm->ui_Store->GetComponent<Store>();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->showingHands);
    check("hands tab", gm->ui_Store);
    store->ShowShapePanel();
    check("shapes tab", gm->ui_Store);
    store->ShowHandPanel();
    store->UnlockWithCash(0);
    ASSERT_TRUE(store->ui_useNowPanel->activeInHierarchy());
    check("use-now panel", store->ui_useNowPanel);
}

TEST_F(GameplayLayoutTest, EveryPanel) {
    const std::pair<const char*, Ref<GameObject>> panels[] = {
        {"settings", gm->ui_SettingPanel},     {"store", gm->ui_Store},
        {"fail", gm->ui_levelFail},            {"bonus", gm->ui_BonusPlayUI},
        {"win", gm->ui_winMultiplier},         {"unlock", gm->ui_unlockShape},
        {"claim", gm->ui_claimDonut},          {"draw", gm->ui_DrawPanel},
        {"no internet", gm->ui_NoInternetPanel}, {"daily reward", gm->ui_dailyRewardPanel},
        {"exit", gm->ui_exitPanel},
    };
    for (const auto& [name, panel] : panels) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(panel);
        const bool wasShown = panel->activeSelf();
        panel->SetActive(true);
        const auto problems = CheckUiLayout(world, *panel, GameFontMeasurer());
        EXPECT_TRUE(problems.empty()) << Lines(problems);
        panel->SetActive(wasShown);
    }
}

// Both faces of the daily panel: the box opened with its claim buttons, then, after the claim,
// the countdown with get now and close.
TEST_F(GameplayLayoutTest, TheDailyPanelOpenAndCountingDown) {
    auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.RunFrame(1.0f / 60.0f);
    };
    const std::string panel = "Canvas/DailyReward/ui_dailyRewardPanel/";
    gm->ShowDailyRewardPanel();
    run(1.2);
    ASSERT_TRUE(UiDriver::Find(world, panel + "DoubleClaim")->activeInHierarchy());
    auto problems = CheckUiLayout(world, *gm->ui_dailyRewardPanel, GameFontMeasurer());
    EXPECT_TRUE(problems.empty()) << "box open:" << Lines(problems);

    ASSERT_EQ(UiDriver::Click(world, panel + "Claim"), UiClickResult::Clicked);
    run(4.0);
    gm->ShowDailyRewardPanel();
    run(0.5);
    ASSERT_TRUE(UiDriver::Find(world, panel + "GetNow")->activeInHierarchy());
    problems = CheckUiLayout(world, *gm->ui_dailyRewardPanel, GameFontMeasurer());
    EXPECT_TRUE(problems.empty()) << "counting down:" << Lines(problems);
}

}  // namespace
}  // namespace fl
