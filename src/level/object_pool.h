#pragma once
// Hidden copies of one template kept ready for reuse, so the price pop-ups are shown and hidden
// instead of made and destroyed. One pool per process; each level set-up refills it, because
// its copies belong to the scene that made them.
#include <algorithm>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/world.h"

namespace fl {

class ObjectPool : public Behaviour {
public:
    static inline Ref<ObjectPool> SharedInstance;

    std::vector<Ref<GameObject>> pooledObjects;
    Prefab objectToPool;  // set on the scene object
    int amountToPool = 0; // set on the scene object

    // A second pool (a later scene's) removes its own object; the first keeps its settings.
    void Awake() override;
    void OnDestroy() override;

    // Destroys the copies still alive and makes amountToPool fresh hidden ones.
    void PoolObjects();
    // The first hidden copy among the first amountToPool, or null when all are in use.
    GameObject* GetPooledObject();
};

}  // namespace fl
