/*
 * Feeds control states into InputDevices and checks what the actions of an InputActionAsset make
 * of them. A test builds the asset from JSON, enables it or one map, sets controls and then
 * commits them, either with InputDevices::BeginFrame() or with Frames() once the world has the
 * devices attached. Lookups hand out plain pointers, which the tests use only while the asset is
 * alive. The device state is static and outlasts any single asset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "movement/movement_input.h"
#include "platform/engine.h"
#include "platform/input_actions.h"
#include "support/game_test.h"

using namespace fl;

namespace {

// The game's own description, as it ships inside the game.
std::unique_ptr<InputActionAsset> GameControls() {
    return InputActionAsset::FromJson(Movement::Description(), "Movement (built in)");
}

// Reads the back action in Update, the way the head's movement behaviour does.
class BackReader : public Behaviour {
public:
    // Must be set before the first frame, since Update uses it unchecked.
    InputAction* action = nullptr;
    // Each Update adds one entry to both lists, so an index is a frame number.
    std::vector<bool> pressed, pressedThisFrame;
    void Update() override {
        pressed.push_back(action->IsPressed());
        pressedThisFrame.push_back(action->WasPressedThisFrame());
    }
};

class InputActionsTest : public fl::testing::GameTest {};

TEST_F(InputActionsTest, GameMapFindsControlActionAndReportsItPressedWhileBackIsHeld) {
    world.AttachInputDevices();
    world.AttachInputDevices();  // a second attach must not commit twice a frame

    auto controls = GameControls();
    EXPECT_EQ(controls->name(), "Movement");
    InputAction* back = controls->FindAction("Control/Action", true);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ToString(), "Control/Action");
    EXPECT_EQ(back->type(), InputActionType::Button);
    // An id finds the same action as the map/action path does, with or without braces.
    EXPECT_EQ(controls->FindAction("cc690e28-8f38-4d4f-b604-06de8f4c88d5"), back);
    EXPECT_EQ(controls->FindAction("{cc690e28-8f38-4d4f-b604-06de8f4c88d5}"), back);
    EXPECT_EQ(controls->FindActionMap("76b5d293-0059-4b37-ba2a-120281f6a071")->name(), "Control");
    EXPECT_EQ(controls->FindControlSchemeIndex("Mobile"), 0);
    controls->Enable();

    BackReader* reader = world.CreateGameObject("Head")->AddComponent<BackReader>();
    reader->action = back;
    Frames(1);
    // The change is made before the frame that commits it. The four frames therefore see up, down,
    // down, up, and only the second of them is the frame of the press.
    InputDevices::SetBack(true);
    Frames(1);
    Frames(1);  // still held
    InputDevices::SetBack(false);
    Frames(1);

    EXPECT_EQ(reader->pressed, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(reader->pressedThisFrame, (std::vector<bool>{false, true, false, false}));
}

TEST_F(InputActionsTest, EscapeKeyIsAlsoBackAndAPressReleasedWithinOneFrameStillCounts) {
    auto controls = GameControls();
    controls->Enable();
    InputAction* back = controls->FindAction("Control/Action");

    InputDevices::SetControl("<Keyboard>/Escape", true);
    InputDevices::BeginFrame();
    EXPECT_TRUE(back->IsPressed());
    InputDevices::SetControl("<Keyboard>/Escape", false);
    InputDevices::BeginFrame();
    EXPECT_FALSE(back->IsPressed());

    // A tap between two frames: pressed this frame, but not held at its start.
    InputDevices::SetBack(true);
    InputDevices::SetBack(false);
    InputDevices::BeginFrame();
    EXPECT_TRUE(back->WasPressedThisFrame());
    EXPECT_FALSE(back->IsPressed());

    // Another key has no back usage.
    InputDevices::SetControl("<Keyboard>/space", true);
    InputDevices::BeginFrame();
    EXPECT_FALSE(back->IsPressed());
}

TEST_F(InputActionsTest, DisabledMapReadsNothingAndInitialStateCheckDecidesAKeyAlreadyHeld) {
    // The two descriptions differ in initialStateCheck alone, so any difference between the passes
    // comes from that flag.
    const auto Description = [](bool initialCheck) {
        return std::string(R"({"maps":[{"name":"Control","actions":[{"name":"Action","type":"Button","initialStateCheck":)") +
               (initialCheck ? "true" : "false") +
               R"(}],"bindings":[{"path":"*/{Back}","action":"Action"}]}]})";
    };
    for (bool initialCheck : {true, false}) {
        SCOPED_TRACE(initialCheck ? "initial state check" : "no initial state check");
        // A pass ends with back still held down, and the devices are shared, so the next pass has
        // to clear them first.
        InputDevices::Reset();
        auto map = InputActionAsset::FromJson(Description(initialCheck));
        InputAction* back = map->FindAction("Control/Action", true);
        InputDevices::SetBack(true);
        InputDevices::BeginFrame();
        EXPECT_FALSE(back->IsPressed()) << "disabled";

        map->FindActionMap("Control")->Enable();  // the key is already down
        InputDevices::BeginFrame();
        // With the check, a key that was down before enabling counts at the first commit. Without
        // it the key has to go up first, which is why the steps below commit a release before they
        // press again.
        EXPECT_EQ(back->IsPressed(), initialCheck);
        InputDevices::SetBack(false);
        InputDevices::BeginFrame();
        InputDevices::SetBack(true);
        InputDevices::BeginFrame();
        EXPECT_TRUE(back->IsPressed()) << "a fresh press always counts";

        map->Disable();
        // Disabling acts at once: no frame is begun in between, and the key is still down.
        EXPECT_FALSE(back->IsPressed());
        EXPECT_FALSE(map->enabled());
    }
}

