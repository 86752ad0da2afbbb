#pragma once
// UI widgets: canvases, rectangles, images, labels, buttons, sliders and a stacking layout, plus
// the screen rectangles the renderer and hit-testing share, and a driver that clicks controls by
// path for tests and sim scripts.
//
// Coordinates
// -----------
// Screen-space canvases are laid out on a portrait reference canvas of 1080 x 1920 pixels. The
// canvas is scaled uniformly by s = min(screenWidth / 1080, screenHeight / 1920) and centred on
// the screen, so the whole layout is always visible with its shape kept (the same rule as
// UiCanvas in render_list.h, so drawing and input agree). Inside a canvas, positions are in
// reference pixels with y UP, measured from the parent's pivot; the root canvas's rect is the
// whole reference canvas with its pivot at the centre. A screen-space canvas's own transform is
// not used for layout.
//
// World-space canvases ride in the 3D scene: every unit is a world unit and the canvas root's
// transform places it, so an element's transform IS its world pose and object tweens can move it.
//
// An element's transform localPosition is where its pivot sits relative to its parent's pivot
// (z kept). The anchored position is derived from it: the pivot's offset from the anchor
// reference point (the anchors' box inside the parent's rect, interpolated by the pivot). Set
// anchors, pivot and size before the anchored position; changing them later keeps the
// element's place, not its anchored position.
//
// Screen rectangles (UiRect) are in window pixels, origin at the top-left corner, y DOWN, the
// same as mouse and touch coordinates.
//
// Hit-testing and clicks
// ----------------------
// Only screen-space canvases take presses. The topmost shown graphic (Image or Text switched
// on, raycastTarget set) under the point takes it: canvases by descending sortingOrder (ties:
// the later created on top), inside a canvas the later-drawn element on top. The press goes to
// the nearest switched-on Button or Slider on that object or an ancestor; a button clicks on
// release when the release lands on the same button and it is still interactable. A press that
// hits any graphic belongs to the UI, whether or not a control takes it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class World;

inline constexpr float kUiReferenceWidth = 1080.0f;
inline constexpr float kUiReferenceHeight = 1920.0f;

// A rectangle on the screen in window pixels: top-left corner and size, y down.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Where the reference canvas lands on a screen of width x height pixels.
struct UiScreenMapping {
    float scale = 1;   // screen pixels per reference pixel
    Vec2 offset{0, 0};  // screen position of the reference canvas's top-left corner
    static UiScreenMapping For(int screenWidth, int screenHeight);
    // Canvas space (reference pixels from the canvas centre, y up) to screen pixels and back.
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint) const;
};

// A list of callbacks, like the on-click of a button. Invoking works on a copy, so a listener
// may add or remove listeners while it runs.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke(Args... args) const {
        std::vector<Listener> copy = listeners_;
        for (auto& fn : copy)
            if (fn) fn(args...);
    }

private:
    std::vector<Listener> listeners_;
};

// A float that always stays within 0..1 (NaN reads as 0), for fill amounts.
class Clamped01 {
public:
    Clamped01(float v = 1.0f) { *this = v; }
    Clamped01& operator=(float v) {
        v_ = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // the comparison sends NaN to 0
        return *this;
    }
    Clamped01& operator+=(float d) { return *this = v_ + d; }
    Clamped01& operator-=(float d) { return *this = v_ - d; }
    operator float() const { return v_; }

private:
    float v_ = 1.0f;
};

