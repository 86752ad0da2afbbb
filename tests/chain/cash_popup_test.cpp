// The level's cash label and the price pop-ups that every change of cash shows.
#include "support/chain_scene.h"

#include "level/object_pool.h"

namespace fl {
namespace {

using testing::ChainScene;

class CashPopupTest : public ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        // Pop-up canvas over the head: child 0 marks where pop-ups appear, child 1 the cash display.
        canvas = world.CreateGameObject("PopupCanvas", &head->transform());
        canvas->AddComponent<RectTransform>();
        mark = world.CreateGameObject("PopupPoint", &canvas->transform());
        mark->transform().localPosition = Vec3(0, 4, 0);
        GameObject* display = world.CreateGameObject("CashDisplay", &canvas->transform());
        display->AddComponent<RectTransform>();
        GameObject* label = world.CreateGameObject("CashText", &display->transform());
        snake->m_cashText = label->AddComponent<Text>();

        GameObject* poolObject = world.CreateGameObject("ObjectPool");
        auto* pool = poolObject->AddComponent<ObjectPool>();
        pool->objectToPool = Prefab("Popup", [](GameObject& root) {
            root.world().CreateGameObject("Amount", &root.transform())->AddComponent<Text>();
        });
        pool->amountToPool = 2;
        GameConstants::LevelStarted = true;
        PhysicsSteps(1);  // level set-up: pool filled, canvasObj found
    }

    // The shown pop-ups under the canvas, in child order.
    std::vector<GameObject*> ShownPopups() const {
        std::vector<GameObject*> out;
        for (int i = 0; i < canvas->transform().childCount(); ++i) {
            GameObject& g = canvas->transform().GetChild(i)->gameObject();
            if (g.activeSelf() && g.name.find("Popup(Clone)") != std::string::npos) out.push_back(&g);
        }
        return out;
    }

    GameObject* canvas = nullptr;
    GameObject* mark = nullptr;
};

TEST_F(CashPopupTest, LabelShowsTheCashAndNothingBelowZero) {
    for (auto [cash, text] : {std::pair{12, "$12"}, std::pair{0, "$0"}, std::pair{-7, "$0"}}) {
        snake->UpdateScore(cash);
        EXPECT_EQ(snake->m_cashText->text, text) << cash;
    }
}

TEST_F(CashPopupTest, PopupShowsSignedAmountAtTheMarkRisesAndHidesAfterOneSecond) {
    ASSERT_EQ(snake->canvasObj.get(), canvas);
    const Vec3 at = mark->transform().position();
    snake->ItemPricePopup(5);
    snake->ItemPricePopup(-4);
    const std::vector<GameObject*> shown = ShownPopups();
    ASSERT_EQ(shown.size(), 2u);
    struct Want {
        const char* text;
        Color color;
    };
    const Want want[] = {{"+$5", Color(0, 1, 0.0509f, 1)}, {"-$4", Color(1, 0, 0, 1)}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shown[i]->transform().position(), at);
        const Text* label = shown[i]->transform().GetChild(0)->gameObject().GetComponent<Text>();
        EXPECT_EQ(label->text, want[i].text);
        EXPECT_EQ(label->color, want[i].color);
    }
    // Both copies are in use: a third change shows nothing.
    snake->ItemPricePopup(1);
    EXPECT_EQ(ShownPopups().size(), 2u);

    PhysicsSteps(45);  // 0.9 s: the tween has raised them by a whole 2 to 6 units
    for (GameObject* p : ShownPopups()) {
        const float rise = p->transform().position().y - at.y;
        EXPECT_GT(rise, 1.5f);
        EXPECT_LE(rise, 6.0f + 1e-4f);
    }
    PhysicsSteps(10);
    EXPECT_TRUE(ShownPopups().empty());
}

// The starting donut joins on the start screen, where nothing has been earned yet: the cash
// label counts it, but no "+$" floats over the start screen until the run is on.
TEST_F(CashPopupTest, TheStartingDonutJoinsWithoutAPopupAndLaterJoinsShowOne) {
    ASSERT_FALSE(GameConstants::IsPlayerMoving);
    GameObject* first = MakeDonut("Dounut_Round", head->transform().position(), "Coin");
    first->GetComponent<SnakeBody>()->m_price = 9;
    PhysicsSteps(1);
    ASSERT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_EQ(SnakeController::m_cash, 1 + 9);
    EXPECT_TRUE(ShownPopups().empty());

    GameConstants::IsPlayerMoving = true;
    MakeDonut("Dounut_Round", head->transform().position() + Vec3(0, 0, 0.4f), "Coin");
    PhysicsSteps(1);
    ASSERT_EQ(snake->BodyParts.size(), 2u);
    EXPECT_EQ(ShownPopups().size(), 1u);
}

}  // namespace
}  // namespace fl
