#pragma once
// A layout check for screen panels, run headless by tests (and by anything that wants to know a
// panel is usable before a player sees it). Given a screen canvas or any element under one, it
// reports every problem it finds in the shown part of that tree as one line:
//
//   - a shown control (a button, a slider, or an image that takes presses) that reaches outside
//     the 1080 x 1920 reference canvas;
//   - two shown interactable controls whose rectangles overlap (a control counts when a press
//     can reach it: some shown graphic that takes presses routes to it);
//   - a label whose text, measured with the game's font at its size, does not fit its rectangle;
//   - optionally, an interactable control under a named rectangle drawn over the UI (an ad view).
//
//   std::vector<std::string> problems = CheckUiLayout(world, *panel, GameFontMeasurer());
//   EXPECT_TRUE(problems.empty()) << fmt::format("{}", fmt::join(problems, "\n"));
//
// Everything is judged on the reference canvas (1080 x 1920 reference pixels), whatever the
// window, so a panel that passes fits every screen: the canvas scales uniformly. Lines name the
// objects by their driver path (UiDriver::PathOf).
//
// An element of a world-space canvas (the cash display over the head) is judged as the main
// camera shows it now, on the current screen: each shown image or label must lie on the reference
// canvas, and each label's text must fit its rectangle at the size it is drawn.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace fl {

class World;
class GameObject;

// Measures text the way the renderer will draw it.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height in pixels that `text` takes at `pixelSize`; with `wrapWidth` > 0 lines
    // break at that many pixels, and a '\n' always breaks one. Nothing when it cannot measure
    // (why() then says so).
    virtual std::optional<Vec2> Measure(std::string_view text, int pixelSize, bool bold, int wrapWidth) = 0;
    virtual std::string why() const { return {}; }
};

// The game's own font (the one the renderer draws with), through SDL_ttf; needs no window.
TextMeasurer& GameFontMeasurer();

// A rectangle drawn over the UI that takes presses of its own (the banner, the MREC), in
// reference pixels: top-left corner, y down, like UiRect on a 1080 x 1920 screen.
struct UiCover {
    std::string name;
    UiRect rect;
};

struct UiLayoutCheckOptions {
    std::vector<UiCover> covers;
};

// Every problem of the shown tree at `root`, one line each, in draw order; empty when the panel
// is fine. A root that is hidden or not under a screen canvas is itself one problem.
std::vector<std::string> CheckUiLayout(World& world, const GameObject& root, TextMeasurer& measurer,
                                       const UiLayoutCheckOptions& options = {});

}  // namespace fl
