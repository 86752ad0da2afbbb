/*
 * Checks the layout of one UI tree and returns each finding as a line of text. A root on a screen
 * canvas is laid out at exactly the reference size, and its controls are tested against the canvas
 * edges, against one another and against the caller's cover rectangles. A root on a world canvas
 * is instead projected through the main camera, and the resulting rectangles are converted to
 * reference pixels before the edge test. Both paths share the text measurement. A root that isn't
 * shown yields a problem rather than an empty list, so a check that looked at nothing can't pass
 * for a good layout.
 */
#include "platform/ui_layout_check.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/render_components.h"
#include "platform/world.h"

namespace fl {

namespace {

// Passed as the screen size, these give a mapping scale of min(1080 / 1080, 1920 / 1920) = 1 with
// no offset, so screen pixels equal reference pixels.
constexpr int kCanvasW = static_cast<int>(kUiReferenceWidth);
constexpr int kCanvasH = static_cast<int>(kUiReferenceHeight);
// Rectangles come out of float transforms: a hair over an edge is no fault.
constexpr float kEdgeSlack = 0.5f;

// The root counts as being under itself, because the walk starts at the object's own transform.
bool IsUnder(const GameObject& g, const GameObject& root) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

bool TakesPresses(const UiElement& e) {
    return (e.image && e.image->raycastTarget) || (e.text && e.text->raycastTarget);
}

// The control a press on `g` goes to: the nearest switched-on button or slider on it or above.
const Selectable* RoutedControl(const GameObject& g) {
    // A switched-off control doesn't stop the walk, but a non-interactable one does: it still
    // takes the press, so callers test IsInteractable() separately.
    for (const Transform* t = &g.transform(); t; t = t->parent())
        for (const Selectable* s : t->gameObject().GetComponents<Selectable>())
            if (s->enabled()) return s;
    return nullptr;
}

std::string Span(const UiRect& r) {
    return fmt::format("x {:.0f}..{:.0f}, y {:.0f}..{:.0f}", r.x, r.x + r.width, r.y, r.y + r.height);
}

// Width and height of the overlap of two rectangles, or nothing when they only touch.
std::optional<Vec2> Overlap(const UiRect& a, const UiRect& b) {
    // Spans 0..100 and 90..200 give min(100, 200) - max(0, 90) = 10; spans that are apart give a
    // negative number.
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    if (w <= kEdgeSlack || h <= kEdgeSlack) return std::nullopt;
    return Vec2(w, h);
}

bool Inside(const UiRect& r) {
    return r.x >= -kEdgeSlack && r.y >= -kEdgeSlack && r.x + r.width <= kUiReferenceWidth + kEdgeSlack &&
           r.y + r.height <= kUiReferenceHeight + kEdgeSlack;
}

// Line breaks are written as \n so that a problem stays on one line.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\"";
}

// Nested canvases are passed over because only the root canvas's mode counts. Under no canvas the
// answer is false, and the screen check then reports that there is nothing to check.
bool OnWorldCanvas(const GameObject& g) {
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->isRootCanvas())
            return c->renderMode == RenderMode::WorldSpace;
    return false;
}

// The text of `e` measured against its rectangle `r` (reference pixels) at `px`.
void CheckTextFits(const GameObject& g, const Text& t, const UiRect& r, int px, TextMeasurer& measurer,
                   std::vector<std::string>& problems) {
    // Unwrapped text passes 0, so the width of a wrapped one is kept at 1 or more even when its
    // rectangle is narrower than a pixel.
    const int wrap = t.wrap ? std::max(1, static_cast<int>(r.width)) : 0;
    if (std::optional<Vec2> size = measurer.Measure(t.text, px, t.bold, wrap)) {
        if (size->x > r.width + kEdgeSlack || size->y > r.height + kEdgeSlack)
            problems.push_back(fmt::format("{}: the text {} needs {:.0f} x {:.0f} at {} px, its rectangle is "
                                           "{:.0f} x {:.0f}",
                                           UiDriver::PathOf(g), Quoted(t.text), size->x, size->y, px, r.width,
                                           r.height));
    } else {
        problems.push_back(
            fmt::format("{}: the text {} cannot be measured ({})", UiDriver::PathOf(g), Quoted(t.text), measurer.why()));
    }
}

