#pragma once
// Fetches the game's settings from the remote-configuration service and copies each value into
// the saved-settings store, where the rest of the game reads it. Nothing else reads the service.
#include <cstdint>
#include <string>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/remote_config.h"

namespace fl {

class FirebaseRemote : public Behaviour {
public:
    static inline Ref<FirebaseRemote> Instance;

    int memorySize = 1024;
    int checkInternet = 1;
    int levelPerAd = 1;
    std::string Notification_Title;
    std::string Notification_Description;
    static inline std::string versionNumber;
    int NotificationTime = 12;
    int ShowMaxAds = 0;
    bool canShowMax = true;
    bool canShowAdsWithVersion = true;
    int gameSetting = 0;
    int moveCamera = 0;
    int showGameAds = 0;

    void Awake() override;

    // Starts a fetch. Safe from any thread: off the main thread it hands itself over first.
    void FetchFirebaseData();
    // Asks the service for fresh values (cache lifetime zero); FetchComplete follows on the
    // main thread.
    void FetchDataAsync();
    void FetchComplete(TaskStatus fetchTask);
    // Copies the active values into the saved-settings store.
    void SetRecievedData();
    // Diagnostic listing of the active keys.
    void DisplayAllKeys();
};

}  // namespace fl
