// Clearing away donuts that left the chain: the dropped ones at the level's end, and a single
// donut two seconds after it was sold or knocked off.
#include "support/chain_scene.h"

namespace fl {
namespace {

class DroppedPartsTest : public testing::ChainScene {};

TEST_F(DroppedPartsTest, DeleteDroppedPartsDestroysWhatIsLeftAndSkipsEntriesAlreadyGone) {
    PhysicsSteps(1);  // the level set-up of the first frame empties the chain
    GameObject* first = MakeDonut("Dounut_A", Vec3(0, 0.4f, 20), "Coin");
    GameObject* hit = MakeDonut("Dounut_Hit", Vec3(0, 0.4f, 22));
    GameObject* last = MakeDonut("Dounut_B", Vec3(0, 0.4f, 24), "Coin");
    Ref<GameObject> chained = AddToChain(Vec3(0, 0.45f, 4));
    snake->DroppedParts = {hit, first, last};
    world.Destroy(hit);  // the hit donut of a cut stays in the list as an empty entry
    PhysicsSteps(1);
    ASSERT_FALSE(snake->DroppedParts[0]);
    ASSERT_EQ(snake->DroppedParts.size(), 3u);

    snake->DeleteDroppedParts();
    EXPECT_TRUE(snake->DroppedParts.empty());
    PhysicsSteps(1);
    EXPECT_EQ(world.Find("Dounut_A"), nullptr);
    EXPECT_EQ(world.Find("Dounut_B"), nullptr);
    EXPECT_TRUE(chained) << "the chain itself is not touched";
}

TEST_F(DroppedPartsTest, DestroyPartWaitsTwoSecondsAndLetsAnAlreadyDestroyedDonutBe) {
    GameObject* sold = MakeDonut("Dounut_Sold", Vec3(0, 0.45f, 10));
    GameObject* gone = MakeDonut("Dounut_Gone", Vec3(0, 0.45f, 12));
    snake->StartCoroutine(snake->DestroyPart(sold));
    snake->StartCoroutine(snake->DestroyPart(gone));
    world.Destroy(gone);
    Ref<GameObject> soldRef = sold;
    PhysicsSteps(99);  // 1.98 s
    EXPECT_TRUE(soldRef);
    PhysicsSteps(2);
    EXPECT_FALSE(soldRef);
}

}  // namespace
}  // namespace fl
