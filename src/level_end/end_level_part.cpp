/*
 * Rebuilds the finish piece on each enable, first the drop points and then the stations, paired by
 * index.
 */
#include "level_end/end_level_part.h"

#include "platform/world.h"

namespace fl {

void EndLevelPart::OnEnable() {
    World& world = gameObject().world();
    for (size_t i = 0; i < targets.size(); ++i) {
        GameObject* target = targets[i].get();
        if (!target) continue;
        target->tag = "Target";
        if (GameObject* station = i < finish.size() ? finish[i].get() : nullptr) {
            target->transform().SetParent(&station->transform(), true);
            target->transform().SetSiblingIndex(1);
        }
        // Set after the reparenting, so it counts from the station and overrides the kept world
        // place.
        target->transform().localPosition = targetPos;
        Transform& t = target->transform();
        for (int c = t.childCount() - 1; c >= 0; --c) world.Destroy(&t.GetChild(c)->gameObject());
    }
    for (const Ref<GameObject>& s : finish) {
        GameObject* station = s.get();
        if (!station) continue;
        station->tag = "Finish";
        // The customer is child 2 only with the drop point back at index 1, which the first loop
        // sees to.
        if (Transform* customer = station->transform().GetChild(2)) {
            customer->localPosition = characterPos;
            customer->SetLocalEulerAngles(characterRot);
        }
    }
    if (GameObject* line = endline.get()) line->tag = "EndLine";
}

}  // namespace fl
