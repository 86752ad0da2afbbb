// The wallet: the one operation that changes the saved coins, with its limits.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "game_flow/game_manager.h"
#include "error_lines.h"
#include "platform/engine.h"
#include "platform/saved_settings.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

using testing::ErrorLines;

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The tests count error lines, so the log has to be empty when they begin.
        Log::Clear();
        GameConstants::RestoreInitialValues();
        // A store in memory keeps the tests away from real saved data and gives a new one to each
        // test.
        SavedSettings::Install(MakeMemorySettings());
        GameObject* gmObject = world.CreateGameObject("GameManager");
        // The coin counter: its child 1 carries the balance label.
        GameObject* counter = world.CreateGameObject("ui_coin", &gmObject->transform());
        // Creation order matters: the icon takes child 0, which makes the label child 1, where the
        // manager looks for it.
        world.CreateGameObject("Icon", &counter->transform());
        label = world.CreateGameObject("Amount", &counter->transform())->AddComponent<Text>();
        gm = gmObject->AddComponent<GameManager>();
        gm->ui_coin = counter;
    }
    // The static reference outlives the fixture, so it is dropped here, while the world that owns
    // the manager still exists.
    void TearDown() override { GameManager::inst.reset(); }

    World world;
    GameManager* gm = nullptr;
    Text* label = nullptr;
};

TEST_F(WalletTest, AddsAndPaysWithinTheThirtyTwoBitLimits) {
    // The sum is held between 0 and INT_MAX. INT_MAX - 10 plus 100 would overflow an int and must
    // stop at INT_MAX; INT_MIN + 1 equals -INT_MAX, so it pays out a full wallet exactly to 0.
    struct Case {
        std::optional<int> saved;  // none: the key is absent
        int change;
        int expected;
    } cases[] = {
        {std::nullopt, 0, 100},  // a first start holds 100
        {100, 50, 150},
        {100, -40, 60},
        {1500, -1500, 0},  // exactly the balance
        {INT_MAX - 10, 100, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {0, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN + 1, 0},
    };
    // One manager and one store serve all the cases, so the key is written or deleted first and no
    // balance carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.saved ? std::to_string(*c.saved) : "absent") << " + " << c.change);
        if (c.saved)
            WriteSaved(keys::Coins, *c.saved);
        else
            DeleteSaved(keys::Coins);
        gm->UpdateCoins(c.change);
        // The fallback -1 is not an expected balance, so a key that was never written fails the
        // check.
        EXPECT_EQ(ReadSaved(keys::Coins, -1), c.expected);
        EXPECT_EQ(label->text, GameManager::ScoreShow(c.expected));
    }
    // Reaching the upper limit is not an error, and neither is paying exactly the balance.
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(WalletTest, ADebtInTheStoreCountsAsAnEmptyWalletWithOneError) {
    WriteSaved(keys::Coins, -250);
    // A change of 0 is enough to repair the store: -250 is read as 0, and 0 is written back and
    // shown.
    gm->UpdateCoins(0);
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 0);
    EXPECT_EQ(label->text, "0");
    const auto errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Coins\""), std::string::npos) << errors[0];
}

#ifdef NDEBUG
// With NDEBUG the overdraft of 50 is cut to a balance of 0 and leaves one error line.
TEST_F(WalletTest, PayingMoreThanTheBalanceStopsAtZeroAndSaysSo) {
    WriteSaved(keys::Coins, 100);
    gm->UpdateCoins(-150);
    EXPECT_EQ(ReadSaved(keys::Coins, -1), 0);
    EXPECT_EQ(ErrorLines().size(), 1u);
}
#else
// Without NDEBUG the same call ends the process with a message. EXPECT_DEATH runs it in a child
// process, so the test program itself goes on.
TEST_F(WalletTest, PayingMoreThanTheBalanceIsACallersBug) {
    WriteSaved(keys::Coins, 100);
    EXPECT_DEATH(gm->UpdateCoins(-150), "above the balance");
}
#endif

}  // namespace
}  // namespace fl
