#include "content/boot_scenes.h"

#include "content/loading_screen.h"
#include "content/sound_library.h"
#include "platform/world.h"
#include "services/firebase_remote.h"
#include "services/max_ads_manager.h"
#include "startup/data.h"
#include "startup/smooth_loader.h"
#include "startup/start_game.h"

namespace fl {
namespace {

template <class T>
LoadingScreenBar& AddLoader(GameObject& canvas) {
    return *canvas.AddComponent<T>();
}

}  // namespace

void BuildBootScene(World& w) {
    // Creation order is start order: the boot controller starts the services before the loading
    // screen looks at them.
    GameObject* dataObject = w.CreateGameObject("Data");
    Data* data = dataObject->AddComponent<Data>();

    w.CreateGameObject("FirebaseRemote")->AddComponent<FirebaseRemote>();

    GameObject* ads = w.CreateGameObject("AdsManager");
    ads->AddComponent<MaxAdsManager>();
    data->AdsManager = ads;

    // The one sound manager of the process, built the same way everywhere (music under the
    // effects); it outlives this scene.
    BuildSoundManager(w);

    BuildLoadingCanvas(w, &AddLoader<SmoothLoader>);
}

void BuildStartGameScene(World& w) { w.CreateGameObject("StartGame")->AddComponent<StartGame>(); }

void BuildRestartScene(World& w) { BuildLoadingCanvas(w, &AddLoader<SmoothRestart>); }

}  // namespace fl
