#pragma once
// The remote-configuration service, simulated: a dependency check that answers after a delay
// on the service thread, fetches that end the way the settings say (one outcome per fetch, the
// last one repeating), and values served from a JSON object (the settings file or the script).
// What a successful fetch brought becomes active on activation, as with the real service;
// before that every key reads as missing.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/remote_config.h"

namespace fl::sim {

enum class FetchOutcome { Success, Throttled, Error, Failed, Pending, Canceled };

struct RemoteSettings {
    DependencyStatus dependencies = DependencyStatus::Available;
    double dependenciesSeconds = 0.5;
    nlohmann::json values = nlohmann::json::object();  // key -> integer, number, boolean or text
    std::vector<FetchOutcome> fetches{FetchOutcome::Success};
    double fetchSeconds = 0.5;
    double activateSeconds = 0.0;
    double throttleSeconds = 60.0;  // how long a throttled fetch keeps the service shut
};

class SimRemoteConfig final : public RemoteConfig {
public:
    explicit SimRemoteConfig(RemoteSettings settings);

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void TakeDefaultInstance() override;
    void FetchAsync(double cacheLifetimeSeconds, std::function<void(TaskStatus)> done) override;
    void ActivateAsync(std::function<void(TaskStatus)> done) override;
    ConfigInfo Info() override;
    ConfigValue GetValue(const std::string& key) override;
    std::vector<std::string> Keys() override;
    std::vector<std::string> GetKeysByPrefix(const std::string& prefix) override;

    // For the sim dump: fetches asked for (clock), their outcomes and the active values.
    nlohmann::json Dump() const;
    // The fetch records are a rolling window of this many (record_window.h); the dump's
    // "dropped" says how many went.
    static constexpr size_t kFetchWindow = 5000;
    uint64_t FetchesDropped() const;
    void SetFetchWindow(size_t fetches);

private:
    struct State;
    std::shared_ptr<State> state_;
};

const char* ToString(FetchOutcome outcome);

}  // namespace fl::sim
