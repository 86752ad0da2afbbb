#include "content/boot_scenes.h"

#include "content/loading_screen.h"
#include "game_flow/sound_manager.h"
#include "platform/audio.h"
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

    GameObject* sound = w.CreateGameObject("SoundManager");
    auto* manager = sound->AddComponent<SoundManager>();
    GameObject* effects = w.CreateGameObject("Effects", &sound->transform());
    manager->EffectsSource = effects->AddComponent<AudioSource>("effects");
    GameObject* music = w.CreateGameObject("Music", &sound->transform());
    AudioSource* musicSource = music->AddComponent<AudioSource>("music");
    musicSource->SetLoop(true);
    manager->MusicSource = musicSource;

    BuildLoadingCanvas(w, &AddLoader<SmoothLoader>);
}

void BuildStartGameScene(World& w) { w.CreateGameObject("StartGame")->AddComponent<StartGame>(); }

void BuildRestartScene(World& w) { BuildLoadingCanvas(w, &AddLoader<SmoothRestart>); }

}  // namespace fl
