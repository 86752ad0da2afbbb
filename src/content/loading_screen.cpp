#include "content/loading_screen.h"

#include "platform/ui.h"
#include "platform/world.h"
#include "startup/smooth_loader.h"

namespace fl {
namespace {

RectTransform* Rect(GameObject* go, Vec2 size, Vec2 anchored) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(anchored);
    return rt;
}

Image* AddImage(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, Color color) {
    GameObject* go = w.CreateGameObject(name, &parent);
    Rect(go, size, at);
    auto* img = go->AddComponent<Image>();
    img->color = color;
    return img;
}

}  // namespace

GameObject* BuildLoadingCanvas(World& w, LoadingScreenBar& (*addLoader)(GameObject& canvas)) {
    GameObject* canvasObject = w.CreateGameObject("Canvas");
    canvasObject->AddComponent<RectTransform>()->sizeDelta = {kUiReferenceWidth, kUiReferenceHeight};
    canvasObject->AddComponent<Canvas>()->sortingOrder = 10;
    Transform& root = canvasObject->transform();

    Image* backdrop = AddImage(w, root, "Background", {kUiReferenceWidth, kUiReferenceHeight}, {0, 0},
                               Color(0.98f, 0.80f, 0.86f, 1.0f));
    backdrop->raycastTarget = false;  // the loading screen takes no presses

    GameObject* title = w.CreateGameObject("Title", &root);
    Rect(title, {900, 220}, {0, 360});
    auto* titleText = title->AddComponent<Text>();
    titleText->text = "Frostaloo";
    titleText->fontSize = 140;
    titleText->color = Color(0.55f, 0.25f, 0.35f, 1.0f);
    titleText->raycastTarget = false;

    GameObject* barObject = w.CreateGameObject("LoadingBar", &root);
    Rect(barObject, {760, 60}, {0, -520});
    auto* track = barObject->AddComponent<Image>();
    track->color = Color(1, 1, 1, 0.85f);
    track->raycastTarget = false;
    Image* fill = AddImage(w, barObject->transform(), "Fill", {0, 0}, {0, 0}, Color(0.93f, 0.42f, 0.58f, 1.0f));
    fill->raycastTarget = false;
    auto* fillRect = fill->GetComponent<RectTransform>();
    fillRect->SetAnchorsAndOffsets({0, 0}, {0, 1}, {0, 0}, {0, 0});
    auto* slider = barObject->AddComponent<Slider>();
    slider->interactable = false;
    slider->fillRect = fillRect;
    slider->SetValueWithoutNotify(0.0f);

    GameObject* label = w.CreateGameObject("LoadingText", &root);
    Rect(label, {400, 90}, {0, -430});
    auto* labelText = label->AddComponent<Text>();
    labelText->text = "0%";
    labelText->fontSize = 64;
    labelText->color = Color(0.45f, 0.2f, 0.3f, 1.0f);
    labelText->raycastTarget = false;

    LoadingScreenBar& loader = addLoader(*canvasObject);
    loader.progressBar = slider;
    loader.m_LoadingText = labelText;
    return canvasObject;
}

}  // namespace fl
