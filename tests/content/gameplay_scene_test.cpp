// The gameplay scene as the player meets it: level 1 prepared, the first drag starts the run,
// the head runs at 20 per second and the loose donuts on its way join the chain.
#include "content/gameplay_scene.h"

#include <gtest/gtest.h>

#include "chain/snake_body.h"
#include "content/level_files.h"
#include "game_flow/game_manager.h"
#include "level/level_contents.h"
#include "movement/camera_follow.h"
#include "movement/player_movement.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/saved_settings.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"
#include "support/game_test.h"

namespace fl {
namespace {

class GameplaySceneTest : public testing::GameTest {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        // Plain levels of donuts alone: what these cases measure (distance run, cash against the
        // chain's value) is not about the shipped levels' gates and hazards.
        std::string error;
        ASSERT_TRUE(LevelFiles::Load(std::string(FROSTALOO_FIXTURE_DIR) + "/plain-levels", error)) << error;
        world.RegisterScene(1, &BuildGameplayScene);
        world.LoadScene(1);
        Run(0.5f);
        gm = GameManager::inst.get();
        ASSERT_NE(gm, nullptr);
        snake = gm->PlayerController.get();
    }
    int ChainValue() const {
        int sum = 0;
        for (const auto& d : snake->BodyParts) sum += d->GetComponent<SnakeBody>()->m_price;
        return sum;
    }

