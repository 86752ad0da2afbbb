#pragma once
// The boot controller: starts the analytics, crash-report and remote-configuration services,
// starts the ad SDK two seconds in, and stays for the whole process to answer "are the
// services ready" and to show an app-open ad when the player comes back.
#include <atomic>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "startup/generic_singleton_class.h"

namespace fl {

class Data : public GenericSingletonClass<Data> {
public:
    // The remote-configuration and analytics services reported their dependencies available.
    // Only ever goes from false to true; atomic because readers must never see a torn or stale
    // value whatever thread the service answered on.
    std::atomic<bool> firebaseLoaded{false};
    // The boot scene's ad-manager object (carries MaxAdsManager); set on the scene object.
    Ref<GameObject> AdsManager;

    // Starts InitializeSequence: the ad SDK, if it is due and not started yet.
    void StartLoadingSDKS();
    // GameConstants::InitializeConstants, at the hand-over to the gameplay scene.
    void LoadGameConstants();
    // Asks the remote configuration for fresh values, once the services are ready.
    void FetchRemoteData();

    void Start() override;
    void OnApplicationPause(bool paused) override;

    // The dependency check's result, on the main thread (public so tests can drive it).
    void OnDependencyCheck(int status);

private:
    Routine InitializeSequence();
};

}  // namespace fl
