/*
 * Checks how a tree of UI objects becomes screen rectangles, a draw order, hit targets and clicks.
 * The fixture sets the screen to half the 1080 x 1920 reference canvas before each test, so
 * reference lengths are halved to get the pixels compared here. Its helpers build canvases,
 * elements and buttons in a world, which the tests then read through the layout, traversal, ray
 * cast and driver calls. Creation order matters: a sibling made later is drawn above one made
 * earlier. Queued pointer events take effect when a frame runs, whereas driver clicks act at the
 * call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/pointer_input.h"
#include "platform/ui.h"
#include "support/game_test.h"

using namespace fl;

namespace {

class UiTest : public fl::testing::GameTest {
protected:
    // The screen size is set outside the world, so it is put back here for each test; a test that
    // picks another size does not pass it on.
    void SetUp() override {
        Screen::SetSize(540, 960);  // half the reference canvas: 1 screen pixel = 2 reference pixels
    }

    // The canvas object has a RectTransform of its own and counts as an element, so element lists
    // start with it and paths begin with its name.
    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0,
                           RenderMode mode = RenderMode::ScreenSpaceOverlay) {
        GameObject* go = world.CreateGameObject(name);
        go->AddComponent<RectTransform>();
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = sortingOrder;
        c->renderMode = mode;
        return go;
    }

    // The defaults centre the element on its parent. Where the two anchors differ on an axis, the
    // size is added to the stretch between them: {0, 0} fills the parent and a negative size
    // insets it. The position runs from the anchor point to the pivot with y up, so the same
    // numbers mean another place under other anchors.
    RectTransform* MakeElement(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {0, 0},
                               Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f},
                               Vec2 pivot = {0.5f, 0.5f}) {
        GameObject* go = world.CreateGameObject(name, &parent->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(pos);
        return rt;
    }

    // The Image gives presses something to land on; the Button is then found from the graphic that
    // was hit. The listener keeps the raw pointer, so the counter must outlive the last click.
    Button* MakeButton(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos, int* clicks) {
        RectTransform* rt = MakeElement(name, parent, size, pos);
        rt->gameObject().AddComponent<Image>();
        auto* b = rt->gameObject().AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // An element without a screen rectangle records a failure and yields an empty rect, so the
    // caller goes on to its own comparison instead of reading an empty optional.
    UiRect RectOf(const RectTransform* rt) {
        auto r = ScreenRectOf(rt->gameObject(), Screen::width(), Screen::height());
        EXPECT_TRUE(r.has_value());
        return r.value_or(UiRect{});
    }
};

void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// ---- layout rules ----

struct RectCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, size, pos;
    UiRect expected;  // screen pixels on a 540 x 960 screen, y down
};

// Second row worked through: the centre lies at reference (540 + 100, 960 - 200) from the top
// left, which is (320, 380) on screen; less half of 100 x 50 that gives (270, 355).
TEST_F(UiTest, AnchorsPivotAndSizeGiveTheDocumentedScreenRect) {
    // In the inset row the anchors span 1080 x 1920 and the size of -100 leaves 980 x 1820, or 490
    // x 910 pixels with 25 free on each side. In the bottom bar the pivot sits on the lower edge,
    // so 150 pixels of height begin at 960 - 150 = 810.
    const RectCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {220, 455, 100, 50}},
        {"y up from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {100, 200}, {270, 355, 100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {10, -20}, {5, 10, 100, 50}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {100, 100}, {0, 0}, {490, 910, 50, 50}},
        {"stretched full screen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 540, 960}},
        {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}, {25, 25, 490, 910}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 300}, {0, 0}, {0, 810, 540, 150}},
    };
    GameObject* canvas = MakeCanvas("Canvas");
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = MakeElement(c.what, canvas, c.size, c.pos, c.anchorMin, c.anchorMax, c.pivot);
        ExpectRect(RectOf(rt), c.expected.x, c.expected.y, c.expected.width, c.expected.height);
        // The position reads back in the units it was set in, reference pixels from the anchor,
        // not in the screen pixels of the rectangle.
        EXPECT_NEAR(rt->anchoredPosition().x, c.pos.x, 1e-4f);
        EXPECT_NEAR(rt->anchoredPosition().y, c.pos.y, 1e-4f);
    }
}

TEST_F(UiTest, ChildRectsFollowTheirParentsPlaceAndScale) {
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* panel = MakeElement("Panel", canvas, {400, 400}, {100, 0});
    // Anchors and pivot are both at the bottom left, so the child grows up and right from the
    // panel's corner at (440, 1160): its top is at 1110, which halves to 555.
    RectTransform* corner = MakeElement("Corner", &panel->gameObject(), {50, 50}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
    // The panel's bottom-left corner is at reference (640 - 200, 960 + 200) from the top-left.
    ExpectRect(RectOf(corner), 220, 555, 25, 25);

    // A punch-scaled panel scales its children about its pivot.
    panel->transform().localScale = Vec3(2, 2, 1);
    // Doubled about its centre at (640, 960), the panel has its corner at (240, 1360) and the
    // child measures 100 x 100. Its top left is then (240, 1260), or (120, 630) on screen. No
    // frame runs in between, so the rectangle must come from the transforms as they stand.
    ExpectRect(RectOf(corner), 120, 630, 50, 50);
}

// One scale serves both axes, the smaller of width / 1080 and height / 1920. At 1000 x 960 that is
// 0.5, which gives 540 x 960 and splits the 460 spare pixels into 230 a side.
TEST_F(UiTest, ReferenceCanvasIsScaledUniformlyAndCentredOnOtherScreens) {
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* full = MakeElement("Full", canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    Screen::SetSize(1000, 960);  // wider than portrait: bars left and right
    ExpectRect(RectOf(full), 230, 0, 540, 960);
    Screen::SetSize(1080, 2400);  // taller: bars top and bottom
    ExpectRect(RectOf(full), 0, 240, 1080, 1920);
    UiScreenMapping m = UiScreenMapping::For(1080, 2400);
    // The two conversions must undo each other, including the 240 pixel bar that has to be taken
    // off and put back.
    Vec2 back = m.CanvasToScreen(m.ScreenToCanvas({123, 456}));
    EXPECT_NEAR(back.x, 123, 1e-3f);
    EXPECT_NEAR(back.y, 456, 1e-3f);
}

// Sizes and positions are world units here, untouched by the screen scale. The icon's place adds
// up along the chain: head (2, 0, 10), canvas (1, 1) and icon (-0.9, 2.5) give (2.1, 3.5, 10).
TEST_F(UiTest, WorldCanvasElementsArePlacedByTheirTransformInWorldUnits) {
    GameObject* head = world.CreateGameObject("Head");
    head->transform().localPosition = Vec3(2, 0, 10);
    GameObject* canvas = MakeCanvas("PopupCanvas", 0, RenderMode::WorldSpace);
    canvas->transform().SetParent(&head->transform(), false);
    canvas->GetComponent<RectTransform>()->sizeDelta = Vec2(0, 0);
    canvas->GetComponent<RectTransform>()->SetAnchoredPosition({1, 1});
    RectTransform* icon = MakeElement("MagnetImg", canvas, {0.5f, 0.5f}, {-0.9f, 2.5f});
    icon->gameObject().AddComponent<Image>();

    Vec3 p = icon->transform().position();
    EXPECT_NEAR(p.x, 2 + 1 - 0.9f, 1e-5f);
    EXPECT_NEAR(p.y, 1 + 2.5f, 1e-5f);
    EXPECT_NEAR(p.z, 10, 1e-5f);

    std::vector<UiElement> all = CollectUi(world, 540, 960, UiPass::WorldSpace);
    // The canvas comes first and its icon second. A shorter list ends the test here, before index
    // 1 is read.
    ASSERT_EQ(all.size(), 2u);
    const UiElement& e = all[1];
    EXPECT_TRUE(e.worldSpace);
    EXPECT_FALSE(e.hasScreenRect);  // no projection given
    EXPECT_NEAR(e.worldCorners[0].x, p.x - 0.25f, 1e-5f);  // bottom-left
    EXPECT_NEAR(e.worldCorners[2].y, p.y + 0.25f, 1e-5f);  // top-right
    // The world canvases take no presses.
    EXPECT_FALSE(UiRaycast(world, {270, 480}, 540, 960));
}

// fillAmount is used like a plain field but limits what is assigned to it. NaN has its own row
// because comparisons with it are false, so a simple range check could let it through.
TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        float set;
        float expected;
    };
    const Case cases[] = {{0.49f, 0.49f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    Image image;
    for (const Case& c : cases) {
        image.fillAmount = c.set;
        EXPECT_FLOAT_EQ(image.fillAmount, c.expected) << "set " << c.set;
    }
    image.fillAmount = 0.005f;
    // Compound assignment has to limit as well: 0.005 - 0.01 is -0.005, which must be stored as 0.
    image.fillAmount -= 0.01f;  // the countdowns step below zero on their last tick
    EXPECT_FLOAT_EQ(image.fillAmount, 0.0f);
}

TEST_F(UiTest, LayoutStacksShownChildrenWithSpacing) {
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* list = MakeElement("List", canvas, {300, 300});
    auto* layout = list->gameObject().AddComponent<LayoutGroup>();
    layout->direction = LayoutDirection::TopToBottom;
    layout->spacing = 10;
    layout->padding = 20;
    RectTransform* a = MakeElement("A", &list->gameObject(), {100, 50});
    // At 500 high this child is taller than the list, so counting it would throw B far off. Being
    // hidden, it takes up neither height nor spacing.
    RectTransform* hidden = MakeElement("Hidden", &list->gameObject(), {100, 500});
    hidden->gameObject().SetActive(false);
    RectTransform* b = MakeElement("B", &list->gameObject(), {100, 40}, {0, 0}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1});
    layout->Rebuild();
    // Top edge at +150; A's top at 150 - 20, centre 25 lower; B's top 10 below A's bottom.
    EXPECT_FLOAT_EQ(a->transform().localPosition.y, 105);
    // B's pivot is on its top edge, so its position is that edge: A ends at 130 - 50 = 80, and the
    // spacing of 10 leaves 70.
    EXPECT_FLOAT_EQ(b->transform().localPosition.y, 70);

    // A tower of plain 3D blocks, squashed to 0.3 high, grows upwards from the layout's origin.
    GameObject* tower = world.CreateGameObject("blockLayout");
    auto* stack = tower->AddComponent<LayoutGroup>();
    stack->direction = LayoutDirection::BottomToTop;
    std::vector<GameObject*> blocks;
    for (int i = 0; i < 3; ++i) {
        GameObject* block = world.CreateGameObject("Block", &tower->transform());
        // These blocks have no RectTransform, so their scale gives the height: the first centre is
        // half a block up at 0.15 and the others follow 0.3 apart.
        block->transform().localScale = Vec3(0.4f, 0.3f, 0.4f);
        blocks.push_back(block);
    }
    Frames(1);  // laid out in LateUpdate
    EXPECT_NEAR(blocks[0]->transform().localPosition.y, 0.15f, 1e-5f);
    EXPECT_NEAR(blocks[1]->transform().localPosition.y, 0.45f, 1e-5f);
    EXPECT_NEAR(blocks[2]->transform().localPosition.y, 0.75f, 1e-5f);
}

// ---- traversal ----

TEST_F(UiTest, TraversalDrawsCanvasesInSortOrderAndParentsBeforeChildren) {
    GameObject* ad = MakeCanvas("AdCanvas", 100);  // created first, still drawn last
    MakeElement("Card", ad, {10, 10})->gameObject().AddComponent<Image>();
    GameObject* menu = MakeCanvas("Canvas", 0);
    RectTransform* panel = MakeElement("Panel", menu, {10, 10});
    MakeElement("Label", &panel->gameObject(), {10, 10})->gameObject().AddComponent<Text>()->text = "49%";
    // This element has no graphic and is still expected in the list: the walk reports elements,
    // whether or not they have something to draw.
    MakeElement("Second", menu, {10, 10});
    MakeElement("Hidden", menu, {10, 10})->gameObject().SetActive(false);
    GameObject* off = MakeCanvas("Off", 50);
    // Switching off the component, with the object still active, is enough to drop the canvas and
    // its child from the walk.
    off->GetComponent<Canvas>()->SetEnabled(false);
    MakeElement("Gone", off, {10, 10});

    std::vector<std::string> order;
    ForEachUiElement(world, 540, 960, UiPass::ScreenSpace,
                     [&](const UiElement& e) { order.push_back(UiDriver::PathOf(*e.object)); });
    EXPECT_EQ(order, (std::vector<std::string>{"Canvas", "Canvas/Panel", "Canvas/Panel/Label", "Canvas/Second",
                                               "AdCanvas", "AdCanvas/Card"}));
    std::vector<UiElement> all = CollectUi(world, 540, 960);
    EXPECT_NE(all[2].text, nullptr);
    EXPECT_EQ(all[5].image, &*ad->transform().GetChild(0)->gameObject().GetComponent<Image>());
}

// ---- hit-testing ----

TEST_F(UiTest, TopmostRaycastTargetTakesThePressAndBubblesToItsButton) {
    GameObject* menu = MakeCanvas("Canvas");
    int clicks = 0;
    Button* button = MakeButton("Play", menu, {400, 200}, {0, 0}, &clicks);
    // The label has the button's size and lies above it, so it is the target, while the control
    // comes from its parent.
    RectTransform* label = MakeElement("Label", &button->gameObject(), {400, 200});
    label->gameObject().AddComponent<Text>()->text = "PLAY";
    RectTransform* glow = MakeElement("Glow", menu, {1000, 1000});  // drawn later, but not a target
    glow->gameObject().AddComponent<Image>()->raycastTarget = false;

    UiHit hit = UiRaycast(world, {270, 480}, 540, 960);
    EXPECT_EQ(hit.target, &label->gameObject());
    EXPECT_EQ(hit.control, button);
    // On screen the button spans y 430 to 530 and the glow 230 to 730, so at 700 the glow is the
    // one graphic under the point and the result is empty.
    EXPECT_FALSE(UiRaycast(world, {270, 700}, 540, 960));  // outside the button, glow ignored

    // A panel on a higher canvas covers the button.
    GameObject* ad = MakeCanvas("AdCanvas", 10);
    RectTransform* card = MakeElement("Card", ad, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    card->gameObject().AddComponent<Image>();
    // The card takes the press although it has no control to pass it to; the press does not fall
    // through to the button below.
    hit = UiRaycast(world, {270, 480}, 540, 960);
    EXPECT_EQ(hit.target, &card->gameObject());
    EXPECT_EQ(hit.control, nullptr);
}

TEST_F(UiTest, PointerClicksOnReleaseOverTheSameInteractableButton) {
    GameObject* menu = MakeCanvas("Canvas");
    int clicks = 0;
    Button* button = MakeButton("Play", menu, {400, 200}, {0, 0}, &clicks);

    PointerInput::Press(270, 480);
    Frames(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(clicks, 0);  // not on press
    // The release is at another point than the press but still inside the button, which spans x
    // 170 to 370 and y 430 to 530.
    PointerInput::Release(280, 490);
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());

    PointerInput::Press(270, 480);  // slid off before letting go
    PointerInput::Move(270, 900);
    PointerInput::Release(270, 900);
    Frames(1);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    PointerInput::Press(270, 480);
    PointerInput::Release(270, 480);
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->currentTint(), button->disabledColor);
}

TEST_F(UiTest, SliderClampsNotifiesAndFollowsThePointer) {
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* bar = MakeElement("progressBar", canvas, {1000, 100});
    bar->gameObject().AddComponent<Image>();
    RectTransform* fill = MakeElement("Fill", &bar->gameObject(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto* slider = bar->gameObject().AddComponent<Slider>();
    slider->fillRect = fill;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    slider->SetValue(0.49f);
    slider->SetValue(0.49f);  // unchanged: no second call
    // The value is limited to 1 before the listeners are told, so they receive what was stored and
    // not the 3.0 passed in.
    slider->SetValue(3.0f);
    EXPECT_EQ(seen, (std::vector<float>{0.49f, 1.0f}));
    slider->SetValue(0.25f);
    // The fill covers the left quarter of the bar: bar spans screen x 20..520.
    ExpectRect(RectOf(fill), 20, 455, 125, 50);

    // This is x = 395, and (395 - 20) / 500 = 0.75.
    PointerInput::Press(20 + 500 * 0.75f, 480);
    Frames(1);
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
    // x = 0 is off the bar, yet the slider that took the press goes on following the pointer: (0 -
    // 20) / 500 = -0.04, limited to 0.
    PointerInput::Move(0, 480);  // past the left end
    PointerInput::Release(0, 480);
    Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
}

// ---- driver ----

TEST_F(UiTest, DriverClicksByPathAndReportsWhyOthersDoNothing) {
    GameObject* canvas = MakeCanvas("Canvas");
    RectTransform* panel = MakeElement("ui_winMultiplier", canvas, {800, 800});
    int claim = 0, locked = 0, hiddenClicks = 0, offClicks = 0;
    MakeButton("ClaimButton", &panel->gameObject(), {200, 100}, {0, -200}, &claim);
    MakeButton("AdButton", &panel->gameObject(), {200, 100}, {0, 0}, &locked)->interactable = false;
    Button* off = MakeButton("OffButton", &panel->gameObject(), {200, 100}, {0, 200}, &offClicks);
    // A disabled component is reported in the same way as one whose interactable flag is false.
    off->SetEnabled(false);
    GameObject* fail = &MakeElement("ui_levelFail", canvas, {800, 800})->gameObject();
    MakeButton("Retry", fail, {200, 100}, {0, 0}, &hiddenClicks);
    fail->SetActive(false);
    MakeElement("Title", &panel->gameObject(), {10, 10});

    struct Case {
        const char* path;
        UiClickResult expected;
    };
    const Case cases[] = {
        {"Canvas/ui_winMultiplier/ClaimButton", UiClickResult::Clicked},
        {"Canvas/ui_winMultiplier/AdButton", UiClickResult::NotInteractable},
        {"Canvas/ui_winMultiplier/OffButton", UiClickResult::NotInteractable},
        {"Canvas/ui_levelFail/Retry", UiClickResult::Hidden},
        {"Canvas/ui_winMultiplier/Title", UiClickResult::NotAControl},
        {"Canvas/ui_winMultiplier/Nothing", UiClickResult::NotFound},
        {"ui_winMultiplier/ClaimButton", UiClickResult::NotFound},  // must start at the canvas
        {"Canvas/ui_winMultiplier/", UiClickResult::NotFound},
        {"Canvas//ui_winMultiplier/ClaimButton", UiClickResult::NotFound},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case, so a matching message must come from this click.
        Log::Clear();
        EXPECT_EQ(UiDriver::Click(world, c.path), c.expected) << c.path;
        EXPECT_TRUE(Log::Contains(std::string(c.path) + "': " + ToString(c.expected))) << c.path;
    }
    EXPECT_EQ(claim, 1);
    EXPECT_EQ(locked + offClicks + hiddenClicks, 0);
    // Find also returns objects that are hidden; it is Click that judges whether they are shown.
    EXPECT_EQ(UiDriver::Find(world, "Canvas/ui_levelFail/Retry"), &fail->transform().GetChild(0)->gameObject());
}

// A finger on the centre of a control presses whatever is drawn there on top.
TEST_F(UiTest, DriverClickUnderAGraphicDrawnAboveItDoesNothing) {
    GameObject* canvas = MakeCanvas("Canvas");
    int under = 0, labelled = 0, overPanel = 0, besideCover = 0;
    MakeButton("Under", canvas, {200, 100}, {0, -400}, &under);
    Button* withLabel = MakeButton("Labelled", canvas, {200, 100}, {0, 400}, &labelled);
    // Its own label takes presses too: a descendant is part of the control.
    MakeElement("Label", &withLabel->gameObject(), {200, 100})->gameObject().AddComponent<Image>();
    // Under has its centre at screen (270, 680), and this cover spans the full width from y 605 to
    // 755.
    RectTransform* cover = MakeElement("ui_useNowPanel", canvas, {1080, 300}, {0, -400});
    cover->gameObject().AddComponent<Image>();
    // A button drawn after (above) a panel that lies under it is not covered by the panel.
    MakeButton("OnTop", canvas, {200, 100}, {300, -400}, &overPanel);
    // A label that lets presses through covers nothing.
    RectTransform* see = MakeElement("SeeThrough", canvas, {400, 400}, {0, 400});
    see->gameObject().AddComponent<Text>()->raycastTarget = false;
    MakeButton("Beside", canvas, {200, 100}, {-300, 0}, &besideCover);

    Log::Clear();
    EXPECT_EQ(UiDriver::Click(world, "Canvas/Under"), UiClickResult::Covered);
    EXPECT_TRUE(Log::Contains("UI click 'Canvas/Under': covered by 'Canvas/ui_useNowPanel'"));
    EXPECT_EQ(UiDriver::Click(world, "Canvas/Labelled"), UiClickResult::Clicked);
    EXPECT_EQ(UiDriver::Click(world, "Canvas/OnTop"), UiClickResult::Clicked);

    // The ad views cover their own rectangles (screen pixels).
    UiDriver::SetCoverSource([](int, int) { return std::vector<UiCoverRect>{{"the MREC", {0, 380, 540, 200}}}; });
    // The centre of Beside is (120, 480), within the rectangle's y range of 380 to 580, so
    // something outside the UI tree can block a click too.
    EXPECT_EQ(UiDriver::Click(world, "Canvas/Beside"), UiClickResult::Covered);
    EXPECT_TRUE(Log::Contains("UI click 'Canvas/Beside': covered by the MREC"));
    // The source belongs to the driver and not to this world, so it is removed here; left in place
    // it would cover controls in later tests.
    UiDriver::SetCoverSource(nullptr);
    EXPECT_EQ(UiDriver::Click(world, "Canvas/Beside"), UiClickResult::Clicked);

    EXPECT_EQ(under, 0);
    EXPECT_EQ(labelled + overPanel + besideCover, 3);
}

TEST_F(UiTest, ListShownGivesPathsLabelsAndFills) {
    GameObject* canvas = MakeCanvas("LoadingCanvas");
    RectTransform* bar = MakeElement("Bar", canvas, {100, 10});
    bar->gameObject().AddComponent<Image>()->fillAmount = 0.49f;
    MakeElement("m_LoadingText", canvas, {100, 10})->gameObject().AddComponent<Text>()->text = "49%";
    RectTransform* gone = MakeElement("Gone", canvas, {100, 10});
    gone->gameObject().AddComponent<Text>()->text = "hidden";
    gone->gameObject().SetActive(false);

    std::vector<UiNodeInfo> shown = UiDriver::ListShown(world);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].path, "LoadingCanvas");
    EXPECT_EQ(shown[1].path, "LoadingCanvas/Bar");
    // A fill cannot be -1, so a missing value fails the comparison instead of throwing.
    EXPECT_FLOAT_EQ(shown[1].fillAmount.value_or(-1), 0.49f);
    EXPECT_EQ(shown[2].path, "LoadingCanvas/m_LoadingText");
    EXPECT_EQ(shown[2].texts, std::vector<std::string>{"49%"});
    EXPECT_FALSE(shown[2].fillAmount.has_value());
}

}  // namespace