// ---------------------------------------------------------------------------------------------
// Components

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// Marks the root of a UI tree. A canvas inside another canvas is laid out as a plain element of
// the outer one (its own mode and order are not used). Switching it off hides its whole tree.
class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher draws later, on top, and is hit first
    // True when no ancestor carries a canvas.
    bool isRootCanvas() const;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent's rect, (0, 0) bottom-left
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};      // fraction of the own rect, (0, 0) bottom-left
    Vec2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' box (the size, with equal anchors)

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);
    // Size in the parent's units: the anchors' box in the parent's rect plus sizeDelta.
    Vec2 size() const;
    // The own rect in local units relative to the pivot: min is the bottom-left corner.
    Vec2 rectMin() const { return -pivot * size(); }
    Vec2 rectMax() const { return (Vec2(1.0f) - pivot) * size(); }
    // Anchors and both corner offsets in one go (stretching panels: anchors 0..1, offsets 0).
    void SetAnchorsAndOffsets(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax);
    // Changes the anchors (or pivot) and keeps the anchored position, not the place.
    void SetAnchorsKeepAnchoredPosition(Vec2 anchorMin, Vec2 anchorMax);
};

// Something that draws and can take presses.
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;
};

enum class FillMethod {
    Horizontal,  // origin 0: grows from the left edge; 1: from the right
    Vertical,    // origin 0: grows from the bottom edge; 1: from the top
    Radial360,   // origin 0: from 12 o'clock; 1: 3; 2: 6; 3: 9 o'clock
};

// A rectangle with a sprite (by name) tinted by `color`. A fill amount below 1 shows only that
// part, cut by fillMethod; 1 shows everything.
class Image : public Graphic {
public:
    std::string sprite;
    Clamped01 fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial fills only
    bool preserveAspect = false;
};

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A text label laid out inside its rect. fontSize is in the canvas's units (reference pixels on
// screen canvases).
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 48.0f;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool bold = true;
    bool wrap = false;
};

// A control that can be switched to non-interactable; the tint goes onto the graphics of its own
// object when drawn.
class Selectable : public Behaviour {
public:
    bool interactable = true;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Switched on, interactable and shown.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    Color currentTint() const;

private:
    friend class PointerInput;
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;
    // Runs onClick when the button can be used; returns whether it did.
    bool Press();
};

// A horizontal slider, left = minValue. It keeps fillRect stretched from the left edge to the
// value and handleRect at the value, when they are parts of the slider's own tree.
class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    // Clamps to [minValue, maxValue]; calls onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
    void Awake() override { UpdateVisuals(); }

private:
    void UpdateVisuals();
    float value_ = 0.0f;
};

// Draws the meshes of its shown children (plain objects with mesh or skinned renderers, placed in
// world units relative to this element's pivot, x right, y up, +z away from the viewer) over the
// screen UI, fitted into this element's rect: the rect's height spans `viewHeight` units, seen
// head-on without perspective, after whatever was drawn before the element and under whatever
// comes after it. The 3D scene never draws those meshes itself. A screen-space element only.
class UiMeshView : public Behaviour {
public:
    float viewHeight = 3.0f;
    void OnEnable() override { ++shown_; }
    void OnDisable() override { --shown_; }
    // How many views are shown now (the scene's mesh pass skips their meshes only then).
    static int shownCount() { return shown_; }

private:
    static inline int shown_ = 0;
};

enum class LayoutDirection { TopToBottom, BottomToTop, LeftToRight, RightToLeft };

// Stacks the shown children along one axis with `spacing` between them, starting `padding`
// in from the parent's start edge (its rect edge with a RectTransform, else its origin). A child
// with a RectTransform takes its rect's extent along the axis; a plain child (a 3D block) takes
// `itemSize`; both times its local scale. The other coordinates are left as they are. Runs
// every LateUpdate, after the tweens; Rebuild() applies it at once.
class LayoutGroup : public Behaviour {
public:
    LayoutDirection direction = LayoutDirection::TopToBottom;
    float spacing = 0.0f;
    float padding = 0.0f;
    float itemSize = 1.0f;
    void Rebuild();
    void LateUpdate() override { Rebuild(); }
};

// ---------------------------------------------------------------------------------------------
// Traversal for drawing and inspection

enum class UiPass { ScreenSpace, WorldSpace, All };

