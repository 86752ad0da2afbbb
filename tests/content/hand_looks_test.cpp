// The six hand looks the head and the store dress hands in.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/hand_looks.h"

namespace fl {
namespace {

float Distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

TEST(HandLooksTest, SixLooksThatTellApartEachWithItsOwnThreeMaterials) {
    const auto looks = HandLooks();
    ASSERT_EQ(looks.size(), static_cast<size_t>(kHandLookCount));
    std::set<std::string> names;
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(looks[i].name);
        ASSERT_TRUE(looks[i].hand && looks[i].cap && looks[i].trail);
        EXPECT_NE(looks[i].hand, looks[i].cap);
        EXPECT_NE(looks[i].cap, looks[i].trail);
        names.insert(looks[i].name);
        for (size_t j = 0; j < i; ++j) {
            // Far enough apart to read as different hands on a phone, not just different numbers.
            EXPECT_GT(Distance(looks[i].hand->color, looks[j].hand->color), 0.25f) << "vs " << looks[j].name;
            EXPECT_GT(Distance(looks[i].trail->color, looks[j].trail->color), 0.15f) << "vs " << looks[j].name;
        }
    }
    EXPECT_EQ(names.size(), looks.size());
}

TEST(HandLooksTest, LooksAreFoundByHandNumberAndTheFirstStartWearsTheClassicOne) {
    for (int i = 0; i < kHandLookCount; ++i) EXPECT_EQ(HandLookAt(i), &HandLooks()[static_cast<size_t>(i)]);
    EXPECT_EQ(HandLookAt(-1), nullptr);
    EXPECT_EQ(HandLookAt(kHandLookCount), nullptr);
    EXPECT_EQ(HandLookAt(kDefaultHandLook)->name, "Classic");
}

}  // namespace
}  // namespace fl
