/*
 * Builds the objects every canvas is made of: a world object with a RectTransform, then the
 * drawing and pressing components on top. Button, panel and toggle are composed from Element,
 * AddImage and AddText, so a change to one of those three reaches the controls made from them.
 */
#include "content/ui_builders.h"

#include "platform/ui.h"
#include "platform/world.h"

namespace fl {

GameObject* ScreenCanvas(World& w, const char* name, int sortingOrder) {
    GameObject* g = w.CreateGameObject(name);
    g->AddComponent<RectTransform>()->sizeDelta = {kUiReferenceWidth, kUiReferenceHeight};
    g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return g;
}

GameObject* Element(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, bool shown) {
    GameObject* g = w.CreateGameObject(name, &parent);
    auto* rt = g->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(at);
    g->SetActive(shown);
    return g;
}

Image* AddImage(GameObject* g, Color c, bool takesPresses, const char* sprite) {
    auto* img = g->AddComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    img->raycastTarget = takesPresses;
    return img;
}

Text* AddText(GameObject* g, const std::string& text, float size, Color c) {
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->raycastTarget = false;
    return t;
}

Button* AddButton(World& w, Transform& parent, const char* name, Vec2 size, Vec2 at, const std::string& label,
                  Color c, bool shown) {
    // The image on the button's own object takes the press. The label covers the same area, but
    // AddText turns its raycastTarget off, so it does not swallow that press.
    GameObject* g = Element(w, parent, name, size, at, shown);
    AddImage(g, c, true, "rounded");
    GameObject* l = Element(w, g->transform(), "Label", size, Vec2(0, 0));
    AddText(l, label, 44);
    return g->AddComponent<Button>();
}

GameObject* Panel(World& w, Transform& parent, const char* name, const std::string& title, Color c) {
    // Only the root is created inactive. The title child keeps its own active flag, so activating
    // the root brings up both.
    GameObject* g = Element(w, parent, name, Vec2(kUiReferenceWidth, kUiReferenceHeight), Vec2(0, 0), false);
    AddImage(g, c, true);
    GameObject* t = Element(w, g->transform(), "Title", Vec2(1000, 160), Vec2(0, 500));
    AddText(t, title, 90);
    return g;
}

GameObject* Toggle(World& w, Transform& parent, const char* name, Vec2 at, const std::string& label) {
    GameObject* g = Element(w, parent, name, Vec2(600, 140), at);
    AddImage(g, Color(1, 1, 1, 0.9f), true, "rounded");
    // Created first so that it is child 0. Both texts are fixed here; changing the setting means
    // swapping which child is active, not rewriting a label.
    AddText(Element(w, g->transform(), "On", Vec2(600, 140), Vec2(0, 0)), label + ": ON", 50, Color(0.2f, 0.6f, 0.3f, 1));
    AddText(Element(w, g->transform(), "Off", Vec2(600, 140), Vec2(0, 0), false), label + ": OFF", 50,
            Color(0.6f, 0.3f, 0.3f, 1));
    g->AddComponent<Button>();
    return g;
}

}  // namespace fl
