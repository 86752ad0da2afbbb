/*
 * Moves settings from the remote-configuration service into the saved-settings store through one
 * object that outlives scene changes. Awake fills the fields from what an earlier run saved, so
 * settings exist before a fetch has finished. FetchFirebaseData then leads through FetchDataAsync,
 * FetchComplete and an activation step to SetRecievedData, which overwrites the fields and saves
 * them. The service's callbacks are posted to the main thread with a Ref that is tested on
 * arrival, so the chain ends quietly if the object has gone meanwhile.
 */
#include "services/firebase_remote.h"

#include <limits>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/services.h"
#include "platform/world.h"
#include "startup/saved_keys.h"

namespace fl {

namespace {

// The service hands out 64-bit integers and the store keeps 32-bit ones; a value past the range
// is held at its end rather than wrapped into something unrelated (a huge memory limit must stay
// huge, not turn negative and switch ads on everywhere).
int32_t ToSavedInt(int64_t v) {
    // The comparison is done in 64 bits, before narrowing: 3,000,000,000 is held at 2,147,483,647,
    // where wrapping would give -1,294,967,296.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The integer settings in SetRecievedData are read through here, so they are clamped before they
// reach a field or the store.
int32_t RemoteInt(const char* key) { return ToSavedInt(Services::Remote().GetValue(key).LongValue()); }

}  // namespace

void FirebaseRemote::Awake() {
    // The first object claims Instance and is kept across scenes. A later one destroys its own
    // game object, while the registered one passes both tests and simply reads its settings.
    if (!Instance) {
        Instance = this;
        gameObject().world().DontDestroyOnLoad(&gameObject());
    } else if (Instance.get() != this) {
        gameObject().world().Destroy(&gameObject());
        // A duplicate must stop here: versionNumber is static, so reading on would overwrite the
        // value the surviving object uses.
        return;
    }
    // The second argument is the fallback for a key with nothing saved yet. These reads replace
    // the initial values in the class, so NotificationTime starts at 24 here and not at 12.
    memorySize = ReadSaved(keys::AdmobMemoryLimit, 1024);
    checkInternet = ReadSaved(keys::Internet_Must, 1);
    Notification_Title = ReadSaved(keys::Note_title, "Frostaloo");
    Notification_Description = ReadSaved(keys::Note_desc, "Time to decorate your donuts");
    ShowMaxAds = ReadSaved(keys::ShowMaxAds, 0);
    NotificationTime = ReadSaved(keys::Notification_Time, 24);
    versionNumber = ReadSaved(keys::Version_Number, "");
    gameSetting = ReadSaved(keys::Game_Setting, 2);
    moveCamera = ReadSaved(keys::Move_Camera, 0);
}

void FirebaseRemote::FetchFirebaseData() {
    // The posted call looks Instance up afresh instead of capturing this, so nothing happens if
    // the object is gone by then. On the second entry the thread test passes and the fetch starts.
    if (!MainThread::IsMainThread()) {
        MainThread::Post([] {
            if (FirebaseRemote* r = Instance.get()) r->FetchFirebaseData();
        });
        return;
    }
    FetchDataAsync();
}

void FirebaseRemote::FetchDataAsync() {
    Log::Info("Fetching data...");
    Ref<FirebaseRemote> self(this);
    Services::Remote().FetchAsync(0.0, [self](TaskStatus status) {
        MainThread::Post([self, status] {
            if (FirebaseRemote* r = self.get()) r->FetchComplete(status);
        });
    });
}

void FirebaseRemote::FetchComplete(TaskStatus fetchTask) {
    if (fetchTask == TaskStatus::Canceled)
        Log::Info("Fetch canceled.");
    else if (fetchTask == TaskStatus::Faulted)
        Log::Info("Fetch encountered an error.");
    else
        Log::Info("Fetch completed successfully!");

    // The task status above chooses only a log line. What happens next depends on the service's
    // own record of its last fetch.
    ConfigInfo info = Services::Remote().Info();
    switch (info.lastFetchStatus) {
        case LastFetchStatus::Success: {
            Ref<FirebaseRemote> self(this);
            std::string fetchTime = info.fetchTime;
            // Fetched values become the ones GetValue returns only once they are activated, so
            // reading them waits for this callback. The fetch time is captured as a copy because
            // info is a local that is gone when the callback runs.
            Services::Remote().ActivateAsync([self, fetchTime](TaskStatus) {
                MainThread::Post([self, fetchTime] {
                    FirebaseRemote* r = self.get();
                    if (!r) return;
                    Log::Info("Remote data loaded and ready (last fetch time " + fetchTime + ").");
                    r->SetRecievedData();
                });
            });
            break;
        }
        case LastFetchStatus::Failure:
            // A failed or pending fetch writes nothing and schedules no retry here, so the earlier
            // settings stay in force until another fetch succeeds.
            if (info.lastFetchFailureReason == FetchFailureReason::Throttled)
                Log::Info("Fetch throttled until " + info.throttledEndTime);
            else if (info.lastFetchFailureReason == FetchFailureReason::Error)
                Log::Info("Fetch failed for unknown reason");
            break;
        case LastFetchStatus::Pending:
            Log::Info("Latest Fetch call still pending.");
            break;
    }
}

// Reads the service into the fields first, then saves them. The two ad switches, canShowMax and
// canShowAdsWithVersion, are not saved themselves; the version test at the end folds them into the
// one saved ShowMaxAds value, 0 or 1.
void FirebaseRemote::SetRecievedData() {
    RemoteConfig& remote = Services::Remote();
    memorySize = RemoteInt("AdmobMemoryLimit");
    checkInternet = RemoteInt("Internet_Must");
    Notification_Title = remote.GetValue("Notification_Title").StringValue();
    Notification_Description = remote.GetValue("Notification_Description").StringValue();
    canShowMax = remote.GetValue("Show_Max_Ads").BooleanValue();
    NotificationTime = RemoteInt("Notification_Time");
    canShowAdsWithVersion = remote.GetValue("Show_Ads_With_Version").BooleanValue();
    versionNumber = remote.GetValue("Version_Number").StringValue();
    gameSetting = RemoteInt("Game_Setting");
    moveCamera = RemoteInt("Move_Camera");
    showGameAds = RemoteInt("InGame_Ads");
    levelPerAd = RemoteInt("LevelPerAd");

    WriteSaved(keys::AdmobMemoryLimit, memorySize);
    WriteSaved(keys::LevelPerAd, levelPerAd);
    WriteSaved(keys::Internet_Must, checkInternet);
    WriteSaved(keys::InGameAd, showGameAds);
    Log::Infof(" {}", showGameAds);
    WriteSaved(keys::Note_title, Notification_Title);
    WriteSaved(keys::Note_desc, Notification_Description);
    WriteSaved(keys::Version_Number, versionNumber);
    WriteSaved(keys::Notification_Time, NotificationTime);
    WriteSaved(keys::Game_Setting, gameSetting);
    WriteSaved(keys::Move_Camera, moveCamera);

    // "Show_Ads_With_Version" rules the one version named by "Version_Number"; "Show_Max_Ads"
    // rules every other version.
    if (Application::version() == versionNumber) {
        // For the named version Show_Max_Ads has no say: with it true and Show_Ads_With_Version
        // false, the saved value is 0.
        if (canShowAdsWithVersion) {
            ShowMaxAds = 1;
            WriteSaved(keys::ShowMaxAds, 1);
        } else {
            WriteSaved(keys::ShowMaxAds, 0);
            ShowMaxAds = 0;
        }
    } else {
        WriteSaved(keys::ShowMaxAds, canShowMax ? 1 : 0);
    }
}

// Logs key names without their values and changes nothing.
void FirebaseRemote::DisplayAllKeys() {
    RemoteConfig& remote = Services::Remote();
    for (const std::string& key : remote.Keys()) Log::Info("    " + key);
    Log::Info("GetKeysByPrefix(\"config_test_s\"):");
    for (const std::string& key : remote.GetKeysByPrefix("config_test_s")) Log::Info("    " + key);
}

}  // namespace fl
