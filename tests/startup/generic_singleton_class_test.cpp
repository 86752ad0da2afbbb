/*
 * Checks that a GenericSingletonClass component keeps one instance across scene loads, drops a
 * later copy together with its game object, and creates its own object when Instance() finds none.
 */
#include "startup/generic_singleton_class.h"

#include <gtest/gtest.h>

#include "platform/device.h"
#include "platform/world.h"
#include "support/game_test.h"

namespace fl {
namespace {

class GenericSingletonTest : public testing::GameTest {};

struct Keeper : GenericSingletonClass<Keeper> {
    int setups = 0;
    int starts = 0;
    void AwakeSingleton() override { ++setups; }
    void Start() override { ++starts; }
};

TEST_F(GenericSingletonTest, ASecondCopyRemovesItsWholeObjectAndTheFirstSurvivesALoad) {
    Screen::sleepTimeout = 30;
    // Scene 0 builds a new Keeper on each load, so loading it a second time produces the duplicate
    // the test needs.
    world.RegisterScene(0, [](World& w) { w.CreateGameObject("boot")->AddComponent<Keeper>(); });
    world.RegisterScene(1, [](World& w) { w.CreateGameObject("level"); });
    world.LoadScene(0);
    world.RunFrame(0);
    Keeper* first = Keeper::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "boot");
    EXPECT_EQ(Screen::sleepTimeout, Screen::kNeverSleep);

    world.LoadScene(1);
    Frames(1);
    world.LoadScene(0);  // the boot scene again: its copy must go
    Frames(2);

    EXPECT_EQ(Keeper::Instance(), first);
    // A count of 1 shows that neither the loads nor the arrival of the copy ran the survivor's
    // set-up again.
    EXPECT_EQ(first->setups, 1);
    EXPECT_EQ(first->starts, 1);
    int boots = 0;
    // Counting objects by name also catches a copy that lost its component but left its object
    // behind.
    for (auto& o : world.objects())
        if (o->name == "boot") ++boots;
    EXPECT_EQ(boots, 1);
    EXPECT_EQ(first->gameObject().scene(), kDontDestroyScene);
}

struct Lonely : GenericSingletonClass<Lonely> {};

TEST_F(GenericSingletonTest, InstanceMakesAnObjectNamedAfterTheTypeWhenNoneExists) {
    Lonely* made = Lonely::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject().name, "Lonely");
    EXPECT_EQ(Lonely::Instance(), made);
}


}  // namespace
}  // namespace fl
