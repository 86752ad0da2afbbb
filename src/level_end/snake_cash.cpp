// The level's cash label and the floating price pop-ups.
#include <algorithm>
#include <string>

#include "level/object_pool.h"
#include "movement/camera_follow.h"
#include "movement/snake_controller.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace fl {

namespace {

// The display's width for a text of `chars` characters: the bold digits and "$" are 0.7 of the
// font size wide, plus a little room; never narrower than the 3 units the scene builds it.
constexpr float kDisplayWidth = 3.0f;
float DisplayWidth(const Text& label, size_t chars) {
    return std::max(kDisplayWidth, 0.72f * label.fontSize * static_cast<float>(chars) + 0.4f);
}

}  // namespace

void SnakeController::UpdateScore(int a) {
    Text* label = m_cashText.get();
    if (!label) return;
    std::string text = "$";
    text.append(a < 0 ? std::string("0") : std::to_string(a));
    // A long amount widens the display and its label, so the text stays inside both.
    const float width = DisplayWidth(*label, text.size());
    label->text = std::move(text);
    if (auto* own = label->gameObject().GetComponent<RectTransform>()) own->sizeDelta.x = width;
    if (Transform* display = label->transform().parent())
        if (auto* rt = display->gameObject().GetComponent<RectTransform>()) rt->sizeDelta.x = width;
    Tween::PunchScale(label->gameObject(), Vec3(1, 1, 1), 0.5f);
}

void SnakeController::LateUpdate() { KeepCashOnScreen(); }

void SnakeController::KeepCashOnScreen() {
    Text* label = m_cashText.get();
    Transform* display = label ? label->transform().parent() : nullptr;
    auto* rt = display ? display->gameObject().GetComponent<RectTransform>() : nullptr;
    AdvancedCamFollow* follow = AdvancedCamFollow::Instance.get();
    const Camera* cam = follow ? follow->GetComponent<Camera>() : nullptr;
    if (!rt || !cam || !display->gameObject().activeInHierarchy()) return;
    // From the display's own place, each frame: it goes back there as soon as that fits.
    rt->SetAnchoredPosition(kCashDisplayAt);
    // The label's punch of scale (up to twice its size, for half a second after each change)
    // counts too: the display moves in that much further while it lasts.
    const float half = rt->size().x * 0.5f * std::max(1.0f, label->transform().localScale.x);
    const Vec3 centre = display->position();
    const Vec3 right = display->rotation() * Vec3(1, 0, 0);
    const Vec3 left = cam->WorldToScreenPoint(centre - right * half);
    const Vec3 rightEdge = cam->WorldToScreenPoint(centre + right * half);
    if (left.z <= 0 || rightEdge.z <= 0 || rightEdge.x <= left.x) return;
    const float pixelsPerUnit = (rightEdge.x - left.x) / (2.0f * half);
    // The reference canvas's sides on the screen, with a margin of 16 reference pixels.
    const UiScreenMapping mapping = UiScreenMapping::For(Screen::width(), Screen::height());
    const float margin = 16.0f * mapping.scale;
    const float minX = mapping.offset.x + margin;
    const float maxX = mapping.offset.x + kUiReferenceWidth * mapping.scale - margin;
    float shift = 0.0f;
    if (left.x < minX) shift = (minX - left.x) / pixelsPerUnit;
    else if (rightEdge.x > maxX) shift = (maxX - rightEdge.x) / pixelsPerUnit;
    if (shift != 0.0f) rt->SetAnchoredPosition(kCashDisplayAt + Vec2(shift, 0.0f));
}

void SnakeController::ItemPricePopup(int a) {
    ObjectPool* pool = ObjectPool::SharedInstance.get();
    GameObject* popup = pool ? pool->GetPooledObject() : nullptr;
    if (!popup) return;
    if (GameObject* canvas = canvasObj.get()) {
        popup->transform().SetParent(&canvas->transform(), true);
        if (Transform* mark = canvas->transform().GetChild(0)) popup->transform().SetPosition(mark->position());
    }
    popup->SetActive(true);
    const bool loss = a < 0;
    const int amount = loss ? -a : a;
    if (Transform* c0 = popup->transform().GetChild(0))
        if (Text* label = c0->gameObject().GetComponent<Text>()) {
            label->color = loss ? Color(1, 0, 0, 1) : Color(0, 1, 0.0509f, 1);
            std::string text = loss ? "-$" : "+$";
            text.append(std::to_string(amount));
            label->text = std::move(text);
        }
    const Vec3 p = popup->transform().position();
    Tween::Move(popup, p + Vec3(0, static_cast<float>(Random::Range(2, 7)), 0), 1.0f);
    StartCoroutine(FalseActiveObject(popup));
}

}  // namespace fl
