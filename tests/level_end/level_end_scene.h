#pragma once
// The game booted as on a device, with the simulated ad network, up to a level's start screen
// in the gameplay scene: for the suites of the screens after a level (win screen, unlock panel,
// fail screen, bonus offer), which need the real panels, the game manager and the ad manager.
//
//   class WinScreenTest : public fl::testing::LevelEndScene {};
//   TEST_F(WinScreenTest, ...) { Boot(); Win(37); ... }
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "game_flow/game_manager.h"
#include "level_end/fail_level.h"
#include "level_end/unlock_shape.h"
#include "level_end/win_multiplier.h"
#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/sim/sim_analytics.h"
#include "platform/sim/sim_config.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl::testing {

class LevelEndScene : public GameTest {
protected:
    // Ads of every format load; rewarded ones grant their reward after a short card unless
    // `rewarded` says otherwise. Runs until the gameplay scene waits on its start screen and,
    // when `waitForAd`, a rewarded ad is ready.
    void Boot(nlohmann::json rewarded = nlohmann::json::object(), bool waitForAd = true) {
        nlohmann::json ads = {{"rewarded", {{"card_seconds", 0.5}, {"close_seconds", 0.2}}},
                              {"interstitial", {{"card_seconds", 0.5}}}};
        for (auto& [k, v] : rewarded.items()) ads["rewarded"][k] = v;
        std::string error;
        ASSERT_TRUE(sim::ConfigureServices(nlohmann::json::object(), ads, "", error)) << error;
        RegisterGameScenes(world);
        world.LoadScene(0);
        RunUntil(2.2);
        if (waitForAd)
            for (int i = 0; i < 600 && !GameConstants::isRewardedAdReady; ++i) Frames(1);
        Refresh();
        ASSERT_NE(gm, nullptr);
        ASSERT_EQ(world.activeScene(), 1);
    }
    // The handles of the scene in use (after a reload too).
    void Refresh() {
        gm = GameManager::inst.get();
        if (!gm) return;
        head = gm->PlayerController.get();
        win = gm->ui_winMultiplier ? gm->ui_winMultiplier->GetComponent<WinMultiplier>() : nullptr;
        unlock = gm->ui_unlockShape ? gm->ui_unlockShape->GetComponent<UnlockShape>() : nullptr;
        fail = gm->ui_levelFail ? gm->ui_levelFail->GetComponent<FailLevel>() : nullptr;
    }

    // The level ends with `cash` in it: the ending's call opens the win screen, and the
    // interstitial it may bring closes.
    void Win(int cash) {
        SnakeController::m_cash = cash;
        gm->ScoreMultiplier();
        Frames(1);
        WaitOutAdCard();
    }
    // A card asked for goes up within a few frames; waits until it has closed (or half a second
    // when none came).
    void WaitOutAdCard() {
        for (int i = 0; i < 30 && !world.applicationPaused(); ++i) Frames(1);
        for (int i = 0; i < 900 && world.applicationPaused(); ++i) Frames(1);
        Frames(1);
    }

    bool Shown(const Ref<GameObject>& g) const { return g && g->activeInHierarchy(); }
    bool Shown(const std::string& path) {
        GameObject* g = UiDriver::Find(world, path);
        return g && g->activeInHierarchy();
    }
    UiClickResult Click(const std::string& path) { return UiDriver::Click(world, path); }
    std::string TextAt(const std::string& path) {
        GameObject* g = UiDriver::Find(world, path);
        Text* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : std::string("<no label at ") + path + ">";
    }
    int Coins() const { return ReadSaved(keys::Coins, 100); }
    std::string CoinCounter() { return TextAt("Canvas/GameplayUI/ui_coin/CoinText"); }
    std::size_t Shows(const char* format) const { return sim::AdsDump()[format]["shows"].size(); }
    // "service:event" of every analytics event so far.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        if (auto* log = sim::CurrentAnalytics())
            for (auto& e : log->Events()) out.push_back(e.value("service", "") + ":" + e.value("name", ""));
        return out;
    }

    GameManager* gm = nullptr;
    SnakeController* head = nullptr;
    WinMultiplier* win = nullptr;
    UnlockShape* unlock = nullptr;
    FailLevel* fail = nullptr;
};

}  // namespace fl::testing
