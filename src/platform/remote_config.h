#pragma once
// The remote-configuration service: a dependency check, fetch with a cache lifetime, activation
// of what was fetched, the last fetch's record and typed reads of the active values.
//
// Threads: the dependency check's completion may run on another thread (the boot controller
// publishes its result with an atomic). Fetch and activation completions also arrive on a
// service thread; the game hands them to the main thread before touching anything.
// Reads (Info, GetValue, Keys) are safe from any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fl {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* ToString(DependencyStatus status);

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };

// How a fetch or activation task ended.
enum class TaskStatus { Completed, Faulted, Canceled };

struct ConfigInfo {
    fl::LastFetchStatus lastFetchStatus = fl::LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    // Times as the service writes them in its log lines (sim: "clock 12.500 s").
    std::string throttledEndTime;
    std::string fetchTime;
};

// One active value. A key the service does not deliver reads as 0, false or empty text: no
// in-app defaults are registered.
struct ConfigValue {
    enum class Kind { Missing, Integer, Double, Boolean, Text };
    Kind kind = Kind::Missing;
    int64_t integer = 0;
    double number = 0.0;
    bool boolean = false;
    std::string text;

    int64_t LongValue() const;
    bool BooleanValue() const;
    std::string StringValue() const;
};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;

    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // Takes the default app instance after a successful check; reads before it are still safe.
    virtual void TakeDefaultInstance() = 0;

    virtual void FetchAsync(double cacheLifetimeSeconds, std::function<void(TaskStatus)> done) = 0;
    virtual void ActivateAsync(std::function<void(TaskStatus)> done) = 0;

    virtual ConfigInfo Info() = 0;
    virtual ConfigValue GetValue(const std::string& key) = 0;
    // Keys of the active configuration, sorted.
    virtual std::vector<std::string> Keys() = 0;
    virtual std::vector<std::string> GetKeysByPrefix(const std::string& prefix) = 0;
};

}  // namespace fl
