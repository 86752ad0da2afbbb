/*
 * Lays out, walks, hit-tests and drives the UI of a world. Rects are worked out on demand from
 * anchors, pivots and parent sizes; a depth-first walk of each shown root canvas turns them into
 * elements with a screen rect, and drawing lists, raycasts and the driver's listing all come from
 * that walk. Since parents are visited before children and canvases in sorting order, a later
 * element lies on top, which hit-testing relies on by searching backwards. The driver finds a
 * button by path, checks that it is shown, interactable and uncovered, and only then fires its
 * click.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/text_escape.h"
#include "platform/world.h"

namespace fl {

// ---------------------------------------------------------------------------------------------
// Geometry helpers

namespace {

const Vec2 kReferenceSize{kUiReferenceWidth, kUiReferenceHeight};

GameObject* ParentObject(const GameObject& go) {
    Transform* p = go.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

bool IsRootCanvasObject(const GameObject& go) {
    const Canvas* c = go.GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// A nested canvas fails this test whatever its render mode, so it is sized by its own
// RectTransform and not forced to the reference size.
bool IsScreenRoot(const GameObject& go) {
    const Canvas* c = go.GetComponent<Canvas>();
    return c && c->renderMode == RenderMode::ScreenSpaceOverlay && c->isRootCanvas();
}

// The root canvas object above (or at) `go`, or null.
GameObject* RootCanvasOf(const GameObject& go) {
    GameObject* found = nullptr;
    // The walk goes on to the top and keeps overwriting the result, so the outermost canvas wins
    // over nested ones. Switched-off canvases count too.
    for (GameObject* g = const_cast<GameObject*>(&go); g; g = ParentObject(*g))
        if (g->GetComponent<Canvas>()) found = g;
    return found;
}

// Size of an object's rect in its parent's units. The screen root is always the reference
// canvas; an object without a RectTransform is a point.
Vec2 RectSizeOf(const GameObject& go) {
    if (IsScreenRoot(go)) return kReferenceSize;
    const RectTransform* rt = go.GetComponent<RectTransform>();
    if (!rt) return Vec2(0.0f);
    // Recurses up to the screen root or to an ancestor without a RectTransform. With a parent 400
    // wide, anchors 0.25 to 0.75 and a sizeDelta of 20, the width is 400 * 0.5 + 20 = 220. With
    // equal anchors the parent's size drops out and sizeDelta is the size.
    GameObject* parent = ParentObject(go);
    Vec2 parentSize = parent ? RectSizeOf(*parent) : Vec2(0.0f);
    return parentSize * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
}

Vec2 PivotOf(const GameObject& go) {
    if (IsScreenRoot(go)) return Vec2(0.5f);
    const RectTransform* rt = go.GetComponent<RectTransform>();
    return rt ? rt->pivot : Vec2(0.5f);
}

// Where the anchored position of `rt` is measured from, in the parent's local units.
Vec2 AnchorReference(const RectTransform& rt) {
    GameObject* parent = ParentObject(rt.gameObject());
    if (!parent || IsScreenRoot(rt.gameObject())) return Vec2(0.0f);
    Vec2 ps = RectSizeOf(*parent);
    Vec2 parentMin = -PivotOf(*parent) * ps;
    // When the anchors are apart, the reference lies between them at the share given by the pivot.
    // For a parent 400 wide with pivot 0.5, parentMin is -200; both anchors at 1 give -200 + 400 =
    // 200, the parent's right edge.
    Vec2 anchor = rt.anchorMin + (rt.anchorMax - rt.anchorMin) * rt.pivot;
    return parentMin + anchor * ps;
}

// Scale is applied first, then rotation, then translation. Multiplied onto the parent's matrix,
// this carries points from the object's space to the parent's.
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.localPosition) * glm::mat4_cast(t.localRotation) *
           glm::scale(Mat4(1.0f), t.localScale);
}

// Whether switched-off canvases or inactive objects hide `go`.
bool IsShown(const GameObject& go) {
    if (!go.activeInHierarchy() || go.destroyPending()) return false;
    // The active check above knows nothing of canvas components, so each ancestor's canvas is
    // looked at as well, the object's own included.
    for (const GameObject* g = &go; g; g = ParentObject(*g))
        if (const Canvas* c = g->GetComponent<Canvas>(); c && !c->enabled()) return false;
    return true;
}

const Image* ShownImage(const GameObject& go) {
    const Image* i = go.GetComponent<Image>();
    return i && i->enabled() ? i : nullptr;
}

const Text* ShownText(const GameObject& go) {
    const Text* t = go.GetComponent<Text>();
    return t && t->enabled() ? t : nullptr;
}

// Holds raw pointers into the world, so an entry is good only for the pass that gathered it.
struct CanvasEntry {
    GameObject* object;
    const Canvas* canvas;
    // Index in the world's object list. It is unique within a list, so no two entries compare
    // equal and the unstable sort still gives one fixed result.
    size_t order;  // creation order, for ties
};

// Shown root canvases of one kind into `list`, sorted by sortingOrder (stable in creation order).
void RootCanvases(World& world, bool worldSpace, std::vector<CanvasEntry>& list) {
    // Clearing keeps the capacity, which is what lets a leased list be refilled without a new
    // allocation.
    list.clear();
    const auto& objects = world.objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* go = objects[i].get();
        if (!go->activeInHierarchy() || go->destroyPending()) continue;
        const Canvas* c = go->GetComponent<Canvas>();
        if (!c || !c->enabled() || !c->isRootCanvas()) continue;
        // Everything that is not WorldSpace goes into the screen list, so each shown root canvas
        // lands in exactly one of the two kinds.
        if ((c->renderMode == RenderMode::WorldSpace) != worldSpace) continue;
        list.push_back({go, c, i});
    }
    // Ties by creation order by hand: a stable sort takes a buffer from the heap on every call.
    std::sort(list.begin(), list.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        return a.canvas->sortingOrder != b.canvas->sortingOrder ? a.canvas->sortingOrder < b.canvas->sortingOrder
                                                                : a.order < b.order;
    });
}

// Canvas lists kept between calls, one per nesting level (a visitor may walk the UI in turn),
// so drawing every frame does not allocate.
class CanvasListLease {
public:
    CanvasListLease() {
        // Grows the pool only when this nesting level is reached for the first time on the thread.
        // If a visitor at level 0 calls CollectUi, that call takes list 1 and leaves the outer
        // list, still being iterated, untouched.
        if (Pool().size() <= Depth()) Pool().emplace_back();
        list_ = &Pool()[Depth()++];
    }
    // Gives the level back but keeps its list for the next lease. This needs leases to end in
    // reverse order of their start, as local variables do.
    ~CanvasListLease() { --Depth(); }
    std::vector<CanvasEntry>& list() { return *list_; }

private:
    // It has to be a deque: adding at its end leaves existing elements in place, so the list_
    // pointers of outer leases stay valid. A vector would move them when it grows.
    static std::deque<std::vector<CanvasEntry>>& Pool() {
        static thread_local std::deque<std::vector<CanvasEntry>> pool;
        return pool;
    }
    static size_t& Depth() {
        static thread_local size_t depth = 0;
        return depth;
    }
    std::vector<CanvasEntry>* list_;
};

// What stays the same for one canvas during the recursion. The pointers are borrowed from the
// caller and must outlive the walk.
struct Walk {
    const UiScreenMapping* mapping = nullptr;  // screen canvases
    const UiProjector* project = nullptr;      // world canvases
    const Canvas* canvas = nullptr;
    bool worldSpace = false;
    const std::function<void(const UiElement&)>* visit = nullptr;
};

// Fills in the geometry of one element. `m` takes the object's local space to canvas space for a
// screen canvas and to world space for a world canvas.
void FillRect(UiElement& e, const Mat4& m, Vec2 size, Vec2 pivot, const Walk& w) {
    // Local space has its origin at the pivot: a width of 100 with pivot 0.25 runs from -25 to 75.
    Vec2 lo = -pivot * size, hi = (Vec2(1.0f) - pivot) * size;
    // Corner order is bottom left, top left, top right, bottom right; worldCorners keeps the same
    // order.
    Vec3 local[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}};
    Vec2 minP(INFINITY), maxP(-INFINITY);
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        Vec3 c = Vec3(m * Vec4(local[k], 1.0f));
        Vec2 s;
        if (w.worldSpace) {
            e.worldCorners[k] = c;
            // Without a projector the world corners are still filled in, but the element gets no
            // screen rect.
            if (!w.project || !*w.project) continue;
            s = (*w.project)(c);
        } else {
            s = w.mapping->CanvasToScreen(Vec2(c));
        }
        minP = glm::min(minP, s);
        maxP = glm::max(maxP, s);
        any = true;
    }
    if (any) {
        e.hasScreenRect = true;
        // This is the upright box around the four corners, so a rotated element gets a larger one:
        // a square of 100 turned by 45 degrees gives about 141 by 141, before the canvas scale.
        e.screenRect = {minP.x, minP.y, maxP.x - minP.x, maxP.y - minP.y};
    }
    // The first column of the matrix is where the local x axis ends up; its direction gives the
    // rotation and its length the scale. A child scaled by 2 and turned by 90 degrees has (0, 2)
    // here: 90 degrees, scale 2.
    Vec2 xAxis(m[0][0], m[0][1]);
    e.rotationDegrees = glm::degrees(std::atan2(xAxis.y, xAxis.x));
    e.scale = w.worldSpace ? glm::length(xAxis) : w.mapping->scale * glm::length(xAxis);
}

void VisitTree(GameObject& go, const Mat4& m, int depth, const Walk& w) {
    UiElement e;
    e.object = &go;
    // This is the root canvas of the walk, also for elements under a nested canvas.
    e.canvas = w.canvas;
    e.depth = depth;
    e.worldSpace = w.worldSpace;
    Vec2 size = RectSizeOf(go);
    FillRect(e, m, size, PivotOf(go), w);
    e.image = ShownImage(go);
    e.text = ShownText(go);
    // The tint comes from a control on this very object; it is not passed down to children.
    if (const Selectable* s = go.GetComponent<Selectable>()) e.tint = s->currentTint();
    (*w.visit)(e);
    Transform& t = go.transform();
    // Visiting the parent first and then its children in order is the draw order: children cover
    // their parent, later siblings cover earlier ones. A nested canvas is taken at its place in
    // the tree.
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        // activeSelf is enough here, because the ancestors were already checked on the way down
        // and the root by RootCanvases.
        if (!child.activeSelf() || child.destroyPending()) continue;
        if (const Canvas* c = child.GetComponent<Canvas>(); c && !c->enabled()) continue;
        VisitTree(child, m * LocalMatrix(child.transform()), depth + 1, w);
    }
}

void VisitCanvas(const CanvasEntry& entry, const UiScreenMapping& mapping, const UiProjector* project,
                 const std::function<void(const UiElement&)>& visit) {
    Walk w;
    w.mapping = &mapping;
    w.project = project;
    w.canvas = entry.canvas;
    w.worldSpace = entry.canvas->renderMode == RenderMode::WorldSpace;
    w.visit = &visit;
    // A screen canvas is laid out in its own space, whatever its transform says.
    Mat4 m = w.worldSpace ? entry.object->transform().localToWorldMatrix() : Mat4(1.0f);
    VisitTree(*entry.object, m, 0, w);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Mapping

UiScreenMapping UiScreenMapping::For(int screenWidth, int screenHeight) {
    // Sizes below 1 are raised to 1, so the scale stays above zero and ScreenToCanvas can divide
    // by it.
    float w = static_cast<float>(std::max(screenWidth, 1));
    float h = static_cast<float>(std::max(screenHeight, 1));
    UiScreenMapping m;
    // The smaller ratio makes the whole reference canvas fit, and the offset centres it. On a
    // screen of the reference height but twice the reference width the scale is 1 and offset.x is
    // half a reference width.
    m.scale = std::min(w / kUiReferenceWidth, h / kUiReferenceHeight);
    m.offset = {(w - kUiReferenceWidth * m.scale) * 0.5f, (h - kUiReferenceHeight * m.scale) * 0.5f};
    return m;
}

// Canvas coordinates start at the centre with y up, screen coordinates at the top left with y
// down, hence the flipped sign on y.
Vec2 UiScreenMapping::CanvasToScreen(Vec2 c) const {
    return {offset.x + (c.x + kUiReferenceWidth * 0.5f) * scale,
            offset.y + (kUiReferenceHeight * 0.5f - c.y) * scale};
}

// Exact inverse of CanvasToScreen, up to float rounding. Points in the side margins give canvas
// positions outside the reference size.
Vec2 UiScreenMapping::ScreenToCanvas(Vec2 s) const {
    return {(s.x - offset.x) / scale - kUiReferenceWidth * 0.5f,
            kUiReferenceHeight * 0.5f - (s.y - offset.y) / scale};
}

// ---------------------------------------------------------------------------------------------
// Components

bool Canvas::isRootCanvas() const {
    for (GameObject* g = ParentObject(gameObject()); g; g = ParentObject(*g))
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

// The anchored position is not stored: it is derived from localPosition, so it changes when the
// anchors, the pivot or the parent's size change while localPosition does not.
Vec2 RectTransform::anchoredPosition() const {
    return Vec2(transform().localPosition) - AnchorReference(*this);
}

// Leaves z alone, so an element keeps its depth offset.
void RectTransform::SetAnchoredPosition(Vec2 p) {
    Vec2 local = AnchorReference(*this) + p;
    transform().localPosition.x = local.x;
    transform().localPosition.y = local.y;
}

Vec2 RectTransform::size() const { return RectSizeOf(gameObject()); }

void RectTransform::SetAnchorsAndOffsets(Vec2 aMin, Vec2 aMax, Vec2 offsetMin, Vec2 offsetMax) {
    anchorMin = aMin;
    anchorMax = aMax;
    // Offsets run from the anchors to the rect's edges. In a parent 400 wide with anchors 0 to 1,
    // offsets 10 and -10 give a sizeDelta of -20 and so a width of 380.
    sizeDelta = offsetMax - offsetMin;
    // Must come after the anchors are stored, since SetAnchoredPosition measures from them.
    SetAnchoredPosition(offsetMin + sizeDelta * pivot);
}

void RectTransform::SetAnchorsKeepAnchoredPosition(Vec2 aMin, Vec2 aMax) {
    // Read before the anchors change, as it is computed from them. sizeDelta is left alone, so the
    // rect's size follows the new anchors.
    Vec2 p = anchoredPosition();
    anchorMin = aMin;
    anchorMax = aMax;
    SetAnchoredPosition(p);
}

bool Selectable::IsInteractable() const {
    return enabled() && interactable && IsShown(gameObject());
}

// Being hidden plays no part here, unlike in IsInteractable, and a switched-off control shows its
// normal colour rather than the disabled one.
Color Selectable::currentTint() const {
    if (!enabled()) return normalColor;
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compares stored values, after clamping and rounding: pushing a slider already at its maximum
    // further up notifies nobody.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    // std::clamp needs its bounds in order, and minValue may be the larger one on a reversed
    // slider.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN has to be caught first, because its comparisons are all false and clamp would let it
    // through.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    value_ = v;
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero when the range is empty. A reversed range works: from 10 to 0, the
    // value 2.5 gives -7.5 / -10 = 0.75.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
    // The fraction becomes an anchor: at 0.25 the fill spans the first quarter of its parent's
    // width, and the handle has both x anchors at 0.25. The y anchors keep their values.
    float t = normalizedValue();
    // Parts that belong to another tree (a copy still pointing at the original's) are left
    // alone, so moving one slider never redraws another.
    if (RectTransform* f = fillRect.get(); f && f != GetComponent<RectTransform>() &&
                                           f->transform().IsChildOf(&transform()))
        f->SetAnchorsKeepAnchoredPosition({0.0f, f->anchorMin.y}, {t, f->anchorMax.y});
    if (RectTransform* h = handleRect.get(); h && h != GetComponent<RectTransform>() &&
                                             h->transform().IsChildOf(&transform()))
        h->SetAnchorsKeepAnchoredPosition({t, h->anchorMin.y}, {t, h->anchorMax.y});
}

// Places the active children one after another along one axis and leaves their other coordinates
// alone. Inactive or dying children take up no room.
void LayoutGroup::Rebuild() {
    const bool vertical = direction == LayoutDirection::TopToBottom || direction == LayoutDirection::BottomToTop;
    const int a = vertical ? 1 : 0;
    const float sign = (direction == LayoutDirection::TopToBottom || direction == LayoutDirection::RightToLeft) ? -1.0f : 1.0f;
    float start = 0.0f;
    if (GetComponent<RectTransform>() || IsScreenRoot(gameObject())) {
        Vec2 size = RectSizeOf(gameObject());
        Vec2 pivot = PivotOf(gameObject());
        // The edge the row starts from, relative to the pivot; without a rect it starts at the
        // origin. Top to bottom with a height of 200 and pivot 0.5 starts at 100.
        start = sign > 0 ? -pivot[a] * size[a] : (1.0f - pivot[a]) * size[a];
    }
    float cursor = start + sign * padding;
    Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        Transform& ct = *t.GetChild(i);
        GameObject& child = ct.gameObject();
        if (!child.activeSelf() || child.destroyPending()) continue;
        // The absolute value lets a mirrored child, with a negative scale, still take up its room.
        float scale = std::abs(ct.localScale[a]);
        float extent, pos;
        if (const RectTransform* crt = child.GetComponent<RectTransform>()) {
            extent = RectSizeOf(child)[a] * scale;
            float p = crt->pivot[a];
            // The position is that of the child's pivot, so the pivot's share of the extent is
            // added. Going down from cursor 90, a child 40 high with pivot 0.5 lands at 90 - 20 =
            // 70, and with a spacing of 5 the next starts at 45.
            pos = sign > 0 ? cursor + p * extent : cursor - (1.0f - p) * extent;
        } else {
            extent = itemSize * scale;
            pos = cursor + sign * extent * 0.5f;
        }
        ct.localPosition[a] = pos;
        cursor += sign * (extent + spacing);
    }
}

// ---------------------------------------------------------------------------------------------
// Traversal and hit-testing

void ForEachUiElement(World& world, int screenWidth, int screenHeight, UiPass pass,
                      const std::function<void(const UiElement&)>& visit, const UiProjector& project) {
    UiScreenMapping mapping = UiScreenMapping::For(screenWidth, screenHeight);
    CanvasListLease lease;
    // World canvases come first, so in a full pass screen canvases lie above them. Both halves can
    // share one lease, as the first list is finished by then.
    if (pass != UiPass::ScreenSpace) {
        RootCanvases(world, true, lease.list());
        for (const CanvasEntry& e : lease.list()) VisitCanvas(e, mapping, &project, visit);
    }
    if (pass != UiPass::WorldSpace) {
        RootCanvases(world, false, lease.list());
        for (const CanvasEntry& e : lease.list()) VisitCanvas(e, mapping, nullptr, visit);
    }
}

std::vector<UiElement> CollectUi(World& world, int screenWidth, int screenHeight, UiPass pass) {
    std::vector<UiElement> out;
    ForEachUiElement(world, screenWidth, screenHeight, pass, [&](const UiElement& e) { out.push_back(e); });
    return out;
}

// Gives the rect whether or not the element is shown. Elements under no canvas or under a world
// canvas have none.
std::optional<UiRect> ScreenRectOf(const GameObject& element, int screenWidth, int screenHeight) {
    GameObject* root = RootCanvasOf(element);
    if (!root || !IsScreenRoot(*root)) return std::nullopt;
    std::vector<const GameObject*> chain;
    // The chain is gathered from the element up but multiplied from the top down. The root's own
    // transform is left out, as in VisitCanvas, so the result matches the walk.
    for (const GameObject* g = &element; g != root; g = ParentObject(*g)) chain.push_back(g);
    Mat4 m(1.0f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) m = m * LocalMatrix((*it)->transform());
    UiScreenMapping mapping = UiScreenMapping::For(screenWidth, screenHeight);
    Walk w;
    w.mapping = &mapping;
    UiElement e;
    FillRect(e, m, RectSizeOf(element), PivotOf(element), w);
    return e.screenRect;
}

UiHit UiRaycast(World& world, Vec2 point, int screenWidth, int screenHeight) {
    UiScreenMapping mapping = UiScreenMapping::For(screenWidth, screenHeight);
    CanvasListLease lease;
    std::vector<CanvasEntry>& canvases = lease.list();
    RootCanvases(world, false, canvases);
    std::vector<UiElement> elements;
    UiHit hit;
    // Backwards through canvases and then elements, so the first match is the topmost one. World
    // canvases are not tested.
    for (auto it = canvases.rbegin(); it != canvases.rend() && !hit; ++it) {
        elements.clear();
        VisitCanvas(*it, mapping, nullptr, [&](const UiElement& e) { elements.push_back(e); });
        for (auto el = elements.rbegin(); el != elements.rend(); ++el) {
            bool target = (el->image && el->image->raycastTarget) || (el->text && el->text->raycastTarget);
            if (target && el->hasScreenRect && el->screenRect.Contains(point)) {
                hit.target = el->object;
                break;
            }
        }
    }
    // The topmost target blocks what lies under it even when no control is found above it; control
    // then stays unset.
    if (!hit) return hit;
    // The press bubbles up to the nearest control that is switched on.
    for (GameObject* g = hit.target; g; g = ParentObject(*g)) {
        for (Selectable* s : g->GetComponents<Selectable>())
            if (s->enabled()) {
                hit.control = s;
                return hit;
            }
    }
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Driver

const char* ToString(UiClickResult r) {
    switch (r) {
        case UiClickResult::Clicked: return "clicked";
        case UiClickResult::NotFound: return "not found";
        case UiClickResult::NotAControl: return "not a button";
        case UiClickResult::Hidden: return "hidden";
        case UiClickResult::NotInteractable: return "not interactable";
        case UiClickResult::Covered: return "covered";
    }
    return "?";
}

GameObject* UiDriver::Find(World& world, std::string_view path) {
    // Every name must be there: "a//b", "/a" and "a/" name nothing.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find("//") != std::string_view::npos)
        return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& o : world.objects()) {
        GameObject* go = o.get();
        // Hidden objects are not filtered out, so Click can tell "hidden" from "not found". If a
        // root of that name lacks the rest of the path, the search goes on to the next root of the
        // same name.
        if (go->destroyPending() || go->name != first || !IsRootCanvasObject(*go)) continue;
        if (rest.empty()) return go;
        if (Transform* t = go->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

// Builds the form that Find reads, from the root canvas down, and gives an empty string for an
// object under no canvas. Where names repeat, Find may return another object with the same path.
std::string UiDriver::PathOf(const GameObject& go) {
    GameObject* root = RootCanvasOf(go);
    if (!root) return {};
    std::string path = go.name;
    for (const GameObject* g = &go; g != root;) {
        g = ParentObject(*g);
        path = g->name + "/" + path;
    }
    return path;
}

namespace {

// One source for the whole process, shared by all worlds and created on first use.
UiCoverSource& CoverSource() {
    static UiCoverSource source;
    return source;
}

bool IsSelfOrDescendant(const GameObject& g, const GameObject& of) {
    for (const GameObject* p = &g; p; p = ParentObject(*p))
        if (p == &of) return true;
    return false;
}

// What a finger aimed at the centre of `control` would press instead, or "" when nothing is in
// the way. An element that is not drawn above the control (it lies under it) is no cover.
std::string CoveredBy(World& world, const GameObject& control) {
    const int w = Screen::width(), h = Screen::height();
    std::optional<UiRect> rect = ScreenRectOf(control, w, h);
    // Elements with no screen rect, such as those on a world canvas, are never reported as
    // covered.
    if (!rect) return "";
    const Vec2 centre = rect->center();
    // These rects are asked before the canvases, so their name is reported when both would cover
    // the centre.
    if (const UiCoverSource& source = CoverSource())
        for (const UiCoverRect& c : source(w, h))
            if (c.rect.Contains(centre)) return c.name;
    UiHit hit = UiRaycast(world, centre, w, h);
    // A hit on the control's own label or icon still reaches the control, so it is no cover.
    if (!hit || IsSelfOrDescendant(*hit.target, control)) return "";
    const std::vector<UiElement> drawn = CollectUi(world, w, h);
    int controlAt = -1, hitAt = -1;
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].object == &control) controlAt = static_cast<int>(i);
        if (drawn[i].object == hit.target) hitAt = static_cast<int>(i);
    }
    // This happens when the control's own graphics take no raycasts: with the control at 5 in draw
    // order and a background panel hit at 2, the panel lies below.
    if (hitAt < controlAt) return "";
    return "'" + UiDriver::PathOf(*hit.target) + "'";
}

}  // namespace

void UiDriver::SetCoverSource(UiCoverSource source) { CoverSource() = std::move(source); }

UiClickResult UiDriver::Click(World& world, std::string_view path) {
    UiClickResult result;
    GameObject* go = Find(world, path);
    Button* button = go ? go->GetComponent<Button>() : nullptr;
    std::string cover;
    // The order matters: each test relies on the ones before it, and the first failure is the one
    // reported. The costly cover test runs only for a button that could otherwise be pressed.
    if (!go) result = UiClickResult::NotFound;
    else if (!button) result = UiClickResult::NotAControl;
    else if (!IsShown(*go)) result = UiClickResult::Hidden;
    else if (!button->IsInteractable()) result = UiClickResult::NotInteractable;
    else if (!(cover = CoveredBy(world, *go)).empty()) result = UiClickResult::Covered;
    else result = UiClickResult::Clicked;

    if (result == UiClickResult::NotFound || result == UiClickResult::NotAControl)
        Log::Errorf("UI click '{}': {}", EscapeText(path), ToString(result));
    else if (result == UiClickResult::Covered)
        Log::Infof("UI click '{}': covered by {}", EscapeText(path), cover);
    else
        Log::Infof("UI click '{}': {}", EscapeText(path), ToString(result));
    // Comes after the logging, so the click is logged before anything its handlers log. Neither
    // the object nor the button is touched afterwards, as a handler may change the UI.
    if (result == UiClickResult::Clicked) button->onClick.Invoke();
    return result;
}

std::vector<UiNodeInfo> UiDriver::ListShown(World& world) {
    std::vector<UiNodeInfo> out;
    // The size given here does not affect the result, since no screen geometry is copied into the
    // node info.
    ForEachUiElement(world, 1080, 1920, UiPass::All, [&](const UiElement& e) {
        UiNodeInfo info;
        info.path = PathOf(*e.object);
        for (const Text* t : e.object->GetComponents<Text>())
            if (t->enabled()) info.texts.push_back(t->text);
        if (e.image) info.fillAmount = static_cast<float>(e.image->fillAmount);
        if (const Slider* s = e.object->GetComponent<Slider>()) info.sliderValue = s->value();
        if (const Selectable* s = e.object->GetComponent<Selectable>()) info.interactable = s->IsInteractable();
        out.push_back(std::move(info));
    });
    return out;
}

}  // namespace fl
