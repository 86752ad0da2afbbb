// The cash text format used by every cash and price label.
#include <gtest/gtest.h>

#include "game_flow/game_manager.h"

namespace fl {
namespace {

TEST(ScoreShowTest, ShortensFromNineHundredNinetyNineAndCutsTheDecimal) {
    const std::pair<int, const char*> cases[] = {
        {998, "998"},     {999, "0.9k"},   {1000, "1k"},  {1550, "1.5k"}, {12345, "12.3k"},
        {1000000, "1M"},  {0, "0"},        {-5, "-5"},    {-12345, "-12345"},
        {999999, "0.9M"}, {2147483647, "2.1B"},
    };
    for (auto [amount, text] : cases) EXPECT_EQ(GameManager::ScoreShow(amount), text) << amount;
}

}  // namespace
}  // namespace fl
