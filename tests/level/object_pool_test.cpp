/*
 * Checks ObjectPool, which keeps a set of hidden copies of a prefab and hands them out for reuse.
 * A test makes a pool, fills it with PoolObjects, then takes copies with GetPooledObject and shows
 * or hides them to mark them as used or free. The last test covers the shared instance across a
 * scene load.
 */
#include "level/object_pool.h"

#include <gtest/gtest.h>

#include "platform/world.h"
#include "support/game_test.h"

namespace fl {
namespace {

class ObjectPoolTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        popup = Prefab("PricePopup", [](GameObject&) {});
        other = Prefab("Other", [](GameObject&) {});
    }
    // Skips objects waiting to be destroyed, so copies replaced by a new fill do not count even
    // before they are gone.
    int Copies(std::string_view name) const {
        int n = 0;
        for (auto& o : world.objects())
            if (!o->destroyPending() && o->name.find(name) != std::string::npos) ++n;
        return n;
    }
    ObjectPool* MakePool(const char* name, const Prefab& what, int amount) {
        auto* pool = world.CreateGameObject(name)->AddComponent<ObjectPool>();
        pool->objectToPool = what;
        pool->amountToPool = amount;
        return pool;
    }

    Prefab popup, other;
};

TEST_F(ObjectPoolTest, PoolingTwiceLeavesExactlyTheAmountOfHiddenCopies) {
    ObjectPool* pool = MakePool("Pool", popup, 3);
    pool->PoolObjects();
    Frames(1);
    // The second fill replaces the first: three copies remain, not six.
    pool->PoolObjects();
    Frames(1);
    EXPECT_EQ(Copies("PricePopup"), 3);
    ASSERT_EQ(pool->pooledObjects.size(), 3u);
    for (auto& c : pool->pooledObjects) EXPECT_FALSE(c->activeSelf());

    // An amount of 0 empties the pool, after which a request gets null.
    pool->amountToPool = 0;
    pool->PoolObjects();
    Frames(1);
    EXPECT_EQ(Copies("PricePopup"), 0);
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
}

TEST_F(ObjectPoolTest, GetPooledObjectHandsOutHiddenCopiesInOrderUntilAllAreShown) {
    ObjectPool* pool = MakePool("Pool", popup, 2);
    pool->PoolObjects();
    GameObject* a = pool->GetPooledObject();
    ASSERT_EQ(a, pool->pooledObjects[0].get());
    // Handing out a copy does not reserve it. Its active flag alone marks it as taken, so the
    // caller must show it before asking for the next one.
    a->SetActive(true);
    GameObject* b = pool->GetPooledObject();
    ASSERT_EQ(b, pool->pooledObjects[1].get());
    b->SetActive(true);
    EXPECT_EQ(pool->GetPooledObject(), nullptr);  // all in use: the caller shows no pop-up
    a->SetActive(false);
    // The search starts from the front again, so the copy hidden last is found at index 0.
    EXPECT_EQ(pool->GetPooledObject(), a);
}

TEST_F(ObjectPoolTest, ASecondPoolRemovesItselfAndTheFirstKeepsItsSettings) {
    // The scene brings a pool with another prefab and amount, so settings leaking into the first
    // pool would show up below.
    world.RegisterScene(1, [this](World&) { MakePool("LaterPool", other, 9); });
    ObjectPool* first = MakePool("Pool", popup, 2);
    EXPECT_EQ(ObjectPool::SharedInstance.get(), first);
    world.LoadScene(1);
    Frames(2);
    ASSERT_EQ(ObjectPool::SharedInstance.get(), first);  // survived the load
    EXPECT_EQ(world.Find("LaterPool"), nullptr);
    EXPECT_EQ(Copies("LaterPool"), 0);
    EXPECT_EQ(first->objectToPool, popup);
    EXPECT_EQ(first->amountToPool, 2);
    // Filling after the load proves that the surviving pool still works, with its own prefab and
    // its amount of 2.
    first->PoolObjects();
    EXPECT_EQ(Copies("PricePopup"), 2);
}

}  // namespace
}  // namespace fl
