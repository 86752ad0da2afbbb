// The level's cash label and the floating price pop-ups.
#include <string>

#include "level/object_pool.h"
#include "movement/snake_controller.h"
#include "platform/random.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace fl {

void SnakeController::UpdateScore(int a) {
    Text* label = m_cashText.get();
    if (!label) return;
    std::string text = "$";
    text.append(a < 0 ? std::string("0") : std::to_string(a));
    label->text = std::move(text);
    Tween::PunchScale(label->gameObject(), Vec3(1, 1, 1), 0.5f);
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
