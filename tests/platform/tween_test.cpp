/*
 * Starts tweens from the two families, Tween and ValueTween, steps the world by seconds or by
 * frames, and compares the object's pose or material colour with the value expected at that
 * moment. Values partway are checked with a tolerance, but most end values are checked exactly, so
 * a finishing tween must land on its target rather than on a sum of small steps. Other tests cover
 * what ends a tween early: Kill, the destruction of its target or guard, and the freeing of its
 * material. Tweens advance only while their own world runs frames, and they follow the scaled game
 * time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "platform/value_tween.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// Same orientation, whatever the quaternion's sign.
bool SameRotation(const Quat& a, const Quat& b, float eps = 1e-4f) {
    // A quaternion and its negative describe the same rotation and have a dot product of -1, hence
    // the absolute value. The default tolerance lets rotations up to about 1.6 degrees apart count
    // as equal.
    return 1.0f - std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) < eps;
}

class TweenTest : public fl::testing::GameTest {
protected:
    void SetUp() override { go = world.CreateGameObject("Donut"); }
    GameObject* go = nullptr;
};

TEST_F(TweenTest, EaseShapesTheTravelAndDefaultsToOutExpo) {
    struct Case {
        bool setEase;
        Ease ease;
        float expected;  // share of the way after 0.1 of a 1 s move
    };
    // At a tenth of the time, out-quad gives 1 - 0.9^2 = 0.19, in-quad gives 0.1^2 = 0.01 and
    // in-out-sine gives (1 - cos(0.1 pi)) / 2 = 0.0245. Only the first row leaves the ease unset,
    // to see the default.
    const Case cases[] = {
        {false, Ease::Linear, 0.5f},  // out-exponential: 1 - 2^-1
        {true, Ease::Linear, 0.1f},
        {true, Ease::OutQuad, 0.19f},
        {true, Ease::InQuad, 0.01f},
        {true, Ease::InOutSine, 0.0245f},
    };
    for (const Case& c : cases) {
        go->transform().SetPosition({0, 0, 0});
        TweenHandle h = Tween::Move(go, {10, 0, 0}, 1.0f);
        if (c.setEase) h.SetEase(c.ease);
        Run(0.1f);
        EXPECT_NEAR(go->transform().position().x, 10 * c.expected, 0.01f) << static_cast<int>(c.ease);
        // Runs past the end of the one-second move, which must then rest on exactly 10 and not
        // overshoot.
        Run(1.0f);
        EXPECT_EQ(go->transform().position().x, 10.0f);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenTest, PunchScaleSwingsAndReturnsExactlyToTheStartScale) {
    go->transform().localScale = {2, 2, 2};
    Tween::PunchScale(go, Vec3(0.6f), 0.5f);
    // Both start outside the range the scale can plausibly reach, so the first frame replaces
    // them.
    float highest = 0, lowest = 10;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        highest = std::max(highest, go->transform().localScale.x);
        lowest = std::min(lowest, go->transform().localScale.x);
    }
    EXPECT_GT(highest, 2.4f);  // swings out by most of the punch
    EXPECT_LT(lowest, 1.9f);   // elasticity 1: swings back past the start
    EXPECT_EQ(go->transform().localScale, Vec3(2, 2, 2));
    EXPECT_FALSE(Tween::IsTweening(go));
}

TEST_F(TweenTest, PunchOnARunningPunchKeepsTheRestValue) {
    // The cash label is punched at every pay-out, often mid-swing.
    Tween::PunchScale(go, Vec3(1), 0.5f);
    Run(0.03f);
    ASSERT_GT(go->transform().localScale.x, 1.2f);
    // The scale is above 1.2 here. If this punch took that as its rest value, the object would
    // stay enlarged, so the rest scale of 1 has to pass from the first punch to this one and on to
    // the shake.
    Tween::PunchScale(go, Vec3(1), 0.5f);
    Run(0.1f);
    Tween::ShakeScale(go, Vec3(0.4f), 0.5f);
    Run(1.0f);
    EXPECT_EQ(go->transform().localScale, Vec3(1, 1, 1));
}

TEST_F(TweenTest, PunchWithoutElasticityNeverSwingsPastTheStart) {
    go->transform().localPosition = {1, 0, 0};
    Tween::PunchPosition(go, {2, 0, 0}, 1.0f, 10, 0.0f);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        // Checked on every frame, because a swing past the start would be gone again by the end.
        // The small margin is for float rounding.
        EXPECT_GE(go->transform().localPosition.x, 1.0f - 1e-6f);
    }
    EXPECT_EQ(go->transform().localPosition, Vec3(1, 0, 0));
}

TEST_F(TweenTest, PunchRotationReturnsToTheStartRotation) {
    Quat start = EulerToQuat({0, 30, 0});
    go->transform().localRotation = start;
    Tween::PunchRotation(go, {0, 0, 60}, 1.8f);
    // Samples the punch partway. The next run brings the total to 1.9 s, just past its 1.8 s
    // length.
    Run(0.5f);
    EXPECT_FALSE(SameRotation(go->transform().localRotation, start));
    Run(1.4f);
    EXPECT_TRUE(SameRotation(go->transform().localRotation, start));
}

TEST_F(TweenTest, KillStopsTheTargetsTweensWhereTheyAreWithoutOnComplete) {
    GameObject* other = world.CreateGameObject("Other");
    bool completed = false;
    Tween::Move(go, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    Tween::Scale(go, 3.0f, 1.0f);
    Tween::Move(other, {0, 0, 10}, 1.0f);
    // A value tween on the same donut keeps going: only object tweens are stopped.
    ValueTween::RotateLocal(go, {0, 0, 15}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    Vec3 stoppedAt = go->transform().position();
    Vec3 scaleAt = go->transform().localScale;
    EXPECT_NEAR(stoppedAt.x, 5.0f, 0.1f);

    // Counts the move and the scale on this object. The other object's move and the value tween
    // are neither counted nor stopped, as the last two checks confirm.
    EXPECT_EQ(Tween::Kill(go), 2);
    EXPECT_FALSE(Tween::IsTweening(go));
    Run(1.0f);
    EXPECT_EQ(go->transform().position(), stoppedAt);
    EXPECT_EQ(go->transform().localScale, scaleAt);
    EXPECT_FALSE(completed);
    EXPECT_EQ(other->transform().position(), Vec3(0, 0, 10));
    EXPECT_NEAR(go->transform().localEulerAngles().z, 15.0f, 1e-3f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsOnComplete) {
    int completed = 0;
    Tween::Move(go, {4, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
    Frames(1);
    // The jump to the end and the callback both happen inside Kill, before another frame runs. The
    // later run makes sure the callback is not called a second time.
    EXPECT_EQ(Tween::Kill(go, true), 1);
    EXPECT_EQ(go->transform().position(), Vec3(4, 0, 0));
    EXPECT_EQ(completed, 1);
    Run(1.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweenOfADestroyedTargetIsDroppedSilently) {
    bool completed = false;
    Tween::Move(go, {10, 0, 0}, 1.0f).OnComplete([&] { completed = true; });
    Tween::PunchScale(go, Vec3(1), 1.0f);
    GameObject* deferred = world.CreateGameObject("Deferred");
    TweenHandle h = Tween::ShakePosition(deferred, Vec3(1), 1.0f);
    Run(0.2f);
    world.DestroyImmediate(go);  // its memory is gone now: the tweens must not touch it
    world.Destroy(deferred);     // gone at the end of this frame
    // Longer than each of the tweens, so one that had survived its target would have completed by
    // now and set the flag.
    Run(2.0f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(h.IsActive());
    // Calls on a dead tween's handle do nothing.
    h.SetEase(Ease::Linear).OnComplete([&] { completed = true; }).Kill(true);
    EXPECT_FALSE(completed);
    // Starting a tween on nothing gives an empty handle.
    EXPECT_FALSE(Tween::Move(nullptr, {1, 1, 1}, 1.0f).IsActive());
}

TEST_F(TweenTest, OnCompleteMayDestroyItsTargetAndStartNewTweens) {
    GameObject* next = world.CreateGameObject("Next");
    // The callback runs while tweens are being advanced, and it both removes tweens, through their
    // target, and adds one. The update must cope with its set of tweens changing under it.
    Tween::Move(go, {1, 0, 0}, 0.5f).OnComplete([&] {
        world.DestroyImmediate(go);
        Tween::Move(next, {0, 5, 0}, 0.5f);
    });
    Tween::Scale(go, 2.0f, 2.0f);  // still running on the object the callback destroys
    Run(1.5f);
    // go dangles once the callback has run, so the object is looked up by name and not through the
    // pointer.
    EXPECT_EQ(world.Find("Donut"), nullptr);
    EXPECT_EQ(next->transform().position(), Vec3(0, 5, 0));
}

TEST_F(TweenTest, ScaleFromStartsAtTheGivenValueAndReturnsToTheCurrentOne) {
    go->transform().localScale = {1.5f, 1.5f, 1.5f};
    // The scale held now, 1.5, becomes the end value, so it must be read before the start value is
    // written over it.
    Tween::ScaleFrom(go, {0.3f, 0.3f, 0}, 0.25f);
    EXPECT_EQ(go->transform().localScale, Vec3(0.3f, 0.3f, 0));  // at once, before any frame
    Frames(1);
    EXPECT_GT(go->transform().localScale.x, 0.3f);
    EXPECT_LT(go->transform().localScale.x, 1.5f);
    Run(0.25f);
    EXPECT_EQ(go->transform().localScale, Vec3(1.5f, 1.5f, 1.5f));
}

TEST_F(TweenTest, RotateByAFullTurnPassesEveryAngleAndEndsWhereItBegan) {
    Quat start = EulerToQuat({0, 20, 0});
    go->transform().localRotation = start;
    // Start and end are the same orientation, so blending between the two would not move at all.
    // The turn has to be followed as an angle: 20 + 90 = 110, then 200 and 290.
    Tween::RotateBy(go, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);
    const float expected[] = {110, 200, 290};
    for (float y : expected) {
        Run(0.25f);
        EXPECT_NEAR(go->transform().localEulerAngles().y, y, 0.05f);
    }
    Run(0.25f);
    EXPECT_TRUE(SameRotation(go->transform().localRotation, start));
    EXPECT_FALSE(Tween::IsTweening(go));
}

TEST_F(TweenTest, RotateTakesTheShortestWay) {
    go->transform().SetEulerAngles({0, 350, 0});
    // From 350 to 10 is 20 degrees forwards, with 0 at the halfway point. The long way round would
    // be at 180 there.
    Tween::Rotate(go, Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    // The angle may read just under 360 or just over 0, and DeltaAngle folds both to a small
    // difference.
    EXPECT_NEAR(DeltaAngle(0, go->transform().eulerAngles().y), 0.0f, 0.05f);
    Run(0.5f);
    EXPECT_TRUE(SameRotation(go->transform().rotation(), EulerToQuat({0, 10, 0})));
}

TEST_F(TweenTest, OneAxisMovesComposeAndLeaveTheOtherAxesFree) {
    go->transform().SetPosition({1, 2, 3});
    // Each of these may write only its own axis. If one wrote the whole position from its start,
    // it would undo the other move or the step along z made halfway, and z would not end at 3 + 1
    // = 4.
    Tween::MoveX(go, -4, 1.0f);
    Tween::MoveY(go, 7, 1.0f);
    Run(0.5f);
    go->transform().Translate({0, 0, 1});  // code keeps steering z meanwhile
    Run(0.6f);
    EXPECT_EQ(go->transform().position(), Vec3(-4, 7, 4));
}

TEST_F(TweenTest, DelayHoldsTheTweenAndItsStartIsReadWhenItStarts) {
    Tween::Move(go, {10, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
    Run(0.4f);
    EXPECT_EQ(go->transform().position(), Vec3(0, 0, 0));
    // Moved during the delay. Had the start been read when the tween was created, the halfway
    // check below would find 5 instead of 8.
    go->transform().SetPosition({6, 0, 0});
    Run(0.35f);  // 0.25 s into the move from 6 to 10
    EXPECT_NEAR(go->transform().position().x, 8.0f, 0.1f);
    Run(0.3f);
    EXPECT_EQ(go->transform().position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, TweensRunOnGameTime) {
    Tween::Move(go, {10, 0, 0}, 1.0f);
    Time::SetTimeScale(0);
    // Frames still run at time scale 0, but no game time passes, so the move stays at its start.
    // At scale 2, half a second of running then covers the full second.
    Run(2.0f);
    EXPECT_EQ(go->transform().position(), Vec3(0, 0, 0));
    Time::SetTimeScale(2);
    Run(0.5f);
    EXPECT_EQ(go->transform().position(), Vec3(10, 0, 0));
    // The scale is set through a static call and not on this test's world, so it is put back to
    // normal here.
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthEndsAtTheStartAndRepeatsWithTheSeed) {
    auto path = [&] {
        // The same seed and the same start position for each call, so that two runs can be
        // compared sample by sample.
        Random::InitState(42);
        go->transform().localPosition = {0, 1, 0};
        Tween::ShakePosition(go, {0, 0.4f, 0}, 0.2f);
        std::vector<float> ys;
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            ys.push_back(go->transform().localPosition.y);
            EXPECT_LE(std::abs(ys.back() - 1.0f), 0.4f + 1e-5f);
            EXPECT_EQ(go->transform().localPosition.x, 0.0f);  // no strength on x, no shake there
        }
        EXPECT_EQ(go->transform().localPosition, Vec3(0, 1, 0));
        return ys;
    };
    std::vector<float> first = path();
    // Makes sure the shake moved at all, since two flat paths would also compare equal.
    EXPECT_NE(*std::max_element(first.begin(), first.end()), *std::min_element(first.begin(), first.end()));
    EXPECT_EQ(path(), first);
}

// ---- value tweens ----

TEST_F(TweenTest, JumpLandsExactlyOnTheTargetAfterItsArcs) {
    struct Case {
        int jumps;
        float midHeightAboveLine;  // at half time
    };
    // Half time is the top of a single arc, 5 above the line, but with two jumps it is the landing
    // between the arcs, back on the line.
    for (Case c : {Case{1, 5.0f}, Case{2, 0.0f}}) {
        go->transform().SetPosition({0, 0.45f, 0});
        ValueTween::Jump(go, {3, 2, 12}, 5, c.jumps, 1.0f).SetEase(Ease::Linear);
        Run(0.5f);
        Vec3 p = go->transform().position();
        // The arc is added to a straight climb from start to target height, which is 1.225 at half
        // time.
        float lineY = LerpUnclamped(0.45f, 2.0f, 0.5f);
        EXPECT_NEAR(p.y - lineY, c.midHeightAboveLine, 0.05f) << c.jumps;
        EXPECT_NEAR(p.z, 6.0f, 0.05f);
        Run(0.5f);
        EXPECT_EQ(go->transform().position(), Vec3(3, 2, 12));
    }
}

TEST_F(TweenTest, JumpWithSnappingWritesWholeUnits) {
    ValueTween::Jump(go, {5, 0, 9}, 2.5f, 1, 1.0f, true);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        Vec3 p = go->transform().position();
        // A position equals its rounded self only if each component is whole, so this holds the
        // frames in mid-jump to whole units as well as the landing.
        EXPECT_EQ(p, glm::round(p));
    }
    EXPECT_EQ(go->transform().position(), Vec3(5, 0, 9));
}

TEST_F(TweenTest, ColourBlendUsesTheValueTweensOwnDefaultEase) {
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(Material::Create("glaze"));
    // The default is shared by value tweens everywhere, so it is saved here and restored after the
    // loop. The checks in between do not leave the test early.
    const Ease saved = ValueTween::defaultEase;
    struct Case {
        Ease defaultEase;
        float expectedGreen;  // after 0.1 of a 0.2 s blend from white to red
    };
    // Green goes from 1 to 0. At half time out-quad has covered 1 - 0.5^2 = 0.75 of the way,
    // leaving 0.25, and linear leaves 0.5.
    for (Case c : {Case{Ease::OutQuad, 0.25f}, Case{Ease::Linear, 0.5f}}) {
        ValueTween::defaultEase = c.defaultEase;
        renderer->material()->color = Color::white();
        ValueTween::BlendColor(*renderer, Color::red(), 0.2f);
        Run(0.1f);
        EXPECT_NEAR(renderer->material()->color.g, c.expectedGreen, 1e-3f);
        Run(0.1f);
        EXPECT_EQ(renderer->material()->color, Color::red());
    }
    ValueTween::defaultEase = saved;
    // Only this renderer's own copy changed.
    EXPECT_EQ(renderer->sharedMaterial()->color, Color::white());
}

TEST_F(TweenTest, ColourBlendDiesWithItsGuardOrItsMaterial) {
    auto material = Material::Create("blink");
    bool completed = false;
    ValueTween::BlendColor(material, Color::red(), 1.0f, go).OnComplete([&] { completed = true; });
    Run(0.2f);
    Color at = material->color;
    // The material is still held by this test, so only the loss of the guard object can stop the
    // blend. The colour must stay where it was.
    world.DestroyImmediate(go);
    Run(1.0f);
    EXPECT_EQ(material->color, at);
    EXPECT_FALSE(completed);

    // Without a guard the tween holds the material weakly and drops out when it is freed.
    auto temporary = Material::Create("temporary");
    TweenHandle h = ValueTween::BlendColor(temporary, Color::black(), 1.0f);
    Run(0.2f);
    temporary.reset();
    Run(1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ValueRotateTakesTheShortestWayAndValuePunchReturns) {
    go->transform().localRotation = EulerToQuat({0, 0, 350});
    ValueTween::RotateLocal(go, {0, 0, 10}, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(DeltaAngle(0, go->transform().localEulerAngles().z), 0.0f, 0.05f);
    Run(0.5f);
    // Taken from the object itself, so the punch below is compared with the rotation it really
    // started from.
    Quat landed = go->transform().localRotation;
    EXPECT_TRUE(SameRotation(landed, EulerToQuat({0, 0, 10})));

    ValueTween::PunchRotation(go, {0, 0, 60}, 1.0f, 6, 0.5f);
    EXPECT_TRUE(ValueTween::IsTweening(go));
    EXPECT_EQ(Tween::Kill(go), 0);  // not an object tween
    Run(0.3f);
    EXPECT_FALSE(SameRotation(go->transform().localRotation, landed));
    Run(0.8f);
    EXPECT_TRUE(SameRotation(go->transform().localRotation, landed));
}

TEST_F(TweenTest, EachWorldRunsItsOwnTweens) {
    Tween::Move(go, {1, 0, 0}, 0.5f);
    {
        World inner;  // becomes current; the outer world's tween does not move with it
        GameObject* g = inner.CreateGameObject("Inner");
        Tween::Move(g, {0, 2, 0}, 0.5f);
        // Steps the inner world directly, for more than the 0.5 s its tween needs, while the outer
        // world stands still.
        for (int i = 0; i < 40; ++i) inner.RunFrame(kFrame);
        EXPECT_EQ(g->transform().position(), Vec3(0, 2, 0));
        EXPECT_EQ(go->transform().position(), Vec3(0, 0, 0));
    }
    // The inner world is gone by now. The outer tween has used none of its 0.5 s, so this run is
    // enough to finish it.
    Run(0.6f);
    EXPECT_EQ(go->transform().position(), Vec3(1, 0, 0));
}

}  // namespace
