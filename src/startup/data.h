#pragma once
// The boot controller: starts the analytics, crash-report and remote-configuration services,
// starts the ad SDK two seconds in (once the loading screen has handed over), and stays for the
// whole process to answer "are the services ready" and to show an app-open ad when the player
// comes back.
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

    // The boot scene's loading screen, whose hand-over the boot's ad start waits for: its
    // InitializeConstants reads the saved "AdmobMemoryLimit" that the start checks, and clears
    // isMaxInitialized. The start comes once the screen is gone, so neither can go wrong.
    void HoldAdStartFor(Behaviour& loadingScreen);

private:
    Routine InitializeSequence();
    Routine StartLoadingSDKSAtBoot();

    Ref<Behaviour> handOverScreen_;
};

}  // namespace fl
