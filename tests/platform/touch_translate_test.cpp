/*
 * Simulates pointer drags and checks how far TouchTranslate carries its object along x. The
 * fixture fixes the screen at 540 x 960, so a drag is worth pixels / 540 * multiplier units.
 * Pointer calls come first and Frames follows, because the object's position is checked after
 * frames have run. The later tests let StartScriptedDrag produce the pointer movement from a
 * distance in world units, and check which requests it turns down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/pointer_input.h"
#include "platform/touch_translate.h"
#include "platform/ui.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// Stands in for the head's own sideways limit, which runs in Update at the default order.
class ClampX : public Behaviour {
public:
    float limit = 0.5f;
    // Works on the position already written this frame, so it limits a drag only if the drag was
    // applied before it.
    void Update() override {
        Vec3 p = transform().position();
        p.x = std::clamp(p.x, -limit, limit);
        transform().SetPosition(p);
    }
};

class TouchTranslateTest : public fl::testing::GameTest {
protected:
    void SetUp() override {
        Screen::SetSize(540, 960);
        head = world.CreateGameObject("Head");
        translate = head->AddComponent<TouchTranslate>();
        translate->multiplier = 10.0f;  // a whole screen width of drag = 10 units
        translate->damping = 10.0f;
    }

    float X() const { return head->transform().position().x; }

    // A panel covering the lower half of the screen.
    GameObject* MakeLowerPanel() {
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* panel = world.CreateGameObject("ui_Store", &canvas->transform());
        auto* rt = panel->AddComponent<RectTransform>();
        // Anchors count upwards from the bottom, while pointer y counts downwards from the top. A
        // press at y 800 therefore lands on this panel and one at y 300 is above it.
        rt->SetAnchorsAndOffsets({0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
        panel->AddComponent<Image>();
        return panel;
    }

    GameObject* head = nullptr;
    TouchTranslate* translate = nullptr;
};

TEST_F(TouchTranslateTest, DragMovesByDeltaTimesMultiplierEasedByDamping) {
    PointerInput::Press(100, 800);
    PointerInput::Move(154, 800);  // 54 px = a tenth of the width: 1 unit
    Frames(1);
    // The drag asks for 54 / 540 * 10 = 1 unit, and one frame covers the share 1 - e^(-damping *
    // kFrame) of what is left.
    EXPECT_NEAR(X(), 1.0f - std::exp(-10.0f * kFrame), 1e-5f);
    EXPECT_EQ(head->transform().position().y, 0.0f);  // only along the axis

    PointerInput::Release(154, 800);
    // Letting go does not cancel the distance still owed. The exact zero below also needs the tail
    // to be finished off, since exponential easing alone only gets closer to it.
    Frames(120);
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
    EXPECT_EQ(translate->remaining(), 0.0f);

    // Without damping the whole distance is travelled in the same frame, here backwards.
    translate->damping = 0.0f;
    PointerInput::Press(300, 800);
    PointerInput::Move(273, 800);
    Frames(1);
    // A drag of -27 px is -27 / 540 * 10 = -0.5, taken from the 1.0 reached above.
    EXPECT_NEAR(X(), 0.5f, 1e-5f);
}

TEST_F(TouchTranslateTest, PressThatStartsOnAShownPanelDoesNotSteer) {
    GameObject* panel = MakeLowerPanel();
    PointerInput::Press(100, 800);
    PointerInput::Move(300, 300);  // leaving the panel does not hand the press over
    Frames(1);
    // Ownership is settled where the press begins and holds until the release, even though the
    // pointer is now well above the panel.
    EXPECT_TRUE(world.pointer().pressOwnedByUi());
    PointerInput::Release(300, 300);
    Frames(10);
    EXPECT_EQ(X(), 0.0f);

    panel->SetActive(false);  // the same drag with the panel hidden steers
    PointerInput::Press(100, 800);
    PointerInput::Move(154, 800);
    // Press, move and release all come before the next frame, so the drag must count although the
    // pointer is already up when that frame runs.
    PointerInput::Release(154, 800);
    Frames(120);
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
}

TEST_F(TouchTranslateTest, SwitchedOffItIgnoresDragsAndDropsWhatWasStillToTravel) {
    PointerInput::Press(100, 800);
    PointerInput::Move(154, 800);
    Frames(1);
    float moved = X();
    translate->SetEnabled(false);
    // This movement happens while the component is off and the press is still held. Neither it nor
    // the rest of the first unit may be made up after switching back on.
    PointerInput::Move(400, 800);
    Frames(30);
    EXPECT_EQ(X(), moved);
    translate->SetEnabled(true);
    Frames(30);
    EXPECT_EQ(X(), moved);  // no lurch once back on
}

TEST_F(TouchTranslateTest, RunsBeforeTheHeadsClampInTheSameFrame) {
    // The clamp is created first, so creation order alone would run it first.
    auto* clampedHead = world.CreateGameObject("ClampedHead");
    clampedHead->AddComponent<ClampX>();
    auto* tt = clampedHead->AddComponent<TouchTranslate>();
    tt->multiplier = 10.0f;
    tt->damping = 0.0f;
    translate->SetEnabled(false);
    PointerInput::Press(100, 800);
    PointerInput::Move(154, 800);
    Frames(1);
    // The undamped drag moves 1 unit in this frame and the clamp cuts it to 0.5. Had the clamp run
    // first, x would read 1.0 here.
    EXPECT_FLOAT_EQ(clampedHead->transform().position().x, 0.5f);
}

TEST_F(TouchTranslateTest, ScriptedDragMovesTheAskedWorldDistance) {
    struct Case {
        float units, multiplier, damping, over;
    };
    // With 540 px of width the cases need drags of 81, about -154 and -135 px. In the last one a
    // negative multiplier turns a leftward drag into a move to the right.
    const Case cases[] = {{1.5f, 10.0f, 10.0f, 0.25f}, {-2.0f, 7.0f, 4.0f, 0.5f}, {0.75f, -3.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        translate->multiplier = c.multiplier;
        translate->damping = c.damping;
        // The cases share one head, which is not put back in between, so each distance is measured
        // from where the previous case ended.
        float start = X();
        std::string error;
        ASSERT_TRUE(StartScriptedDrag(world, c.units, c.over, std::nullopt, &error)) << error;
        Frames(2);
        // A drag given no duration must already be over after two frames, while the longer ones
        // are still being held.
        EXPECT_EQ(world.pointer().dragInProgress(), c.over > 2 * kFrame);
        Frames(300);
        EXPECT_FALSE(world.pointer().isDown());
        EXPECT_NEAR(X() - start, c.units, 1e-4f);
    }
    translate->multiplier = 10.0f;
    EXPECT_NEAR(*translate->ScreenDistanceFor(1.0f), 54.0f, 1e-4f);  // 540 px / 10
}

TEST_F(TouchTranslateTest, ScriptedDragRefusesWhatCannotWork) {
    std::string error;
    translate->multiplier = 0.0f;
    // No frame runs in this test, so each request is accepted or refused by the call itself, with
    // the reason in error.
    EXPECT_FALSE(StartScriptedDrag(world, 1.0f, 0.25f, std::nullopt, &error));
    EXPECT_NE(error.find("cannot move"), std::string::npos) << error;

    translate->multiplier = 10.0f;
    MakeLowerPanel();
    EXPECT_FALSE(StartScriptedDrag(world, 1.0f, 0.25f, std::nullopt, &error));
    EXPECT_NE(error.find("Canvas/ui_Store"), std::string::npos) << error;
    // The default start point was refused because the panel lies over it. An explicit start at y
    // 100, near the top of the screen, is clear of the panel.
    EXPECT_TRUE(StartScriptedDrag(world, 1.0f, 0.25f, Vec2(270, 100), &error)) << error;

    translate->SetEnabled(false);
    EXPECT_FALSE(StartScriptedDrag(world, 1.0f, 0.25f, Vec2(270, 100), &error));
    EXPECT_NE(error.find("no shown"), std::string::npos) << error;
}

}  // namespace
