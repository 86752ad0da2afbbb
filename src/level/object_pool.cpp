/*
 * Lends out hidden copies of one template: PoolObjects fills the list, GetPooledObject hands out
 * an inactive copy, and a borrower returns it just by hiding it.
 */
#include "level/object_pool.h"

namespace fl {

void ObjectPool::Awake() {
    if (ObjectPool* kept = SharedInstance.get(); kept && kept != this) {
        GameObject& go = gameObject();
        go.SetActive(false);
        go.world().Destroy(&go);
        return;
    }
    SharedInstance = this;
    gameObject().world().DontDestroyOnLoad(&gameObject());
}

void ObjectPool::OnDestroy() {
    if (SharedInstance.get() == this) SharedInstance.reset();
}

void ObjectPool::PoolObjects() {
    World& world = gameObject().world();
    for (const Ref<GameObject>& copy : pooledObjects)
        if (copy) world.Destroy(copy.get());
    pooledObjects.clear();
    if (amountToPool <= 0 || !objectToPool) return;
    pooledObjects.reserve(static_cast<size_t>(amountToPool));
    for (int i = 0; i < amountToPool; ++i) {
        GameObject* copy = world.Instantiate(objectToPool);
        if (!copy) break;
        copy->SetActive(false);
        pooledObjects.emplace_back(copy);
    }
}

GameObject* ObjectPool::GetPooledObject() {
    // A negative amountToPool becomes 0 first, since the cast would turn -1 into a huge size.
    const size_t n = std::min(pooledObjects.size(), static_cast<size_t>(std::max(amountToPool, 0)));
    for (size_t i = 0; i < n; ++i) {
        GameObject* copy = pooledObjects[i].get();
        // Nothing marks a copy as lent, so a caller must activate it before asking again or it
        // gets the same one.
        if (copy && !copy->destroyPending() && !copy->activeInHierarchy()) return copy;
    }
    return nullptr;
}

}  // namespace fl