    GameManager* gm = nullptr;
    SnakeController* snake = nullptr;
};

// A tree as names, hidden ones marked, to compare two builds of one level.
std::string Outline(const Transform& t) {
    std::string s = t.gameObject().name + (t.gameObject().activeSelf() ? "(" : "~(");
    for (int i = 0; i < t.childCount(); ++i) s += Outline(*t.GetChild(i)) + ",";
    return s + ")";
}

TEST_F(GameplaySceneTest, OnlyTheShownLevelIsBuiltAndTheNextIsFilledWhenTheGameShowsIt) {
    const Transform& levels = gm->Levels->transform();
    ASSERT_EQ(levels.childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(levels.GetChild(i)->gameObject().name, LevelFiles::Normal()[static_cast<size_t>(i)].name);
        EXPECT_EQ(levels.GetChild(i)->childCount() > 0, i == 0) << "level 1 is shown, the others wait empty";
    }
    Transform& second = *levels.GetChild(1);
    LevelContents::Ensure(&second.gameObject());
    GameObject* upFront = LevelFiles::Build(world, LevelFiles::Normal()[1], nullptr);
    EXPECT_EQ(Outline(second), Outline(upFront->transform())) << "filled later as it was built up front";
    const int objects = second.childCount();

    const int firstObjects = levels.GetChild(0)->childCount();
    WriteSaved(keys::Level, 2);
    gm->LoadScene();  // the next level in the same scene, as a won level below 10 goes on
    Frames(1);
    EXPECT_EQ(gm->activeLevel.get(), &second.gameObject());
    EXPECT_TRUE(second.gameObject().activeSelf());
    EXPECT_EQ(second.childCount(), objects) << "a level is filled once";
    EXPECT_EQ(levels.GetChild(0)->childCount(), firstObjects) << "the level left stays built, hidden";
    EXPECT_EQ(levels.GetChild(2)->childCount(), 0);
}

TEST_F(GameplaySceneTest, LevelOneWaitsWithTheStartingDonutAtTheHead) {
    EXPECT_EQ(gm->m_currentLevel, 1);
    EXPECT_EQ(gm->m_levelActive, 0);
    EXPECT_TRUE(gm->activeLevel->activeSelf());
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    ASSERT_EQ(snake->BodyParts.size(), 1u);  // the starting donut, picked up by the head
    EXPECT_EQ(SnakeController::m_cash, 1 + ChainValue());
    EXPECT_EQ(gm->levelText->text, "LEVEL 1");
    EXPECT_EQ(AdvancedCamFollow::Instance->laziness, 15);
    EXPECT_TRUE(gm->ui_swipe->activeSelf());
    EXPECT_FALSE(gm->button_Store->activeSelf());
}

TEST_F(GameplaySceneTest, FirstDragStartsTheRunAndDonutsOnThePathJoin) {
    const float magnetStart = snake->magnetCollider->center.z;
    const size_t before = snake->BodyParts.size();
    std::string error;
    ASSERT_TRUE(StartScriptedDrag(world, 0.5f, 0.2f, std::nullopt, &error)) << error;
    Run(0.25f);
    EXPECT_TRUE(GameConstants::LevelStarted);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(gm->ui_swipe->activeSelf());
    EXPECT_EQ(AdvancedCamFollow::Instance->minDistance, 2);
    const float z0 = snake->transform().position().z;
    Run(3.0f);
    EXPECT_NEAR(snake->transform().position().z - z0, 60.0f, 0.5f);
    EXPECT_NEAR(snake->transform().position().x, 0.5f, 0.05f);
    const size_t joined = snake->BodyParts.size() - before;
    EXPECT_GE(joined, 5u);  // the line of still donuts at x 0, z 20 to 60
    EXPECT_EQ(SnakeController::m_cash, 1 + ChainValue());
    EXPECT_NEAR(snake->magnetCollider->center.z - magnetStart, 0.3f * static_cast<float>(joined), 1e-4f);
    for (const auto& d : snake->BodyParts) EXPECT_EQ(d->tag, "Untagged");
    // Chain donuts lie one after another along z, the gap apart once settled.
    const auto& parts = snake->BodyParts;
    EXPECT_NEAR(parts[1]->transform().position().z - parts[0]->transform().position().z, 4.5f, 1.0f);
}

TEST_F(GameplaySceneTest, LaterLevelStartsOnItsFirstDragFromTheMiddleOfTheLowerThird) {
    GameConstants::LevelStarted = true;  // an earlier level of this app run has started
    WriteSaved(keys::Level, 4);          // the start screen with the boost row
    gm->LoadScene();
    Run(0.1f);
    ASSERT_TRUE(gm->ui_IncreaseSpeed->activeSelf());
    EXPECT_FALSE(GameConstants::IsPlayerMoving);
    const float z0 = snake->transform().position().z;
    std::string error;
    ASSERT_TRUE(StartScriptedDrag(world, 0.5f, 0.2f, std::nullopt, &error)) << error;  // the default start point
    Run(0.5f);
    EXPECT_TRUE(GameConstants::IsPlayerMoving);
    EXPECT_FALSE(gm->ui_swipe->activeSelf());
    EXPECT_FALSE(gm->ui_IncreaseSpeed->activeSelf());
    EXPECT_GT(snake->transform().position().z, z0 + 5.0f);
}

// Behind the win screen the head is back at the start and the swipe hint is up: a drag there
// must not send it down the finished level.
TEST_F(GameplaySceneTest, LaterLevelStartWaitsWhileAnEndOrFailScreenIsUp) {
    GameConstants::LevelStarted = true;
    for (GameObject* panel : {gm->ui_winMultiplier.get(), gm->ui_unlockShape.get(), gm->ui_claimDonut.get(),
                              gm->ui_levelFail.get(), gm->ui_BonusPlayUI.get()}) {
        SCOPED_TRACE(panel->name);
        gm->LoadScene();
        panel->SetActive(true);
        Run(0.1f);
        ASSERT_TRUE(gm->ui_swipe->activeSelf());
        snake->transform().SetPosition(snake->transform().position() + Vec3(1.5f, 0, 0));  // as a drag would
        Run(0.2f);
        EXPECT_FALSE(GameConstants::IsPlayerMoving);
        panel->SetActive(false);
    }
}

TEST_F(GameplaySceneTest, StartingDonutAppearsAtTheHeadWhereverTheRunLeftIt) {
    // What a revive relies on: a head without donuts gets its new first donut where it stopped.
    std::string error;
    ASSERT_TRUE(StartScriptedDrag(world, 1.0f, 0.2f, std::nullopt, &error)) << error;
    Run(1.5f);
    GameConstants::IsPlayerMoving = false;
    const Vec3 at = snake->transform().position();
    ASSERT_GT(at.z, 10.0f);
    for (GameObject* coin : world.FindGameObjectsWithTag("Coin")) world.Destroy(coin);
    Frames(1);
    gm->PlaceStartingDonut();
    const std::vector<GameObject*> coins = world.FindGameObjectsWithTag("Coin");
    ASSERT_EQ(coins.size(), 1u);
    const Vec3 p = coins[0]->transform().position();
    EXPECT_NEAR(p.x, at.x, 1e-4f);
    EXPECT_NEAR(p.y, at.y + 0.45f, 1e-4f);
    EXPECT_NEAR(p.z, at.z, 1e-4f);
}

TEST_F(GameplaySceneTest, LeavingAGateLeavesTheHeadsFirstChildWhereItRides) {
    Transform* child0 = snake->transform().GetChild(0);
    ASSERT_NE(child0, nullptr);
    const Vec3 before = child0->position();
    GameObject* gate = world.CreateGameObject("CreamGate");
    gate->tag = "Gate_Cream";
    auto* box = gate->AddComponent<BoxCollider>();
    box->isTrigger = true;
    snake->OnTriggerExit(*box);
    EXPECT_EQ(child0->position(), before);
    EXPECT_FLOAT_EQ(before.y, 0.45f);
}

}  // namespace
}  // namespace fl
