// What a level's track objects cost the frame loop: gates and hazards that only wait for a
// contact have no per-frame or per-step work; rotating pick-ups and animated hazards have one
// behaviour each that runs every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/trigger_script.h"
#include "content/templates.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/render_components.h"
#include "support/game_test.h"

namespace fl {
namespace {

class TrackFrameWork : public testing::GameTest {
protected:
    // A hidden level holding one of each template, shown once it is whole, as a level is.
    GameObject* ShowLevel(const std::vector<std::string>& names) {
        GameObject* level = world.CreateGameObject("Level");
        level->SetActive(false);
        float z = 10;
        for (const std::string& n : names) {
            const Prefab* p = Templates::Find(n);
            EXPECT_NE(p, nullptr) << n;
            if (!p) continue;
            GameObject* g = world.Instantiate(*p, &level->transform());
            g->transform().SetPosition(Vec3(0, 0, z += 10));
        }
        level->SetActive(true);
        return level;
    }
};

TEST_F(TrackFrameWork, ALevelOfGatesAndStaticHazardsAddsNoFrameWork) {
    Frames(2);
    const int before = world.BehavioursWithFrameWork();
    std::vector<std::string> still = Templates::GateNames();
    for (const char* n : {"StackVolume", "CubeBlock", "Crate", "KnifeGate", "Fork", "Trampoline"}) still.push_back(n);
    ShowLevel(still);
    Frames(2);
    EXPECT_EQ(world.BehavioursWithFrameWork(), before);
}

TEST_F(TrackFrameWork, RotatingPickUpsAndAnimatedHazardsAddOneBehaviourEach) {
    Frames(2);
    const int before = world.BehavioursWithFrameWork();
    const std::vector<std::string> moving = {"CashPickup", "MagnetPickup", "ShopStall", "MovingCube",
                                             "Hammer",     "Thief",        "Unicorn",   "Fire"};
    ShowLevel(moving);
    Frames(2);
    EXPECT_EQ(world.BehavioursWithFrameWork(), before + static_cast<int>(moving.size()));
}

// A gate that has decorated goes quiet again once its effect is over.
TEST_F(TrackFrameWork, AFryerAndAPlateGateRestAgainAfterServingADonut) {
    GameObject* level = ShowLevel({"FryerGate", "PlateGate"});
    Frames(2);
    const int resting = world.BehavioursWithFrameWork();
    auto* smoke = level->transform().GetChild(0)->gameObject().GetComponentInChildren<ParticleSystem>();
    auto* plates = level->transform().GetChild(1)->gameObject().GetComponentInChildren<Animator>(true);
    ASSERT_TRUE(smoke && plates);
    smoke->Play();
    // The gate's serve, without a donut to plate.
    GameObject* nothing = world.CreateGameObject("NotADonut");
    level->transform().GetChild(1)->gameObject().GetComponent<TriggerPlate>()->AddLayer(*nothing);
    Frames(1);
    EXPECT_EQ(world.BehavioursWithFrameWork(), resting + 2);
    Transform* topPlate = plates->transform().GetChild(2);
    ASSERT_TRUE(topPlate);
    GameObject* top = &topPlate->gameObject();
    Run(0.1);
    EXPECT_LT(top->transform().localPosition.y, 0.0f) << "the serve drops the top plate";
    Run(2.0);
    EXPECT_EQ(world.BehavioursWithFrameWork(), resting);
    EXPECT_NEAR(top->transform().localPosition.y, 0.16f, 1e-4) << "back on the stack when the animator stops";
}

}  // namespace
}  // namespace fl