TEST_F(InputActionsTest, CallbacksFollowThePressAndAListenerCanTakeItsHandlersBack) {
    auto controls = GameControls();
    InputAction* back = controls->FindAction("Control/Action");
    std::vector<std::string> calls;
    // Only the address matters. Add files the handlers under it and Remove finds them by it, so
    // both must be given the same variable.
    int listener = 0;
    for (auto* ev : {&back->started, &back->performed, &back->canceled})
        ev->Add(&listener, [&calls](const InputActionContext& ctx) {
            calls.push_back(ctx.phase == InputActionPhase::Started     ? "started"
                            : ctx.phase == InputActionPhase::Performed ? "performed"
                                                                       : "canceled");
        });
    controls->Enable();
    InputDevices::SetBack(true);
    InputDevices::BeginFrame();
    InputDevices::BeginFrame();  // held: nothing new
    InputDevices::SetBack(false);
    InputDevices::BeginFrame();
    // Three commits give three calls: the press brings started and performed, the held frame
    // nothing, and the release canceled.
    EXPECT_EQ(calls, (std::vector<std::string>{"started", "performed", "canceled"}));

    for (auto* ev : {&back->started, &back->performed, &back->canceled}) ev->Remove(&listener);
    InputDevices::SetBack(true);
    InputDevices::BeginFrame();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(InputActionsTest, MoveAxisCompositeAndBindingMask) {
    auto controls = GameControls();
    InputAction* move = controls->FindAction("Move/Action", true);
    EXPECT_EQ(move->expectedControlType(), "Axis");
    const auto bindings = move->bindings();
    // The composite takes an entry of its own ahead of its two parts, which makes three. The lines
    // below index the list, so a wrong size has to stop the test.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_TRUE(bindings[0].isComposite);
    EXPECT_EQ(bindings[1].name, "negative");
    EXPECT_EQ(bindings[2].id, "80b7f81c-90a0-4c18-8b2c-d430d2057d69");

    InputBinding byPath;
    byPath.path = "<touchscreen>/press";
    InputAction* found = nullptr;
    // Paths match without regard to case. The index counts within the found action's own bindings,
    // where 0 is the composite and 1 its negative part; the action itself comes back through the
    // second argument.
    EXPECT_EQ(controls->FindBinding(byPath, found), 1);
    EXPECT_EQ(found, move);

    controls->Enable();
    // Both parts read the same press, so the axis nets to zero: the game never reads it.
    InputDevices::SetControl("<Touchscreen>/Press", true);
    InputDevices::BeginFrame();
    EXPECT_FLOAT_EQ(move->ReadValue(), 0.0f);
    EXPECT_FALSE(controls->FindAction("Control/Action")->IsPressed());

    // A mask that no binding of the back action matches switches it off.
    InputBinding mask;
    mask.groups = "Mobile";
    controls->SetBindingMask(mask);
    InputDevices::SetBack(true);
    InputDevices::BeginFrame();
    EXPECT_FALSE(controls->FindAction("Control/Action")->IsPressed());
    // Back has been down all along, so lifting the mask makes it count at the next commit without
    // a fresh press.
    controls->SetBindingMask(std::nullopt);
    InputDevices::BeginFrame();
    EXPECT_TRUE(controls->FindAction("Control/Action")->IsPressed());
}

TEST_F(InputActionsTest, BadDescriptionsAndFailedLookupsGiveOneClearError) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // The rows go from broken syntax through a wrong overall shape to names, paths and values that
    // do not fit. The row about action 'B' also pins down how the place is spelled: the index and
    // name of the map, then the index of the binding and the field.
    const Case cases[] = {
        {R"({"maps":[)", "not valid JSON"},
        {R"([])", "expected an object"},
        {R"({"name":"M"})", "maps: missing"},
        {R"({"maps":[{"name":"C","actions":[{"name":"A","type":"Trigger"}]}]})", "unknown action type 'Trigger'"},
        {R"({"maps":[{"name":"C","actions":[{"name":"A"}],"bindings":[{"path":"*/{Back}","action":"B"}]}]})",
         "maps[0] ('C').bindings[0].action: no action 'B'"},
        {R"({"maps":[{"name":"C","actions":[{"name":"A"}],"bindings":[{"path":"Back","action":"A"}]}]})",
         "'Back' is not a control path"},
        {R"({"maps":[{"name":"C","actions":[{"name":"A","initialStateCheck":"yes"}]}]})",
         "initialStateCheck: expected true or false"},
        {R"({"maps":[{"name":"C","bindings":[{"name":"negative","path":"<Touchscreen>/Press","isPartOfComposite":true}]}]})",
         "a composite part with no composite binding before it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // EXPECT_THROW would not let the message be read, so the exception is caught by hand, and
        // ADD_FAILURE covers the case where nothing is thrown.
        try {
            InputActionAsset::FromJson(c.json, "controls.json");
            ADD_FAILURE() << "no error";
        } catch (const InputMapError& e) {
            const std::string what = e.what();
            // The second argument of FromJson has to turn up in the message, so that a reader
            // knows which description is broken.
            EXPECT_NE(what.find("controls.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }

    EXPECT_THROW(LoadInputMap("/nonexistent/controls.json"), InputMapError);
    auto controls = GameControls();
    // A failed lookup returns null unless the second argument is true; then it throws.
    EXPECT_EQ(controls->FindAction("Control/Jump"), nullptr);
    try {
        controls->FindAction("Control/Jump", true);
        ADD_FAILURE() << "no error";
    } catch (const InputMapError& e) {
        EXPECT_NE(std::string(e.what()).find("no action 'Control/Jump'"), std::string::npos) << e.what();
    }
}

}  // namespace
