// A donut's show-time set-up: the snapshot, the record and the price counting.
#include "chain/snake_body.h"

#include <gtest/gtest.h>

#include "movement/snake_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "support/game_test.h"

namespace fl {
namespace {

class SnakeBodyTest : public testing::GameTest {
protected:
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

TEST_F(SnakeBodyTest, BlinkGoesToTheColourWithoutAlphaTwiceAndEndsWhite) {
    GameObject* d = world.Instantiate(Donut("Dounut_Round", false));
    auto* body = d->GetComponent<SnakeBody>();
    auto mat = Material::Create("blink", Color::white());
    body->changeColormat(mat, Color(0.2f, 0.4f, 1, 1), 0.125f);
    // Frames of 1/64 s, so each blend ends on a frame boundary: eight frames per blend, exactly.
    const float dt = 1.0f / 64.0f;
    for (int blend = 0; blend < 4; ++blend) {
        for (int i = 0; i < 7; ++i) world.RunFrame(dt);  // seven eighths into this blend
        const Color c = mat->color;
        const Color to = blend % 2 == 0 ? Color(0.2f, 0.4f, 1, 0) : Color::white();
        EXPECT_NEAR(c.r, to.r, 0.05f) << blend;
        EXPECT_NEAR(c.a, to.a, 0.05f) << blend;
        world.RunFrame(dt);
    }
    for (int i = 0; i < 5; ++i) world.RunFrame(dt);
    EXPECT_EQ(mat->color, Color::white());
}

TEST_F(SnakeBodyTest, TrampolineJumpLandsAfterOneHundredFifteenFrames) {
    GameObject* d = world.Instantiate(Donut("Dounut_Round", false));
    auto* body = d->GetComponent<SnakeBody>();
    auto* rb = d->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    d->transform().SetPosition(Vec3(2, 3, 40));
    body->once_gate = true;
    body->JumpTrigger();
    // The impulse comes 0.05 s in; the landing 115 frames of 1/60 s (1.92 s) after that.
    Frames(3 + 113);
    EXPECT_TRUE(body->jumpp);
    EXPECT_FALSE(rb->isKinematic);
    Frames(4);
    EXPECT_FALSE(body->jumpp);
    EXPECT_FALSE(body->once_gate);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_EQ(d->transform().position(), Vec3(2, 0.45f, 40));
}

}  // namespace
}  // namespace fl
