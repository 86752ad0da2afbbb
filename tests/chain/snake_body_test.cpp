// A donut's show-time set-up: the snapshot, the record and the price counting.
#include "chain/snake_body.h"

#include <gtest/gtest.h>

#include "movement/snake_controller.h"
#include "platform/engine.h"

namespace fl {
namespace {

class SnakeBodyTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }

    // A donut with five children: the first three shown, sprinkles shown when asked, the plate
    // shown (the snapshot hides it).
    Prefab Donut(const std::string& name, bool sprinklesShown) {
        return Prefab(name, [sprinklesShown](GameObject& root) {
            World& w = root.world();
            auto* body = root.AddComponent<SnakeBody>();
            w.CreateGameObject("Frame", &root.transform());
            w.CreateGameObject("Top", &root.transform());
            w.CreateGameObject("Glaze", &root.transform());
            GameObject* sprinkles = w.CreateGameObject("Sprinkles", &root.transform());
            sprinkles->SetActive(sprinklesShown);
            GameObject* plate = w.CreateGameObject("Plate", &root.transform());
            body->m_sprinkles = sprinkles;
            body->donutPlate = plate;
        });
    }

    World world;
};

TEST_F(SnakeBodyTest, EachShowingAddsTheShownChildrenToThePrice) {
    GameObject* d = world.Instantiate(Donut("Dounut_Round", false));
    SnakeBody* body = d->GetComponent<SnakeBody>();
    EXPECT_EQ(body->m_price, 4);  // 1 + Frame, Top, Glaze; the plate was hidden first
    d->SetActive(false);
    d->SetActive(true);
    EXPECT_EQ(body->m_price, 7);
}

TEST_F(SnakeBodyTest, NameDecidesWhetherTheSnapshotAndTheCountRun) {
    struct Case {
        const char* name;
        int price;
        bool sprinkles;  // hasSprinkles of the rebuilt record
        bool plateShown;
    };
    const Case cases[] = {
        {"Dounut_Round", 5, true, false},      // snapshot taken, four children counted
        {"Dounut_Dough", 1, true, false},      // snapshot taken, nothing counted
        {"Candy_Plain", 1, false, true},       // neither: stored flags, children untouched
    };
    for (const Case& c : cases) {
        GameObject* d = world.Instantiate(Donut(c.name, true));
        SnakeBody* body = d->GetComponent<SnakeBody>();
        EXPECT_EQ(body->m_price, c.price) << c.name;
        EXPECT_EQ(body->donutLayer->hasSprinkles, c.sprinkles) << c.name;
        EXPECT_EQ(body->donutPlate->activeSelf(), c.plateShown) << c.name;
        EXPECT_EQ(body->Player.get(), nullptr);  // no head in this scene
    }
}

TEST_F(SnakeBodyTest, EitherJuiceFlagShowsBothJuiceLayers) {
    for (int which = 0; which < 2; ++which) {
        GameObject* d = world.CreateGameObject("Dounut_Juicy");
        d->SetActive(false);
        auto* body = d->AddComponent<SnakeBody>();
        body->m_bottom_juice = world.CreateGameObject("Bottom", &d->transform());
        body->m_top_juice = world.CreateGameObject("Top", &d->transform());
        body->m_bottom_juice->SetActive(false);
        body->m_top_juice->SetActive(false);
        body->donutLayer = std::make_shared<DonutLayer>();
        (which == 0 ? body->donutLayer->hasBottomJuice : body->donutLayer->hasTopJuice) = true;
        body->InitializeReplace();
        EXPECT_TRUE(body->m_bottom_juice->activeSelf());
        EXPECT_TRUE(body->m_top_juice->activeSelf());
    }
}

}  // namespace
}  // namespace fl
