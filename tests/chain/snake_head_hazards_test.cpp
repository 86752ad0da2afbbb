// The head's own contacts with knife gates, magnets and the unicorn, the hammer's strike, and
// the two timed power-ups.
#include "chain/hazard_scene.h"

#include "chain/magnet_script.h"
#include "chain/unicorn_script.h"
#include "content/sound_library.h"
#include "platform/audio.h"
#include "platform/animator.h"
#include "platform/ui.h"

namespace fl {
namespace {

// Covers what the head itself touches, namely knife gates, magnets and the unicorn, and also the
// hammer and the timed magnet and shield. Contacts are mostly passed straight to the snake's
// OnTriggerEnter and OnTriggerExit; the magnet volume test lets physics find the donut instead.
// Time is then advanced to just before and just after the moment an effect should end. Tests that
// look at the power-up icons call Icons before Begin, so the snake has them when the scene starts.
class HeadHazardsTest : public testing::HazardScene {
protected:
    // The fill image must be the icon's first child, because Fill reads child 0. The icon starts
    // hidden, so it being active shows that a power-up switched it on.
    GameObject* MakeIcon(const char* name) {
        GameObject* icon = world.CreateGameObject(name);
        icon->AddComponent<RectTransform>();
        icon->AddComponent<Image>();
        GameObject* fill = world.CreateGameObject("Fill", &icon->transform());
        fill->AddComponent<RectTransform>();
        fill->AddComponent<Image>();
        icon->SetActive(false);
        return icon;
    }
    void Icons() {
        snake->MagnetImg = MakeIcon("MagnetImg");
        snake->ShieldImg = MakeIcon("ShieldImg");
    }
    static Vec2 At(const Ref<GameObject>& icon) { return icon->GetComponent<RectTransform>()->anchoredPosition(); }
    static float Fill(const Ref<GameObject>& icon) {
        return icon->transform().GetChild(0)->gameObject().GetComponent<Image>()->fillAmount;
    }
};

TEST_F(HeadHazardsTest, AKnifeGateLiftsTheHeadToFourAndItKeepsRisingAFifthOfASecondAfterLeaving) {
    Begin();
    GameObject* gate = MakeThing("KnifeGate", "Drop");
    snake->OnTriggerEnter(C(gate));
    EXPECT_TRUE(snake->gateCrossed);
    EXPECT_TRUE(movement->jump);
    PhysicsSteps(3);  // 25 units per second: 1.5 up
    const float leftAt = head->transform().position().y;
    // Must hold for the next check to mean anything: a head already at 4 could not rise further
    // after the exit.
    ASSERT_LT(leftAt, 4.0f);
    snake->OnTriggerExit(C(gate));
    EXPECT_FALSE(snake->gateCrossed);
    // Five physics steps of 0.02 s are 0.1 s, still within the fifth of a second; the six after
    // that bring it to 0.22 s, when the jump must have ended.
    PhysicsSteps(5);
    EXPECT_GT(head->transform().position().y, leftAt) << "still rising just after the exit";
    PhysicsSteps(6);
    EXPECT_FALSE(movement->jump);
    PhysicsSteps(60);
    EXPECT_LE(head->transform().position().y, 0.0f + 0.5f) << "sinks back to the track";

    // Set without a gate, so no exit ends the rise. At 0.5 a step, 30 steps would lift the head 15
    // units, so a height near 4 shows the limit at work. The tolerance is one step.
    movement->jump = true;
    PhysicsSteps(30);
    EXPECT_NEAR(head->transform().position().y, 4.0f, 0.5f) << "the rise stops at 4";
}

TEST_F(HeadHazardsTest, ASecondKnifeGateWhileInsideTheFirstDoesNotReArmTheJump) {
    Begin();
    snake->OnTriggerEnter(C(MakeThing("KnifeGateA", "Drop")));
    // Cleared by hand while the head is still inside the first gate, so that a second arming would
    // show as true.
    movement->jump = false;
    snake->OnTriggerEnter(C(MakeThing("KnifeGateB", "Drop")));
    EXPECT_FALSE(movement->jump);
    EXPECT_EQ(PulsesOf("RigidImpact"), 1);
}

TEST_F(HeadHazardsTest, AMagnetAfterTheFinishLineIsIgnored) {
    Begin();
    // The pick-up must stay visible as well, so the contact has to be turned down before the
    // magnet is consumed.
    snake->finishlineCrossed = true;
    GameObject* m = MakeThing("MagnetPickup", "Magnet");
    snake->OnTriggerEnter(C(m));
    EXPECT_TRUE(m->activeSelf());
    EXPECT_FALSE(snake->isMagnetic);
}

TEST_F(HeadHazardsTest, UpwardDonutOnTheLastEntryChangesOnlyItsUpperLimit) {
    Begin();
    AddToChain();
    GameObject* last = AddToChain();
    // Index 1 is the last of two entries, so no donut follows it; canStack must stay true on both.
    snake->UpwardDonut(1);
    EXPECT_EQ(Body(last).UpperLimit, 2);
    EXPECT_TRUE(Body(last).canStack);
    EXPECT_TRUE(Body(snake->BodyParts[0].get()).canStack);
}

// A unicorn as the template builds one: the button's animator plays the blow on "Hit".
GameObject* MakeUnicorn(World& world, Vec3 at) {
    GameObject* u = world.CreateGameObject("Unicorn");
    u->tag = "Unicorn_Button";
    u->transform().SetPosition(at);
    u->AddComponent<BoxCollider>()->isTrigger = true;
    auto* anim = u->AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    // The event at 0.3 s releases the donuts, and the one at 0.8 s ends the blow with the sound
    // and hides the rod and the stick. The waits in the test below depend on these two times.
    anim->AddClip(AnimationClip("Blow").Event(0.3f, "UnicornHitEvent").Event(0.8f, "AnimCompletetEvent"));
    anim->SetController(ClipRules().OnBool("Hit", true, "Blow"));
    auto* script = u->AddComponent<UnicornScript>();
    script->UnicornRod = world.CreateGameObject("Rod", &u->transform());
    script->Unicorn = world.CreateGameObject("Figure", &u->transform());
    // Donuts are released around the figure and not around the root, so a unicorn at (2, 0, 60)
    // releases them around (2, 1, 60).
    script->Unicorn->transform().localPosition = Vec3(0, 1, 0);
    script->UnicornParticle = world.CreateGameObject("Puff", &u->transform());
    script->UnicornParticle->SetActive(false);
    script->Stick = world.CreateGameObject("Stick", &u->transform());
    return u;
}

TEST_F(HeadHazardsTest, TheUnicornReleasesFourDonutsThatSettleAt04AndBlowsOnlyOnce) {
    Begin();
    GameConstants::Sound = true;
    SilentAudio& audio = InstallSilentAudio();
    BuildSoundManager(world);
    gm->s_special = SoundLibrary::Get("s_special");
    // The released donut comes from index 7, so the list needs eight entries; the others stay
    // empty.
    snake->changePrefab.assign(8, Prefab());
    snake->changePrefab[7] = Prefab("Dounut_Unicorn", [](GameObject& g) { g.AddComponent<SnakeBody>(); });
    GameObject* u = MakeUnicorn(world, Vec3(2, 0, 60));
    auto* script = u->GetComponent<UnicornScript>();
    snake->OnTriggerEnter(C(u));
    // Just past the release at 0.3 s and well before the end of the blow at 0.8 s.
    Run(0.32);
    ASSERT_TRUE(script->fired);
    EXPECT_FALSE(script->Unicorn->activeSelf());
    EXPECT_TRUE(script->UnicornParticle->activeSelf());
    std::vector<GameObject*> released = world.FindGameObjectsWithTag("Coin");
    // Stops the test on a wrong count, because the loop below indexes born by the same number.
    ASSERT_EQ(released.size(), 4u);
    // Around the figure at (2, 1, 60), in the order of the offsets; the settling moves only y.
    const Vec3 born[] = {{0.75f, 0.5f, 58.75f}, {4, 2, 62}, {-0.75f, 1, 61.75f}, {2, 1.75f, 65}};
    // Height is left out because the donuts have already begun to settle by 0.32 s; the next test
    // reads it before any frame runs.
    for (size_t i = 0; i < released.size(); ++i) {
        EXPECT_NEAR(released[i]->transform().position().x, born[i].x, 1e-4f) << i;
        EXPECT_NEAR(released[i]->transform().position().z, born[i].z, 1e-4f) << i;
    }
    auto specials = [&] {
        int n = 0;
        for (const AudioEvent& e : audio.Events()) n += e.kind == "start" && e.clip == "s_special";
        return n;
    };
    EXPECT_EQ(specials(), 0) << "the sound belongs to the end of the blow";
    Run(1.0);
    for (GameObject* d : released) EXPECT_NEAR(d->transform().position().y, 0.4f, 1e-3f);
    EXPECT_FALSE(script->UnicornRod->activeSelf());
    EXPECT_FALSE(script->Stick->activeSelf());
    EXPECT_EQ(specials(), 1);

    snake->OnTriggerEnter(C(u));
    // Longer than the 0.8 s to the last event, so a second blow would have had time to release
    // donuts and play its sound.
    Run(1.5);
    EXPECT_EQ(world.FindGameObjectsWithTag("Coin").size(), 4u) << "a spent unicorn releases nothing";
    EXPECT_EQ(specials(), 1) << "nor plays its sound again";
}

TEST_F(HeadHazardsTest, UnicornDonutsStartAtTheirOffsetsAroundTheBlowAndSettleAt04) {
    Begin();
    snake->changePrefab.assign(8, Prefab());
    snake->changePrefab[7] = Prefab("Dounut_Unicorn", [](GameObject& g) { g.AddComponent<SnakeBody>(); });
    // Called directly with the blow's position, without the animation, so the starting heights can
    // be read before settling begins.
    snake->UnicornHitted(Vec3(2, 1, 60));
    const std::vector<GameObject*> released = world.FindGameObjectsWithTag("Coin");
    ASSERT_EQ(released.size(), 4u);
    const float startY[] = {0.5f, 2.0f, 1.0f, 1.75f};  // the blow's y - 0.5, + 1, + 0, + 0.75
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(released[i]->transform().position().y, startY[i], 1e-5f) << i;
    Run(1.0);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(released[i]->transform().position().y, 0.4f, 1e-4f) << i;
}

TEST_F(HeadHazardsTest, TheHammerPlaysItsParticleAtEachStrike) {
    Begin();
    GameObject* h = world.CreateGameObject("Hammer");
    auto* anim = h->AddComponent<Animator>();
    // A looping clip of 1 s with its event at 0.5 s strikes at 0.5 and 1.5 s. The next strike
    // would come at 2.5 s, so 2.1 s gives exactly two.
    anim->AddClip(AnimationClip("Swing", true).Event(0.5f, "playparticle").SetLength(1.0f));
    auto* hammer = h->AddComponent<Hammer>();
    hammer->_Hammer = h->AddComponent<ParticleSystem>();
    Run(2.1);
    EXPECT_EQ(hammer->strikes, 2);
    EXPECT_TRUE(hammer->_Hammer->isPlaying());
}

TEST_F(HeadHazardsTest, TheMagnetRunsFifteenSecondsDrainingAThirtiethPerHalfSecondAndIsNotExtended) {
    Icons();
    Begin();
    snake->StartMagnetRoutine();
    EXPECT_TRUE(snake->isMagnetic);
    EXPECT_TRUE(magnetBox->enabled());
    EXPECT_TRUE(snake->MagnetImg->activeSelf());
    EXPECT_FLOAT_EQ(Fill(snake->MagnetImg), 1.0f);
    Run(0.5);
    // Fifteen seconds are 30 half-second steps, so the first step takes the fill from 1 to 29/30.
    EXPECT_NEAR(Fill(snake->MagnetImg), 29.0f / 30.0f, 1e-5f);
    Run(4.5);
    snake->StartMagnetRoutine();  // a second magnet picked up meanwhile
    // Five seconds have passed, 0.5 + 4.5, so 10 of the 15 remain. A restart by the second magnet
    // would show 15 here.
    EXPECT_NEAR(snake->magnetRun.remaining, 10.0f, 1e-4f);
    RunUntil(15.0);
    EXPECT_TRUE(snake->isMagnetic);
    Run(0.2);
    EXPECT_FALSE(snake->isMagnetic);
    EXPECT_FALSE(magnetBox->enabled());
    EXPECT_FALSE(snake->MagnetImg->activeSelf());
    EXPECT_NEAR(snake->magnetRun.fill, 0.0f, 1e-4f);
}

TEST_F(HeadHazardsTest, AfterOneUpgradeTheShieldLastsThirteenSeconds) {
    Icons();
    Begin();
    // Set before the routine starts, because the step count is derived from it: 13 s in
    // half-second steps makes 26.
    GameConstants::shieldTime = 13.0f;
    snake->StartShieldRoutine();
    EXPECT_FLOAT_EQ(snake->shieldRun.steps, 26.0f);
    RunUntil(12.9);
    EXPECT_TRUE(snake->isShieldActive);
    RunUntil(13.2);
    EXPECT_FALSE(snake->isShieldActive);
    EXPECT_FALSE(magnetBox->enabled()) << "the shield leaves the magnet volume alone";
}

TEST_F(HeadHazardsTest, BothPowerUpsAtTheStartSitSideBySideAndGoBackToTheMiddleAtTheEnd) {
    Icons();
    Begin();
    GameConstants::magnetRecieved = true;
    GameConstants::shieldRecieved = true;
    // Starting the run switches on both power-ups marked as received; neither is started by hand
    // here.
    snake->StartMovement();
    EXPECT_EQ(At(snake->MagnetImg), Vec2(-1.3f, 2.5f));
    EXPECT_EQ(At(snake->ShieldImg), Vec2(-0.4f, 2.5f));
    // The shield ends at 10 s while the magnet still has almost 5 s left, so the magnet's icon
    // must move back to the middle while it is running.
    RunUntil(10.3);  // the shield ends first
    EXPECT_EQ(At(snake->MagnetImg), Vec2(-0.9f, 2.5f));
    EXPECT_EQ(At(snake->ShieldImg), Vec2(-0.9f, 2.5f));
}

TEST_F(HeadHazardsTest, SettingUpALevelStopsARunningMagnetSoItCannotEndTheNextOne) {
    Icons();
    Begin();
    snake->StartMagnetRoutine();
    Run(5.0);
    snake->InitializeLevel();
    EXPECT_FALSE(snake->isMagnetic);
    EXPECT_FALSE(magnetBox->enabled());
    snake->StartMagnetRoutine();  // the next level's magnet, at 5 s
    // The second magnet runs from 5 s to 20 s, so at 16 s it must still be on, while a leftover
    // countdown from the first would have switched it off at 15 s.
    RunUntil(16.0);               // the old one would have ended at 15 s
    EXPECT_TRUE(snake->isMagnetic);
    EXPECT_TRUE(magnetBox->enabled());
}

TEST_F(HeadHazardsTest, TheMagnetVolumePullsLooseDonutsInReachOnlyWhileOn) {
    auto* script = magnet->AddComponent<MagnetScript>();
    script->Snake = head;
    magnetBox->size = Vec3(11, 2, 4);
    Begin();
    GameConstants::IsPlayerMoving = false;  // the head stays where it is
    GameObject* loose = MakeDonut("Dounut_Loose", Vec3(4, 0.45f, 6));
    // Marks the donut as one that can be collected; joining the chain changes the tag to Untagged,
    // which the last check reads.
    loose->tag = "Coin";
    PhysicsSteps(3);
    EXPECT_TRUE(snake->BodyParts.empty()) << "the volume is off without a magnet";
    // Nothing else changes between the two groups of three steps, so joining the chain can be put
    // down to the volume being switched on.
    snake->StartMagnetRoutine();
    PhysicsSteps(3);
    ASSERT_EQ(snake->BodyParts.size(), 1u);
    EXPECT_EQ(snake->BodyParts[0].get(), loose);
    EXPECT_EQ(loose->tag, "Untagged");
}

}  // namespace
}  // namespace fl