// A world canvas rides in the scene: what the main camera shows of its shown graphics must lie
// on the reference canvas, and its texts fit their rectangles at the size they are drawn.
std::vector<std::string> CheckWorldCanvas(World& world, const GameObject& root, TextMeasurer& measurer) {
    std::vector<std::string> problems;
    const Camera* cam = Camera::main(world);
    if (!cam || !root.activeInHierarchy()) {
        problems.push_back(fmt::format("{}: not shown, or no camera shows it, nothing to check", root.name));
        return problems;
    }
    // Unlike the screen check, this one uses the real window size, since the camera projects into
    // that window.
    const int w = Screen::width(), h = Screen::height();
    const UiScreenMapping mapping = UiScreenMapping::For(w, h);
    auto project = [&](const Vec3& p) {
        const Vec3 s = cam->WorldToScreenPoint(p);
        // Flips y from up to down: in a window 1920 high, a point at y 1900 lands 20 below the
        // top. A point not in front of the camera has no usable position and becomes NaN, which
        // the isfinite test below looks for.
        return s.z > 0 ? Vec2(s.x, static_cast<float>(h) - s.y) : Vec2(NAN, NAN);
    };
    ForEachUiElement(world, w, h, UiPass::WorldSpace, [&](const UiElement& e) {
        if (!e.hasScreenRect || !IsUnder(*e.object, root) || (!e.image && !e.text)) return;
        const GameObject& g = *e.object;
        const UiRect& s = e.screenRect;
        if (!std::isfinite(s.x) || !std::isfinite(s.y)) {
            problems.push_back(fmt::format("{}: behind the camera", UiDriver::PathOf(g)));
            return;
        }
        // Undoes the canvas mapping. In a 1080 x 2400 window the scale is 1 and the top offset
        // 240, so a screen y of 300 becomes 60.
        UiRect r;
        r.x = (s.x - mapping.offset.x) / mapping.scale;
        r.y = (s.y - mapping.offset.y) / mapping.scale;
        r.width = s.width / mapping.scale;
        r.height = s.height / mapping.scale;
        if (!Inside(r))
            problems.push_back(fmt::format("{}: reaches outside the {} x {} canvas ({})", UiDriver::PathOf(g), kCanvasW,
                                           kCanvasH, Span(r)));
        const auto* rt = g.GetComponent<RectTransform>();
        if (const Text* t = e.text; t && !t->text.empty() && rt && rt->size().y > 0) {
            // Reference pixels per canvas unit, taken from the projected height: a rectangle 2
            // units high that shows 200 pixels high gives 100, so a fontSize of 0.5 is measured at
            // 50 px. The size().y test above keeps the division from a zero height.
            const float perUnit = r.height / rt->size().y;
            const int px = std::clamp(static_cast<int>(std::lround(t->fontSize * perUnit)), 4, 512);
            CheckTextFits(g, *t, r, px, measurer, problems);
        }
    }, std::ref(project));
    return problems;
}

}  // namespace

std::vector<std::string> CheckUiLayout(World& world, const GameObject& root, TextMeasurer& measurer,
                                       const UiLayoutCheckOptions& options) {
    if (OnWorldCanvas(root)) return CheckWorldCanvas(world, root, measurer);
    std::vector<std::string> problems;
    const std::string rootPath = UiDriver::PathOf(root);
    std::vector<UiElement> elements;
    for (const UiElement& e : CollectUi(world, kCanvasW, kCanvasH, UiPass::ScreenSpace))
        if (e.hasScreenRect && IsUnder(*e.object, root)) elements.push_back(e);
    // Parents are visited before their children, so a shown root must come first in the list.
    if (elements.empty() || elements.front().object != &root) {
        problems.push_back(fmt::format("{}: not shown on a screen canvas, nothing to check",
                                       rootPath.empty() ? root.name : rootPath));
        return problems;
    }

    // Controls a finger can press, in draw order, with whether the press is live.
    struct Control {
        const GameObject* object;
        UiRect rect;
        bool interactable;
    };
    std::vector<Control> controls;
    // Controls that at least one shown graphic routes presses to. That graphic may sit on a child,
    // such as a label inside a button. Duplicates do no harm, as only membership is tested.
    std::vector<const Selectable*> pressable;
    for (const UiElement& e : elements)
        if (TakesPresses(e))
            if (const Selectable* s = RoutedControl(*e.object)) pressable.push_back(s);

    for (const UiElement& e : elements) {
        const GameObject& g = *e.object;
        const Selectable* own = nullptr;
        for (const Selectable* s : g.GetComponents<Selectable>())
            if (s->enabled()) own = s;
        // A graphic that takes presses is held to the canvas edges even when no control is on its
        // object.
        const bool isControl = own || TakesPresses(e);
        if (isControl && !Inside(e.screenRect))
            problems.push_back(fmt::format("{}: a control reaches outside the {} x {} canvas ({})", UiDriver::PathOf(g),
                                           kCanvasW, kCanvasH, Span(e.screenRect)));
        // A control that no graphic routes presses to can't be pressed, so it stays out of the
        // overlap tests.
        if (own && std::find(pressable.begin(), pressable.end(), own) != pressable.end())
            controls.push_back({&g, e.screenRect, own->IsInteractable()});

        if (const Text* t = e.text; t && !t->text.empty()) {
            // A fontSize of 48 at scale 1 is measured at 48 px, at scale 0.5 at 24 px; the result
            // is held within 4..512.
            const int px = std::clamp(static_cast<int>(std::lround(t->fontSize * e.scale)), 4, 512);
            CheckTextFits(g, *t, e.screenRect, px, measurer, problems);
        }
    }

    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i].interactable) continue;
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j) {
            if (!controls[j].interactable) continue;
            if (std::optional<Vec2> o = Overlap(controls[i].rect, controls[j].rect))
                problems.push_back(fmt::format("{} and {}: interactable controls overlap by {:.0f} x {:.0f}",
                                               UiDriver::PathOf(*controls[i].object),
                                               UiDriver::PathOf(*controls[j].object), o->x, o->y));
        }
        // Cover rectangles are compared directly with the control rectangles, so they must be in
        // reference pixels too. Non-interactable controls were skipped above and may lie under a
        // cover.
        for (const UiCover& cover : options.covers)
            if (std::optional<Vec2> o = Overlap(controls[i].rect, cover.rect))
                problems.push_back(fmt::format("{}: the {} covers {:.0f} x {:.0f} of this control",
                                               UiDriver::PathOf(*controls[i].object), cover.name, o->x, o->y));
    }
    return problems;
}

}  // namespace fl
