// The layout check on small panels: each kind of fault is found and named, a clean panel passes,
// and labels are measured with the game's own font without a window.
#include "platform/ui_layout_check.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"

namespace fl {
namespace {

class UiLayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        GameObject* c = world.CreateGameObject("Canvas");
        // The canvas is given the reference size outright, so the sizes and positions in these
        // tests are in reference pixels, 1080 x 1920.
        c->AddComponent<RectTransform>()->sizeDelta = {kUiReferenceWidth, kUiReferenceHeight};
        c->AddComponent<Canvas>();
        canvas = c;
        panel = Element(canvas, "Panel", Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0));
        panel->AddComponent<Image>();  // a full-screen panel that takes every press
    }

    // Adds a child of the given size, with its position measured from the parent's centre and y
    // upwards. At (440, 910) a 200 x 100 element just touches the top-right corner of the panel.
    GameObject* Element(GameObject* parent, const char* name, Vec2 size, Vec2 at) {
        GameObject* g = world.CreateGameObject(name, &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(at);
        return g;
    }
    // The image takes the presses and the label does not, so a button counts as one control. The
    // label has the same size as the button, so its text has to fit the button's own rectangle.
    Button* AddButton(const char* name, Vec2 size, Vec2 at, const char* label = "OK") {
        GameObject* g = Element(panel, name, size, at);
        g->AddComponent<Image>();
        Text* t = Element(g, "Label", size, Vec2(0, 0))->AddComponent<Text>();
        t->text = label;
        t->fontSize = 44;
        t->raycastTarget = false;
        return g->AddComponent<Button>();
    }
    std::vector<std::string> Check(const UiLayoutCheckOptions& options = {}) {
        return CheckUiLayout(world, *panel, GameFontMeasurer(), options);
    }

    World world;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
};

// The order of the parts in the line does not matter, and an empty list counts as found.
bool Mentions(const std::string& line, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (line.find(p) == std::string::npos) return false;
    return true;
}

