// The gameplay scene's start screen and panels pass the layout check: every control inside the
// canvas, no two live controls on top of each other, every label fitting its rectangle in the
// game's font.
#include "content/gameplay_scene.h"

#include <gtest/gtest.h>

#include "content/level_files.h"
#include "game_flow/game_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "platform/ui_layout_check.h"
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

TEST_F(GameplayLayoutTest, TheStartScreenAtLevelFour) {
    ASSERT_TRUE(gm->ui_IncreaseSpeed->activeInHierarchy());
    ASSERT_TRUE(gm->button_Store->activeInHierarchy());
    GameObject* canvas = UiDriver::Find(world, "Canvas");
    ASSERT_NE(canvas, nullptr);
    const auto problems = CheckUiLayout(world, *canvas, GameFontMeasurer());
    EXPECT_TRUE(problems.empty()) << Lines(problems);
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
