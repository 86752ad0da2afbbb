/*
 * Assembles the loading screen as one canvas with a backdrop, title, bar and percentage label. The
 * bar and label are made first, then the caller's function adds the loading behaviour, which is
 * handed pointers to both. Nothing here advances the bar; it only sets the starting state, an
 * empty slider beside "0%".
 */
#include "content/loading_screen.h"

#include "content/ui_builders.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "startup/smooth_loader.h"

namespace fl {
namespace {

// The track with its fill stretched from the left edge; the slider keeps the fill's width at
// the value. Nothing on the loading screen takes presses.
Slider* BuildLoadingBar(World& w, Transform& root) {
    GameObject* barObject = Element(w, root, "LoadingBar", {760, 60}, {0, -520});
    AddImage(barObject, Color(1, 1, 1, 0.85f), false);
    GameObject* fill = Element(w, barObject->transform(), "Fill", {0, 0}, {0, 0});
    AddImage(fill, Color(0.93f, 0.42f, 0.58f, 1.0f), false);
    auto* fillRect = fill->GetComponent<RectTransform>();
    // Both anchors sit at x 0 and span y 0 to 1, so the fill starts with no width at the bar's
    // full height.
    fillRect->SetAnchorsAndOffsets({0, 0}, {0, 1}, {0, 0}, {0, 0});
    auto* slider = barObject->AddComponent<Slider>();
    slider->interactable = false;
    slider->fillRect = fillRect;
    slider->SetValueWithoutNotify(0.0f);
    return slider;
}

}  // namespace

GameObject* BuildLoadingCanvas(World& w, LoadingScreenBar& (*addLoader)(GameObject& canvas)) {
    GameObject* canvasObject = ScreenCanvas(w, "Canvas", 10);
    Transform& root = canvasObject->transform();

    AddImage(Element(w, root, "Background", {kUiReferenceWidth, kUiReferenceHeight}, {0, 0}),
             Color(0.98f, 0.80f, 0.86f, 1.0f), false);
    AddText(Element(w, root, "Title", {900, 220}, {0, 360}), "Frostaloo", 140, Color(0.55f, 0.25f, 0.35f, 1.0f));
    Slider* slider = BuildLoadingBar(w, root);
    Text* labelText = AddText(Element(w, root, "LoadingText", {400, 90}, {0, -430}), "0%", 64,
                              Color(0.45f, 0.2f, 0.3f, 1.0f));

    // The two fields are assigned only after addLoader returns, so the behaviour can't rely on
    // them while it is being added.
    LoadingScreenBar& loader = addLoader(*canvasObject);
    loader.progressBar = slider;
    loader.m_LoadingText = labelText;
    return canvasObject;
}

}  // namespace fl