TEST_F(UiLayoutCheckTest, ACleanPanelPasses) {
    AddButton("Yes", Vec2(300, 140), Vec2(-180, 0), "YES");
    // The two buttons span x -330 to -30 and 30 to 330, leaving a gap of 60 between them.
    AddButton("No", Vec2(300, 140), Vec2(180, 0), "NO");
    AddButton("Edge", Vec2(200, 100), Vec2(440, 910), "EDGE");  // flush with the top-right corner
    Text* title = Element(panel, "Title", Vec2(900, 160), Vec2(0, 500))->AddComponent<Text>();
    title->text = "ARE YOU SURE?";
    title->fontSize = 90;
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(UiLayoutCheckTest, EachFaultIsOneLineNamingTheObjects) {
    // Measured from the canvas's left edge, the centre is at 540 + 500 = 1040, so the button
    // covers 940 to 1140 and sticks out by 60.
    AddButton("OffRight", Vec2(200, 100), Vec2(500, 0));
    GameObject* picture = Element(panel, "Picture", Vec2(300, 300), Vec2(0, -900));
    // Its lower edge is at -900 - 150 = -1050, 90 below the canvas edge at -960. It is reported
    // although it has no Button, because its image takes presses.
    picture->AddComponent<Image>();  // takes presses and hangs below the canvas
    GameObject* art = Element(panel, "Art", Vec2(300, 300), Vec2(0, 1000));
    art->AddComponent<Image>()->raycastTarget = false;  // decoration only: not a control
    AddButton("Left", Vec2(300, 140), Vec2(-100, -300));
    // Left reaches from x -250 to 50 and Right from -50 to 250, so they share 100 in width and the
    // full 140 in height.
    AddButton("Right", Vec2(300, 140), Vec2(100, -300));
    Button* label = AddButton("Long", Vec2(200, 80), Vec2(0, 300), "A LABEL FAR TOO LONG");
    (void)label;

    const std::vector<std::string> problems = Check();
    // Stops the test if the count is off, as the lines below index the list. Problems come grouped
    // by kind, so the label precedes the overlap although its button was added last.
    ASSERT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    EXPECT_TRUE(Mentions(problems[0], {"Canvas/Panel/OffRight", "outside", "x 940..1140"})) << problems[0];
    EXPECT_TRUE(Mentions(problems[1], {"Canvas/Panel/Picture", "outside"})) << problems[1];
    EXPECT_TRUE(Mentions(problems[2], {"Canvas/Panel/Long/Label", "\"A LABEL FAR TOO LONG\"", "200 x 80"})) << problems[2];
    EXPECT_TRUE(Mentions(problems[3], {"Canvas/Panel/Left and Canvas/Panel/Right", "overlap by 100 x 140"})) << problems[3];
}

TEST_F(UiLayoutCheckTest, OnlyControlsAFingerCanPressCountAsOverlapping) {
    AddButton("Live", Vec2(300, 140), Vec2(0, 0));
    AddButton("Greyed", Vec2(300, 140), Vec2(50, 20))->interactable = false;
    // A button whose graphics never take a press: presses pass it by.
    Button* ghost = AddButton("Ghost", Vec2(300, 140), Vec2(-50, -20));
    ghost->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(Check(), std::vector<std::string>{});
    // Switched back on, it overlaps.
    ghost->GetComponent<Image>()->raycastTarget = true;
    // The ghost now covers part of both other buttons, but the greyed one still does not count,
    // which leaves the single overlap with Live.
    EXPECT_EQ(Check().size(), 1u);
}

TEST_F(UiLayoutCheckTest, WrappedLabelsAreMeasuredOverTheirLines) {
    Text* t = Element(panel, "Note", Vec2(400, 120), Vec2(0, 0))->AddComponent<Text>();
    t->text = "Come back tomorrow for your next reward";
    t->fontSize = 40;
    t->wrap = true;
    const auto problems = Check();
    ASSERT_EQ(problems.size(), 1u) << "three lines of 40 px do not fit 120 px";
    EXPECT_TRUE(Mentions(problems[0], {"Canvas/Panel/Note", "400 x 120"})) << problems[0];
    // Only the height changes, so the width and the line breaks stay as they were and the text now
    // has room.
    t->GetComponent<RectTransform>()->sizeDelta = Vec2(400, 240);
    EXPECT_EQ(Check(), std::vector<std::string>{});
}

TEST_F(UiLayoutCheckTest, AControlUnderACoverIsReported) {
    // Counted from the top, the button's centre is at 960 + 850 = 1810, so it spans 1745 to 1875.
    // The cover starts at 1770 and hides most of it, while the button itself is still inside the
    // canvas.
    AddButton("Daily", Vec2(200, 130), Vec2(420, -850));
    UiLayoutCheckOptions options;
    options.covers.push_back({"banner", UiRect{0, 1770, 1080, 150}});
    const auto problems = Check(options);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(Mentions(problems[0], {"Canvas/Panel/Daily", "banner"})) << problems[0];
}

TEST_F(UiLayoutCheckTest, AHiddenPanelIsAProblemNotAPass) {
    panel->SetActive(false);
    // An empty list would read as a pass, so a panel that could not be checked has to produce a
    // line of its own.
    const auto problems = Check();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(Mentions(problems[0], {"Canvas/Panel", "not shown"})) << problems[0];
}

TEST(GameFontMeasurerTest, MeasuresTheGameFontWithoutAWindow) {
    TextMeasurer& m = GameFontMeasurer();
    // The arguments after the text are the font size, whether it is bold, and the width to wrap
    // at, where 0 means no wrapping.
    const auto one = m.Measure("SWIPE", 72, true, 0);
    const auto two = m.Measure("SWIPE TO PLAY", 72, true, 0);
    const auto regular = m.Measure("SWIPE TO PLAY", 72, false, 0);
    const auto small = m.Measure("SWIPE TO PLAY", 36, true, 0);
    const auto wrapped = m.Measure("SWIPE TO PLAY", 72, true, 300);
    // A measurement can fail and come back empty, so all five are checked before they are
    // dereferenced below.
    ASSERT_TRUE(one && two && regular && small && wrapped) << m.why();
    EXPECT_GT(two->x, one->x);
    EXPECT_GT(two->x, regular->x) << "bold is wider";
    // Half the font size should give about half the width. The 10% margin allows for glyph widths
    // that do not scale exactly.
    EXPECT_NEAR(small->x * 2, two->x, two->x * 0.1f);
    EXPECT_GT(two->y, 72.0f) << "a line is taller than the font size";
    EXPECT_GE(wrapped->y, 2 * two->y - 2) << "wrapped onto more lines";
    EXPECT_LE(wrapped->x, 300.0f);
    // Empty text is a successful measurement of zero size, not a failed one.
    EXPECT_EQ(m.Measure("", 40, true, 0), std::optional<Vec2>(Vec2(0, 0)));
}

}  // namespace
}  // namespace fl
