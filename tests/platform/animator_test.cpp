/*
 * Drives an Animator frame by frame on a small scene and checks when its clip events fire, how its
 * tracks pose objects and how its rules choose the next clip. The fixture builds a parent object
 * with one child, and tracks reach that child by its name. A test adds clips, attaches handlers,
 * advances the game time and then compares poses, event times or the current clip with values
 * worked out from the clip's keys. Game time runs on through a test, so event times are compared
 * with a start time taken just before the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class AnimatorTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        unicorn = world.CreateGameObject("Unicorn");
        rod = world.CreateGameObject("Rod", &unicorn->transform());
        anim = unicorn->AddComponent<Animator>();
    }
    // Keeps the game time of every call of the named event, for fired().
    void Record(Animator* a, const std::string& name) {
        // The handler shares ownership of the list, so it can still write after this method
        // returns. Each call starts a new list, so fired() shows the animator recorded last, while
        // earlier ones go on filling their own.
        auto times = std::make_shared<std::vector<float>>();
        a->On(name, [times] { times->push_back(Time::time()); });
        log_ = times;
    }
    // Needs an earlier Record() in the same test, because log_ is null until then.
    const std::vector<float>& fired() const { return *log_; }

    GameObject* unicorn = nullptr;
    GameObject* rod = nullptr;
    Animator* anim = nullptr;
    std::shared_ptr<std::vector<float>> log_;
};

TEST_F(AnimatorTest, EventFiresOnceAtItsTimeScaledBySpeed) {
    struct Case {
        float speed;
        int expectedCalls;
        float expectedTime;
    };
    // The event sits at 0.5 s of clip time. Speed 2 reaches it after 0.5 / 2 = 0.25 s, and speed 0
    // doesn't reach it at all, so its expected time is not read.
    for (Case c : {Case{1, 1, 0.5f}, Case{2, 1, 0.25f}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.speed);
        GameObject* go = world.CreateGameObject("Unicorn_Button");
        auto* a = go->AddComponent<Animator>();
        a->speed = c.speed;
        a->AddClip(AnimationClip("Blow").Event(0.5f, "UnicornHitEvent").SetLength(1.0f));
        Record(a, "UnicornHitEvent");
        const float start = Time::time();
        Run(2.0f);
        // An assert rather than an expect, because the next check indexes the first entry.
        ASSERT_EQ(static_cast<int>(fired().size()), c.expectedCalls);
        if (c.expectedCalls > 0) {
            EXPECT_NEAR(fired()[0] - start, c.expectedTime, 1e-4f);
        }
    }
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozenAndFiresNothing) {
    anim->AddClip(AnimationClip("Blow").Position("Rod", {{0, {0, 0, 0}}, {1, {0, 10, 0}}}).Event(0.5f, "UnicornHitEvent"));
    Record(anim, "UnicornHitEvent");
    Run(0.3f);
    anim->SetEnabled(false);
    const float frozenY = rod->transform().localPosition.y;
    // The rod climbs 10 units in 1 s, so 0.3 s into the clip it stands at 3.
    EXPECT_NEAR(frozenY, 3.0f, 1e-3f);
    Run(1.0f);
    EXPECT_TRUE(fired().empty());
    EXPECT_EQ(rod->transform().localPosition.y, frozenY);
    // Code may move a frozen animator's objects without the clip taking them back.
    rod->transform().localPosition.y = -1;
    Run(0.1f);
    EXPECT_EQ(rod->transform().localPosition.y, -1.0f);

    anim->SetEnabled(true);  // goes on from 0.3 s into the clip
    const float resumed = Time::time();
    Run(1.0f);
    ASSERT_EQ(fired().size(), 1u);
    // The event lies at 0.5 s and the clip goes on from 0.3 s, which leaves 0.2 s. Had the clip
    // started over, the wait would be 0.5 s.
    EXPECT_NEAR(fired()[0] - resumed, 0.2f, 1e-3f);
    EXPECT_TRUE(anim->clipFinished());
    EXPECT_EQ(rod->transform().localPosition, Vec3(0, 10, 0));  // holds its last pose
}

TEST_F(AnimatorTest, HiddenObjectFreezesItsAnimator) {
    anim->AddClip(AnimationClip("Swing", true).Event(0.2f, "Tick").SetLength(0.4f));
    Record(anim, "Tick");
    Run(0.1f);
    unicorn->SetActive(false);
    Run(1.0f);
    EXPECT_TRUE(fired().empty());
    unicorn->SetActive(true);
    // 0.1 s before hiding and 0.1 s after it add up to the event's 0.2 s, so the hidden second
    // must not count.
    Run(0.1f);
    EXPECT_EQ(fired().size(), 1u);
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsEveryCycleEvenInALongFrame) {
    std::vector<int> zones;
    anim->AddClip(AnimationClip("Swing", true)
                      .Event(0.0f, "Muptiplier", 2)
                      .Event(0.1f, "Muptiplier", 3)
                      .Event(0.2f, "Muptiplier", 4)
                      .SetLength(0.3f));
    anim->On("Muptiplier", [&](const AnimationEvent& e) { zones.push_back(e.intParameter); });
    Run(0.6f);  // two whole cycles
    // The last 2 belongs to the third cycle: the run ends right on 0.6 s, where the event at time
    // 0 is due again.
    EXPECT_EQ(zones, (std::vector<int>{2, 3, 4, 2, 3, 4, 2}));
    zones.clear();
    // Raises the limit on a frame's time step, so that the 0.65 s below count in full.
    world.maxDeltaTime = 1.0f;
    world.RunFrame(0.65f);  // more than two cycles in one frame
    // The frame covers 0.6 s to 1.25 s. Due in it are 3 at 0.7, 4 at 0.8, 2 at 0.9, 3 at 1.0, 4 at
    // 1.1 and 2 at 1.2. The 2 at 0.6 was already delivered and must not come twice.
    EXPECT_EQ(zones, (std::vector<int>{3, 4, 2, 3, 4, 2}));
}

TEST_F(AnimatorTest, RulesPlayClipsFromTriggersAndFlags) {
    anim->AddClip(AnimationClip("Idle", true).Position("Rod", {{0, {0, 0, 0}}}).SetLength(1));
    anim->AddClip(AnimationClip("Walk").Position("Rod", {{0, {0, 0, 0}}, {1, {15, 0, 0}}}));
    anim->AddClip(AnimationClip("Blow").Rotation("Rod", {{0, {0, 0, 0}}, {0.5f, {0, 0, 90}}}));
    anim->SetController(ClipRules().OnTrigger("Walk", "Walk").OnBool("Hit", true, "Blow").After("Blow", "Idle"));

    Frames(1);
    EXPECT_EQ(anim->currentClip(), "Idle");  // the first clip is the default

    anim->SetTrigger("Walk");
    Frames(1);
    EXPECT_EQ(anim->currentClip(), "Walk");
    EXPECT_FALSE(anim->GetTrigger("Walk"));  // consumed
    Run(0.5f);
    // The frame that consumed the trigger already moved the new clip on by one step, hence the
    // extra kFrame.
    EXPECT_NEAR(rod->transform().localPosition.x, 15 * (0.5f + kFrame), 0.01f);

    anim->SetBool("Hit", true);
    Frames(1);
    EXPECT_EQ(anim->currentClip(), "Blow");
    // The blow lasts 0.5 s, up to its last key, so 0.6 s is enough to finish it and let the After
    // rule bring back the idle clip.
    Run(0.6f);
    EXPECT_EQ(anim->currentClip(), "Idle");
    EXPECT_TRUE(anim->GetBool("Hit"));
    Run(0.5f);
    EXPECT_EQ(anim->currentClip(), "Idle");  // the flag staying on does not replay the blow

    // A trigger nobody consumes stays set until reset.
    anim->SetTrigger("Plate");
    Run(0.1f);
    EXPECT_TRUE(anim->GetTrigger("Plate"));
    anim->ResetTrigger("Plate");
    EXPECT_FALSE(anim->GetTrigger("Plate"));
}

TEST_F(AnimatorTest, TracksPoseChildObjectsAndAFullTurnPassesEveryAngle) {
    std::vector<float> weights;
    anim->AddClip(AnimationClip("Spin")
                      .Rotation("Rod", {{0, {0, 0, 0}}, {1, {0, 360, 0}}})
                      .Scale("", {{0, {1, 1, 1}}, {1, {2, 2, 2}}}, Ease::InQuad)
                      .Float("Rod", {{0, 0}, {1, 100}}, [&](GameObject&, float w) { weights.push_back(w); }));
    Run(0.5f);
    // Halfway through 0 -> 360 is a half turn, not the start again.
    EXPECT_LT(1 - std::abs(glm::dot(rod->transform().localRotation, EulerToQuat({0, 180, 0}))), 1e-5f);
    // The empty path poses the animator's own object. InQuad squares the progress: 0.5 * 0.5 =
    // 0.25 of the way from 1 to 2 gives 1.25. The Float track has no easing, so it reads 50 at the
    // same moment.
    EXPECT_NEAR(unicorn->transform().localScale.x, 1.25f, 1e-3f);
    ASSERT_FALSE(weights.empty());
    EXPECT_NEAR(weights.back(), 50.0f, 1e-3f);
}

TEST_F(AnimatorTest, ContentMistakesAreReportedOnce) {
    anim->AddClip(AnimationClip("Blow").Position("Missing/Rod", {{0, {0, 0, 0}}, {1, {1, 1, 1}}}).Event(0.1f, "Nobody"));
    EXPECT_FALSE(anim->Play("NoSuchClip"));
    anim->Play("Blow");
    Run(0.5f);
    // One line each for the unknown clip, the track path that finds no object and the event
    // without a handler. The bad track is in play for many frames, so a report per frame would
    // push the count past three.
    EXPECT_EQ(fl::testing::ErrorLines(), 3);
    EXPECT_TRUE(Log::Contains("no clip named 'NoSuchClip'"));
    EXPECT_TRUE(Log::Contains("'Missing/Rod'"));
    EXPECT_TRUE(Log::Contains("animation event 'Nobody' has no handler"));
}

TEST_F(AnimatorTest, EventsMaySwitchClipsOrDestroyTheAnimatorsObject) {
    int later = 0;
    anim->AddClip(AnimationClip("Blow")
                      .Event(0.1f, [](Animator& a) { a.Play("Done"); })
                      .Event(0.1f, [&](Animator&) { ++later; }));  // same frame, but after the switch
    // Destroys the object from inside its own animator's callback, so the animator must not touch
    // itself once the handler returns.
    anim->AddClip(AnimationClip("Done").Event(0.0f, [&](Animator& a) {
        a.gameObject().world().DestroyImmediate(&a.gameObject());
    }));
    anim->Play("Blow");
    Run(0.5f);
    // Both events are due at 0.1 s. The first one switches the clip, which must drop the rest of
    // the old clip's events even within that frame.
    EXPECT_EQ(later, 0);
    EXPECT_EQ(world.Find("Unicorn"), nullptr);
}

TEST_F(AnimatorTest, CopyAnimatesOnItsOwnAndKeepsNoHandlersOfTheOriginal) {
    anim->AddClip(AnimationClip("Blow").Position("Rod", {{0, {0, 0, 0}}, {1, {0, 4, 0}}}).Event(0.5f, "Hit"));
    anim->SetController(ClipRules().OnBool("Go", true, "Blow"));
    int originalHits = 0;
    anim->On("Hit", [&] { ++originalHits; });
    GameObject* copy = world.Instantiate(*unicorn);
    auto* copyAnim = copy->GetComponent<Animator>();
    ASSERT_NE(copyAnim, nullptr);
    int copyHits = 0;
    copyAnim->On("Hit", [&] { ++copyHits; });

    copyAnim->SetBool("Go", true);
    // The blow is the first clip and so the default one. Left enabled, the original would play it
    // too, count a hit and move its own rod.
    anim->SetEnabled(false);
    Run(1.2f);
    EXPECT_EQ(copyHits, 1);
    EXPECT_EQ(originalHits, 0);
    // Flags belong to one animator: setting it on the copy leaves the original's unset.
    EXPECT_FALSE(anim->GetBool("Go"));
    EXPECT_EQ(copy->transform().Find("Rod")->localPosition, Vec3(0, 4, 0));
    EXPECT_EQ(rod->transform().localPosition, Vec3(0, 0, 0));
}

TEST_F(AnimatorTest, AnimatorsAdvanceBeforeTheTweensOfTheFrame) {
    // An animation event that starts a tween sees it run in the same frame.
    anim->AddClip(AnimationClip("Kick").Event(0.0f, [&](Animator&) { Tween::MoveLocal(rod, {0, 0, 1}, kFrame); }));
    Frames(1);
    // The tween lasts exactly one frame, so it is complete here only if it already ran in the
    // frame that started it.
    EXPECT_EQ(rod->transform().localPosition, Vec3(0, 0, 1));
}

}  // namespace
