// The chain's bursts: where a donut joins, a golden puff; where a cut takes one, a red burst; where
// it throws the rest loose, white puffs; and none of it draws from the game's generator.
#include <gtest/gtest.h>

#include "content/chain_effects.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "support/chain_scene.h"

using namespace fl;

namespace {

class ChainEffectsTest : public fl::testing::ChainScene {
protected:
    void SetUp() override {
        ChainScene::SetUp();
        fx = BuildChainEffects(world, *snake)->GetComponent<ChainEffects>();
    }
    // Live sparks of a pool, and whether one of them is near `at`.
    static int Sparks(const std::vector<Ref<ParticleSystem>>& pool, const Vec3* at = nullptr, bool* near = nullptr) {
        int n = 0;
        for (const auto& p : pool) {
            n += p->particleCount();
            if (at && near && p->particleCount() > 0 && glm::distance(p->transform().position(), *at) < 1.0f) *near = true;
        }
        return n;
    }
    ChainEffects* fx = nullptr;
};

TEST_F(ChainEffectsTest, AJoiningDonutGetsAGoldenPuffWhereItIsAndTheGameDrawsNothingForIt) {
    Frames(1);
    EXPECT_EQ(Sparks(fx->joinBursts), 0) << "an empty chain, nothing to show";
    Random::InitState(3);
    const uint32_t expected = Random::NextU32();
    Random::InitState(3);
    const Vec3 at(1, 0.45f, 12);
    AddToChain(at);
    Frames(1);
    bool near = false;
    const Vec3 burstAt = at + Vec3(0, 0.5f, 0);
    EXPECT_GT(Sparks(fx->joinBursts, &burstAt, &near), 0);
    EXPECT_TRUE(near);
    EXPECT_EQ(Sparks(fx->lossBursts) + Sparks(fx->looseBursts), 0);
    EXPECT_EQ(Random::NextU32(), expected);

    Run(1.0);
    EXPECT_EQ(Sparks(fx->joinBursts), 0) << "a puff, not a fountain: the same chain makes no new one";
}

TEST_F(ChainEffectsTest, ACutBurstsRedAtTheHitDonutAndPuffsWhiteAtTheOnesThrownLoose) {
    Frames(1);  // the head's own start empties the chain first
    for (int i = 0; i < 3; ++i) AddToChain(Vec3(0, 0.45f, 10.0f + static_cast<float>(i)));
    Frames(1);
    ASSERT_EQ(snake->BodyParts.size(), 3u);
    const Vec3 hitAt = snake->BodyParts[1]->transform().position() + Vec3(0, 0.5f, 0);
    snake->RemoveBodyParts(1);
    Frames(1);
    bool near = false;
    EXPECT_GT(Sparks(fx->lossBursts, &hitAt, &near), 0);
    EXPECT_TRUE(near) << "the red burst is where the cut donut was";
    EXPECT_EQ(fx->looseBursts[0]->particleCount() > 0, true);
    EXPECT_EQ(fx->looseBursts[1]->particleCount() > 0, false) << "one thrown donut, one white puff";
}

TEST_F(ChainEffectsTest, DonutsHandedOverPastTheFinishLineLeaveWithoutARedBurst) {
    Frames(1);
    AddToChain(Vec3(0, 0.45f, 10));
    Frames(1);
    snake->finishlineCrossed = true;
    world.Destroy(snake->BodyParts[0].get());
    snake->BodyParts.clear();
    Frames(1);
    EXPECT_EQ(Sparks(fx->lossBursts), 0);
}

}  // namespace
