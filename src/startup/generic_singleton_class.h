#pragma once
// Base of the behaviours that exist once per process and survive scene loads (the boot
// controller, the ad manager). A second copy - the boot scene loaded again, say - removes its
// whole object as soon as it is created, before any of its OnEnable or Start can run, so it can
// never start services twice. The first copy stays.
//
//   class Data : public GenericSingletonClass<Data> { ... };
//   Data::Instance()->firebaseLoaded
#include <string>

#include "platform/device.h"
#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/world.h"

namespace fl {

namespace singleton_detail {
// "fl::Data" -> "Data": the name of the object made when nobody placed one in a scene.
std::string ShortTypeName(const char* mangled);
}

template <class T>
class GenericSingletonClass : public Behaviour {
public:
    // The stored instance; otherwise an active T in the loaded scenes; otherwise a new object
    // named after T carrying a fresh T.
    static T* Instance() {
        if (T* t = instance_.get()) return t;
        World& world = World::Current();
        if (T* found = world.FindObjectOfType<T>()) {
            instance_ = found;
            return found;
        }
        GameObject* go = world.CreateGameObject(singleton_detail::ShortTypeName(typeid(T).name()));
        T* made = go->AddComponent<T>();
        instance_ = made;
        return made;
    }
    static bool HasInstance() { return static_cast<bool>(instance_); }

    // Final so no derived Awake can skip the one-instance rule; derived types use AwakeSingleton.
    void Awake() final {
        Screen::sleepTimeout = Screen::kNeverSleep;
        if (T* kept = instance_.get(); kept && kept != static_cast<T*>(this)) {
            GameObject& go = gameObject();
            go.SetActive(false);
            go.world().Destroy(&go);
            return;
        }
        instance_ = static_cast<T*>(this);
        gameObject().world().DontDestroyOnLoad(&gameObject());
        AwakeSingleton();
    }

protected:
    // Runs on the kept instance only, in place of Awake.
    virtual void AwakeSingleton() {}

private:
    static inline Ref<T> instance_;
};

}  // namespace fl
