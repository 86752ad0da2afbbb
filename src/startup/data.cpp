#include "startup/data.h"

#include "platform/crash_report.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/remote_config.h"
#include "platform/services.h"
#include "platform/world.h"
#include "services/firebase_remote.h"
#include "services/max_ads_manager.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {

void Data::Start() {
    firebaseLoaded = false;

    // The answer may come on the service's own thread; everything it touches (the fetch, the
    // collection switches) is game state, so it is handed to the main thread first.
    Ref<Data> self(this);
    Services::Remote().CheckAndFixDependenciesAsync([self](DependencyStatus status) {
        auto deliver = [self, status] {
            if (Data* d = self.get()) d->OnDependencyCheck(static_cast<int>(status));
        };
        if (MainThread::IsMainThread()) {
            deliver();
        } else {
            MainThread::Post(deliver);
        }
    });

    Log::Error("Third analytics: initialising");
    Services::Analytics3().Initialize();
    Services::Analytics3().SetupPushNotifications();
    Log::Error("Third analytics: initialised, push notifications set up");

    Application::targetFrameRate = 60;
    StartCoroutine(StartLoadingSDKSAtBoot());
}

// Two seconds in, about when the loading screen's bar is full; but the hand-over must come
// first. Started before it, the SDK would be judged by the initial memory limit of 1024 MB
// rather than the saved one (a 512 MB device with a limit of 0 would get no ads until its first
// win, a 4096 MB device with a limit of 8192 would get them at every boot), and an SDK reporting
// started in between would have isMaxInitialized cleared under it. The screen's handle reads
// empty once the gameplay scene has replaced it; without a screen the start is not held.
Routine Data::StartLoadingSDKSAtBoot() {
    co_await WaitForSeconds(2.0f);
    co_await WaitUntil([this] { return !handOverScreen_; });
    StartLoadingSDKS();
}

void Data::HoldAdStartFor(Behaviour& loadingScreen) { handOverScreen_ = Ref<Behaviour>(&loadingScreen); }

void Data::OnDependencyCheck(int raw) {
    auto status = static_cast<DependencyStatus>(raw);
    if (status != DependencyStatus::Available) {
        Log::Errorf("Could not resolve all Firebase dependencies: {}", ToString(status));
    } else {
        Services::Remote().TakeDefaultInstance();
        firebaseLoaded = true;
        if (FirebaseRemote* remote = FirebaseRemote::Instance.get()) remote->FetchFirebaseData();
    }
    Services::Analytics1().SetAnalyticsCollectionEnabled(true);
    CrashReport::SetCrashCollectionEnabled(true);
}

void Data::StartLoadingSDKS() { StartCoroutine(InitializeSequence()); }

Routine Data::InitializeSequence() {
    if (ReadSaved(keys::ShowMaxAds, 1) == 1 && !GameConstants::isMaxInitialized) {
        MaxAdsManager* ads = AdsManager ? AdsManager->GetComponent<MaxAdsManager>() : nullptr;
        if (ads) {
            ads->InitializeMaxAds();
        } else {
            Log::Error("Data: no MaxAdsManager on the AdsManager object, the ad SDK is not started");
        }
    }
    co_await WaitForSeconds(1.0f);
}

void Data::LoadGameConstants() { GameConstants::InitializeConstants(); }

void Data::FetchRemoteData() {
    if (!firebaseLoaded) return;
    if (FirebaseRemote* remote = FirebaseRemote::Instance.get()) remote->FetchFirebaseData();
}

void Data::OnApplicationPause(bool paused) {
    if (paused) return;
    if (GameConstants::canShowAd && !GameConstants::AdsRemoved) MaxAdsManager::ShowAdIfReady();
}

}  // namespace fl