// One shown element, as the renderer needs it.
struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;  // its root canvas
    int depth = 0;                   // 0 for the canvas object itself
    bool worldSpace = false;
    // Screen canvases: the element's rect on screen (bounding box if rotated). World canvases:
    // set only when a projection was given, as the bounding box of the projected corners.
    bool hasScreenRect = false;
    UiRect screenRect;
    // World canvases: corners in world space (bottom-left, top-left, top-right, bottom-right).
    Vec3 worldCorners[4]{};
    // Screen canvases: screen pixels per canvas unit at this element (font sizes scale by it).
    float scale = 1.0f;
    float rotationDegrees = 0.0f;  // accumulated z rotation within the canvas
    const Image* image = nullptr;  // switched-on graphics of this object, if any
    const Text* text = nullptr;
    Color tint = Color::white();   // multiply graphic colours by it (button states)
};

using UiProjector = std::function<Vec2(const Vec3& world)>;

// Calls `visit` for every shown element: root canvases in sort order (screen canvases by
// sortingOrder, ties in creation order; with UiPass::All world canvases come first), inside a
// canvas parents before children, children in child order.
void ForEachUiElement(World& world, int screenWidth, int screenHeight, UiPass pass,
                      const std::function<void(const UiElement&)>& visit,
                      const UiProjector& project = nullptr);
std::vector<UiElement> CollectUi(World& world, int screenWidth, int screenHeight,
                                 UiPass pass = UiPass::ScreenSpace);
// The screen rect of one element of a screen-space canvas (empty when it is not in one).
std::optional<UiRect> ScreenRectOf(const GameObject& element, int screenWidth, int screenHeight);

// What a press at a screen point lands on.
struct UiHit {
    GameObject* target = nullptr;     // the topmost raycast-target graphic's object
    Selectable* control = nullptr;    // the button or slider that takes the press, if any
    explicit operator bool() const { return target != nullptr; }
};
UiHit UiRaycast(World& world, Vec2 screenPoint, int screenWidth, int screenHeight);

// ---------------------------------------------------------------------------------------------
// Driver for tests and sim scripts. Paths are names joined by "/", starting with the name of a
// root canvas object: "Canvas/ui_winMultiplier/ClaimButton". Hidden objects are found too.

enum class UiClickResult { Clicked, NotFound, NotAControl, Hidden, NotInteractable, Covered };
const char* ToString(UiClickResult r);

struct UiNodeInfo {
    std::string path;
    std::vector<std::string> texts;   // labels on the object
    std::optional<float> fillAmount;  // its image's fill amount
    std::optional<float> sliderValue;
    std::optional<bool> interactable;  // buttons and sliders
};

// Something drawn over the whole UI that takes presses of its own (a full-screen ad card, the
// banner, the MREC), in screen pixels.
struct UiCoverRect {
    std::string name;
    UiRect rect;
};
using UiCoverSource = std::function<std::vector<UiCoverRect>(int screenWidth, int screenHeight)>;

class UiDriver {
public:
    // The object at `path`, shown or hidden; null when no object has that path.
    static GameObject* Find(World& world, std::string_view path);
    // The path of an object from its root canvas ("" when it is under no canvas).
    static std::string PathOf(const GameObject& go);
    // Clicks the button at `path`, as a press and release on it would. Anything but Clicked
    // does nothing and writes one log line naming the path and the reason. NotFound and
    // NotAControl mean the caller asked for something that cannot exist: treat them as errors.
    // As a finger would, a click whose control's centre lies under a cover, or under a shown
    // graphic that takes presses and is drawn above the control without being the control or
    // one of its descendants, is Covered (the log names what covers it).
    static UiClickResult Click(World& world, std::string_view path);
    // What lies over the UI besides its own graphics (the ad views); none until set.
    static void SetCoverSource(UiCoverSource source);
    // Every shown object under a root canvas, in draw order.
    static std::vector<UiNodeInfo> ListShown(World& world);
};

}  // namespace fl
