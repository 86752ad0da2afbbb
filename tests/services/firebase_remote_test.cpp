/*
 * Feeds made-up remote settings through a simulated fetch and checks what ends up in the saved
 * store, which the game reads later. FetchWith() does the whole round: configure, create the
 * component, fetch, let simulated time pass. The last test instead leaves the start of the fetch
 * to the boot controller. Saved values are mostly read with a fallback such as -1 that no case
 * stores, so a key that was never written can't pass for a stored zero.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/crash_report.h"
#include "services/firebase_remote.h"
#include "services/max_ads_manager.h"
#include "support/sim_world.h"
#include "startup/data.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

using namespace fl;

namespace {

class FirebaseRemoteTest : public fl::testing::SimWorldTest {
protected:
    FirebaseRemote* MakeRemote() { return world.CreateGameObject("FirebaseRemote")->AddComponent<FirebaseRemote>(); }

    // One fetch with the given values on top of the shipped remote file, run to its end.
    FirebaseRemote* FetchWith(const nlohmann::json& remote, const nlohmann::json& extra = {}) {
        nlohmann::json services = {{"remote", remote}};
        // Extras are merged at the top level, beside "remote", so they can set things like "fetch"
        // or "remote_file". The default argument is a null JSON value, over which this loop runs
        // zero times.
        for (auto it = extra.begin(); it != extra.end(); ++it) services[it.key()] = *it;
        Configure(services);
        FirebaseRemote* r = MakeRemote();
        r->FetchFirebaseData();
        // The simulated fetch takes half a second, so one second leaves room for its completion to
        // be handled.
        Run(1.0);
        return r;
    }

    std::vector<std::string> LogTexts() {
        std::vector<std::string> out;
        for (const auto& l : Log::Lines()) out.push_back(l.text);
        return out;
    }
};

}  // namespace

TEST_F(FirebaseRemoteTest, CreationLoadsTheLastReceivedValuesWithTheirDefaults) {
    // Saved before the component exists, because the values are loaded on creation. This is the
    // one field below that comes from the store; the others show their defaults.
    WriteSaved(keys::Game_Setting, 1);
    FirebaseRemote* r = MakeRemote();
    EXPECT_EQ(FirebaseRemote::Instance.get(), r);
    EXPECT_EQ(r->memorySize, 1024);
    EXPECT_EQ(r->checkInternet, 1);
    EXPECT_EQ(r->Notification_Title, "Frostaloo");
    EXPECT_EQ(r->Notification_Description, "Time to decorate your donuts");
    EXPECT_EQ(r->ShowMaxAds, 0);
    EXPECT_EQ(r->NotificationTime, 24);
    EXPECT_EQ(r->gameSetting, 1);
    EXPECT_EQ(r->moveCamera, 0);

    // A second copy (the boot scene loaded again) goes away; the first stays the instance.
    GameObject* second = world.CreateGameObject("FirebaseRemote");
    second->AddComponent<FirebaseRemote>();
    // The duplicate gets a frame to remove itself. The count below skips objects still waiting to
    // be destroyed, so it doesn't matter whether the object has already left the world's list.
    Frames(1);
    EXPECT_EQ(FirebaseRemote::Instance.get(), r);
    int copies = 0;
    for (const auto& o : world.objects()) copies += o->name == "FirebaseRemote" && !o->destroyPending();
    EXPECT_EQ(copies, 1);
}

TEST_F(FirebaseRemoteTest, ASuccessfulFetchCopiesEveryValueIntoTheSavedStore) {
    FetchWith({{"LevelPerAd", 3}, {"Notification_Title", "Donuts!"}, {"InGame_Ads", 0}, {"Game_Setting", 1}});
    EXPECT_EQ(ReadSaved(keys::LevelPerAd, -1), 3);
    // This limit, the notification time and the ad switch are not among the overrides above, so
    // their values come from the shipped remote file.
    EXPECT_EQ(ReadSaved(keys::AdmobMemoryLimit, -1), 1024);
    EXPECT_EQ(ReadSaved(keys::Note_title, "?"), "Donuts!");
    EXPECT_EQ(ReadSaved(keys::InGameAd, -1), 0);
    EXPECT_EQ(ReadSaved(keys::Game_Setting, -1), 1);
    EXPECT_EQ(ReadSaved(keys::Notification_Time, -1), 24);
    EXPECT_EQ(ReadSaved(keys::ShowMaxAds, -1), 1);
    EXPECT_TRUE(Log::Contains("Remote data loaded and ready (last fetch time clock "));
    EXPECT_TRUE(Log::Contains(" 0"));  // the in-game ad switch, as a diagnostic
}

TEST_F(FirebaseRemoteTest, KeysMissingOnTheServiceAreStoredAsZeroFalseOrEmpty) {
    std::string empty = dataDir + "/empty_remote.json";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the fetch reads it.
    std::ofstream(empty) << "{}";
    // Old values are planted so that the checks prove an overwrite: a missing key must replace 4
    // with 0 and "old" with an empty string, not leave them alone.
    WriteSaved(keys::LevelPerAd, 4);
    WriteSaved(keys::Note_title, "old");
    FetchWith(nlohmann::json::object(), {{"remote_file", empty}});
    for (auto key : {keys::AdmobMemoryLimit, keys::LevelPerAd, keys::Internet_Must, keys::InGameAd,
                     keys::Notification_Time, keys::Game_Setting, keys::Move_Camera}) {
        EXPECT_TRUE(HasSaved(key)) << key.name;
        EXPECT_EQ(ReadSaved(key, -1), 0) << key.name;
    }
    for (auto key : {keys::Note_title, keys::Note_desc, keys::Version_Number}) {
        EXPECT_TRUE(HasSaved(key)) << key.name;
        EXPECT_EQ(ReadSaved(key, "?"), "") << key.name;
    }
    // "Show_Max_Ads" reads false and the empty version is not this app's: ads off.
    EXPECT_EQ(ReadSaved(keys::ShowMaxAds, -1), 0);
}

TEST_F(FirebaseRemoteTest, TheVersionRuleAndTheLimitsThatSwitchAdsOffOrOn) {
    const std::string thisVersion = Application::version();
    struct Case {
        const char* what;
        nlohmann::json remote;
        int showMaxAds;
    } cases[] = {
        {"Show_Max_Ads missing, other version", {{"Show_Max_Ads", nullptr}, {"Version_Number", "9.9.9"}}, 0},
        {"this version, Show_Ads_With_Version false",
         {{"Version_Number", thisVersion}, {"Show_Ads_With_Version", false}, {"Show_Max_Ads", true}}, 0},
        {"other version, same switches",
         {{"Version_Number", "9.9.9"}, {"Show_Ads_With_Version", false}, {"Show_Max_Ads", true}}, 1},
        {"this version, Show_Ads_With_Version true",
         {{"Version_Number", thisVersion}, {"Show_Ads_With_Version", true}, {"Show_Max_Ads", false}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewWorld();
        // A fresh store for each case keeps the ad switch saved by the previous one from
        // satisfying the check.
        SavedSettings::Install(MakeMemorySettings());
        FirebaseRemote* r = FetchWith(c.remote);
        EXPECT_EQ(ReadSaved(keys::ShowMaxAds, -1), c.showMaxAds);
        EXPECT_EQ(ReadSaved(keys::Version_Number, "?"), r->versionNumber);
    }
}

TEST_F(FirebaseRemoteTest, MissingLevelPerAdStoresZeroAndAZeroMemoryLimitStartsAdsAnywhere) {
    FetchWith({{"LevelPerAd", nullptr}, {"AdmobMemoryLimit", 0}});
    EXPECT_EQ(ReadSaved(keys::LevelPerAd, -1), 0);
    // The constants are a copy of the saved store, so they must be initialized after the fetch to
    // pick up the two zeros.
    GameConstants::InitializeConstants();
    EXPECT_EQ(GameConstants::LevelPerAd, 0);
    EXPECT_EQ(GameConstants::memorySize, 0);

    // One megabyte would fail any positive limit above it, so a start here shows that a limit of 0
    // lets every device through.
    SystemInfo::OverrideMemorySize(1);
    MaxAdsManager* m = world.CreateGameObject("AdsManager")->AddComponent<MaxAdsManager>();
    m->InitializeMaxAds();
    Run(1.1);
    EXPECT_TRUE(GameConstants::isMaxInitialized);
}

TEST_F(FirebaseRemoteTest, AValueBeyondThirtyTwoBitsIsHeldAtTheEndOfTheRange) {
    // Two to the 40th has 32 zero low bits, so plain truncation would store 0 for both keys. The
    // expected 2147483647 and -2147483648 can therefore come only from clamping.
    FetchWith({{"AdmobMemoryLimit", int64_t{1} << 40}, {"Game_Setting", -(int64_t{1} << 40)}});
    EXPECT_EQ(ReadSaved(keys::AdmobMemoryLimit, 0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ReadSaved(keys::Game_Setting, 0), std::numeric_limits<int32_t>::min());
}

TEST_F(FirebaseRemoteTest, AFetchThatDoesNotSucceedOnlyLogsAndKeepsTheSavedValues) {
    struct Case {
        const char* fetch;
        std::vector<std::string> lines;
    } cases[] = {
        {"throttled", {"Fetching data...", "Fetch encountered an error.", "Fetch throttled until clock "}},
        {"error", {"Fetching data...", "Fetch encountered an error.", "Fetch failed for unknown reason"}},
        {"failed", {"Fetching data...", "Fetch encountered an error."}},
        {"pending", {"Fetching data...", "Fetch completed successfully!", "Latest Fetch call still pending."}},
        {"canceled", {"Fetching data...", "Fetch canceled."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fetch);
        NewWorld();
        Log::Clear();
        // Written before the fetch and different from the remote 2, so finding 5 afterwards means
        // that nothing was copied.
        WriteSaved(keys::LevelPerAd, 5);
        FetchWith({{"LevelPerAd", 2}}, {{"fetch", c.fetch}});
        auto lines = LogTexts();
        // The count is asserted first: it guards the indexing below and makes any extra log line a
        // failure.
        ASSERT_EQ(lines.size(), c.lines.size());
        // rfind with position 0 matches at the start alone, so this is a prefix test; the
        // throttled line ends in a clock value that is not fixed.
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
        EXPECT_EQ(ReadSaved(keys::LevelPerAd, -1), 5);
    }
}

TEST_F(FirebaseRemoteTest, TheBootCheckAnswersOnTheServiceThreadAndOnlyAnAvailableServiceFetches) {
    for (const char* deps : {"available", "unavailable_missing"}) {
        SCOPED_TRACE(deps);
        NewWorld();
        SavedSettings::Install(MakeMemorySettings());
        Log::Clear();
        Configure({{"dependencies", deps}, {"remote", {{"LevelPerAd", 6}}}});
        // FetchFirebaseData is not called in this test. The component just has to exist, and the
        // boot check must start the fetch itself.
        MakeRemote();
        Data* data = world.CreateGameObject("Data")->AddComponent<Data>();
        // At 0.4 s the check has not answered yet, so the flag must still be off even for the
        // available service.
        Run(0.4);
        EXPECT_FALSE(data->firebaseLoaded.load());
        Run(0.7);  // check answered at 0.5 s, fetch (0.5 s) done by 1.0 s
        const bool ok = std::string(deps) == "available";
        EXPECT_EQ(data->firebaseLoaded.load(), ok);
        EXPECT_EQ(ReadSaved(keys::LevelPerAd, -1), ok ? 6 : -1);
        EXPECT_EQ(Log::Contains("UnavailableMissing"), !ok);
        // Collection switches go on either way.
        EXPECT_TRUE(CrashReport::IsCrashCollectionEnabled());
        // Switched off again so that the next pass can't succeed on the value left by this one.
        CrashReport::SetCrashCollectionEnabled(false);
    }
}
