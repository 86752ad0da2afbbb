// What the play window makes of SDL's events: pointers, the back key, focus and size. Events are
// pushed into SDL's real queue of a real window, so it needs an X server like the pixel suite.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "support/game_test.h"
#include "support/test_display.h"

using namespace fl;

namespace {

std::unique_ptr<fl::testing::TestDisplay> g_display;
SdlWindow* g_window = nullptr;

class SdlWindowEventsTest : public fl::testing::GameTest {
protected:
    static void SetUpTestSuite() {
        WindowOptions wo;
        wo.width = 200;
        wo.height = 300;
        wo.resizable = false;
        wo.msaaSamples = 0;
        g_display = std::make_unique<fl::testing::TestDisplay>(wo, fl::testing::TestDisplay::Server::Private);
        g_window = g_display->window();
    }
    static void TearDownTestSuite() {
        g_window = nullptr;
        g_display.reset();
    }
    void SetUp() override {
        if (!g_window) GTEST_SKIP() << g_display->skipReason();
        g_window->PollEvents();  // whatever the window manager said on opening
    }

    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    static void Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        Push(e);
    }
    static void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
    static std::vector<WindowEvent> Poll() { return g_window->PollEvents(); }
};

std::vector<WindowEventType> Types(const std::vector<WindowEvent>& events) {
    std::vector<WindowEventType> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
}

using T = WindowEventType;

TEST_F(SdlWindowEventsTest, MouseDragAndBackKeyBecomePointerAndBackEvents) {
    Mouse(SDL_MOUSEMOTION, 5, 5);  // hovering: not a drag
    Mouse(SDL_MOUSEBUTTONDOWN, 40, 250);
    Mouse(SDL_MOUSEMOTION, 70, 240);
    Mouse(SDL_MOUSEBUTTONUP, 90, 230);
    Key(SDL_KEYDOWN, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // held: the repeat is dropped
    Key(SDL_KEYUP, SDLK_ESCAPE);
    Key(SDL_KEYDOWN, SDLK_AC_BACK);
    Key(SDL_KEYDOWN, SDLK_SPACE);  // not ours
    auto events = Poll();
    EXPECT_EQ(Types(events), (std::vector<T>{T::PointerDown, T::PointerMove, T::PointerUp, T::BackPressed,
                                             T::BackReleased, T::BackPressed}));
    ASSERT_GE(events.size(), 3u);
    EXPECT_FLOAT_EQ(events[0].x, 40.0f);
    EXPECT_FLOAT_EQ(events[0].y, 250.0f);
    EXPECT_FLOAT_EQ(events[2].x, 90.0f);
    EXPECT_EQ(events[0].source, PointerSource::Mouse);
    Key(SDL_KEYUP, SDLK_AC_BACK);
    Poll();
}

TEST_F(SdlWindowEventsTest, LosingFocusMidDragEndsTheDragThenPausesOnceUntilResumed) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);  // still paused: reported once
    auto events = Poll();
    EXPECT_EQ(Types(events), (std::vector<T>{T::PointerDown, T::PointerUp, T::Pause}));
    EXPECT_TRUE(g_window->Paused());

    // The button-up that arrives after the drag was ended is not a second release.
    Mouse(SDL_MOUSEBUTTONUP, 100, 100);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised
    EXPECT_TRUE(Types(Poll()).empty());
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(Types(Poll()), (std::vector<T>{T::Resume}));
    EXPECT_FALSE(g_window->Paused());
}

TEST_F(SdlWindowEventsTest, FingersAreTrackedByIdAndClosingQuits) {
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    };
    finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f);  // a finger we never saw go down
    finger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
    finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 3, 0.5f, 0.75f);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    auto events = Poll();
    EXPECT_EQ(Types(events), (std::vector<T>{T::PointerDown, T::PointerMove, T::PointerUp, T::Quit}));
    ASSERT_EQ(events.size(), 4u);
    // Normalised finger positions come out in drawable pixels.
    EXPECT_FLOAT_EQ(events[0].x, 0.25f * static_cast<float>(g_window->Width()));
    EXPECT_FLOAT_EQ(events[2].y, 0.75f * static_cast<float>(g_window->Height()));
    EXPECT_EQ(events[0].pointerId, 3);
    EXPECT_EQ(events[0].source, PointerSource::Touch);
}

}  // namespace
