/*
 * Plays a remote-configuration service from fixed settings instead of a network. Each asynchronous
 * call copies what it needs under the lock, then queues a Scheduler job that ends the request on
 * the service thread after the configured delay. Values move in two steps: a successful fetch
 * fills `fetched`, and activation copies that to `active`, the object the lookups read. Callers
 * and jobs share one mutex-guarded State.
 */
#include "platform/sim/sim_remote.h"

#include <limits>

#include <fmt/format.h>

#include "platform/json_input.h"

#include "platform/record_window.h"
#include "platform/sim/sim_scheduler.h"

namespace fl::sim {

const char* ToString(FetchOutcome o) {
    switch (o) {
        case FetchOutcome::Success: return "success";
        case FetchOutcome::Throttled: return "throttled";
        case FetchOutcome::Error: return "error";
        case FetchOutcome::Failed: return "failed";
        case FetchOutcome::Pending: return "pending";
        case FetchOutcome::Canceled: return "canceled";
    }
    return "success";
}

// Held through a shared_ptr because queued fetch and activation jobs keep their own reference, so
// they can still finish after the SimRemoteConfig is gone. The mutex is needed because those jobs
// run on the service thread while callers read from another.
struct SimRemoteConfig::State {
    std::mutex mutex;
    RemoteSettings settings;
    size_t fetchCount = 0;
    bool defaultInstance = false;
    bool hasFetched = false;
    nlohmann::json fetched = nlohmann::json::object();
    nlohmann::json active = nlohmann::json::object();
    ConfigInfo info;
    nlohmann::json record = nlohmann::json::array();
    RecordWindow window{kFetchWindow};
};

namespace {

std::string ClockText(double clock) { return fmt::format("clock {:.3f} s", clock); }

}  // namespace

SimRemoteConfig::SimRemoteConfig(RemoteSettings settings) : state_(std::make_shared<State>()) {
    // FetchAsync indexes with `list.size() - 1`, which would wrap around on an empty list, so
    // there has to be at least one outcome.
    if (settings.fetches.empty()) settings.fetches.push_back(FetchOutcome::Success);
    state_->settings = std::move(settings);
}

void SimRemoteConfig::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status;
    double delay;
    {
        std::lock_guard lock(state_->mutex);
        status = state_->settings.dependencies;
        delay = state_->settings.dependenciesSeconds;
    }
    // Scheduled after the lock is released, with the status already copied, so this job needs no
    // State at all.
    Scheduler::Instance().Schedule(delay, [done = std::move(done), status] {
        if (done) done(status);
    });
}

void SimRemoteConfig::TakeDefaultInstance() {
    std::lock_guard lock(state_->mutex);
    state_->defaultInstance = true;
}

void SimRemoteConfig::FetchAsync(double cacheLifetimeSeconds, std::function<void(TaskStatus)> done) {
    auto s = state_;
    FetchOutcome outcome;
    double delay;
    double now = Scheduler::Instance().Now();
    {
        std::lock_guard lock(s->mutex);
        const auto& list = s->settings.fetches;
        // Past the end the last outcome repeats. With {Throttled, Success}, fetches 0, 1 and 2
        // take indexes 0, 1 and min(2, 1) = 1: throttled, success, success.
        outcome = list[std::min(s->fetchCount, list.size() - 1)];
        ++s->fetchCount;
        delay = s->settings.fetchSeconds;
        // Recorded when asked, not when finished, so the dump also shows fetches whose job has not
        // run yet.
        s->record.push_back({{"asked", now}, {"cache_seconds", cacheLifetimeSeconds}, {"outcome", ToString(outcome)}});
        s->window.Trim(s->record);
    }
    Scheduler::Instance().Schedule(delay, [s, outcome, done = std::move(done)] {
        // On the service thread this is the job's due time, so a fetch asked at 10.0 with a 0.5 s
        // delay is stamped "clock 10.500 s" however late the worker gets to it.
        double at = Scheduler::Instance().Now();
        TaskStatus task = TaskStatus::Completed;
        {
            std::lock_guard lock(s->mutex);
            switch (outcome) {
                case FetchOutcome::Success:
                    // Replaces the whole fetched object, so nothing is merged with an earlier
                    // fetch. `active` stays as it is until ActivateAsync.
                    s->fetched = s->settings.values;
                    s->hasFetched = true;
                    s->info.lastFetchStatus = LastFetchStatus::Success;
                    s->info.fetchTime = ClockText(at);
                    break;
                case FetchOutcome::Throttled:
                    s->info.lastFetchStatus = LastFetchStatus::Failure;
                    s->info.lastFetchFailureReason = FetchFailureReason::Throttled;
                    s->info.throttledEndTime = ClockText(at + s->settings.throttleSeconds);
                    task = TaskStatus::Faulted;
                    break;
                case FetchOutcome::Error:
                    s->info.lastFetchStatus = LastFetchStatus::Failure;
                    s->info.lastFetchFailureReason = FetchFailureReason::Error;
                    task = TaskStatus::Faulted;
                    break;
                case FetchOutcome::Failed:
                    s->info.lastFetchStatus = LastFetchStatus::Failure;
                    s->info.lastFetchFailureReason = FetchFailureReason::Invalid;
                    task = TaskStatus::Faulted;
                    break;
                // The task itself still completes here; only the status in Info() tells the caller
                // that the fetch is pending.
                case FetchOutcome::Pending:
                    s->info.lastFetchStatus = LastFetchStatus::Pending;
                    break;
                case FetchOutcome::Canceled:
                    // A cancelled fetch counts as a failure for no stated reason.
                    s->info.lastFetchStatus = LastFetchStatus::Failure;
                    s->info.lastFetchFailureReason = FetchFailureReason::Invalid;
                    task = TaskStatus::Canceled;
                    break;
            }
        }
        // Called with the mutex released: it is not recursive, so a callback that calls Info() or
        // ActivateAsync() would otherwise deadlock.
        if (done) done(task);
    });
}

void SimRemoteConfig::ActivateAsync(std::function<void(TaskStatus)> done) {
    auto s = state_;
    double delay;
    {
        std::lock_guard lock(s->mutex);
        delay = s->settings.activateSeconds;
    }
    // Even a zero delay goes through the scheduler, so `done` never runs inside the ActivateAsync
    // call itself.
    Scheduler::Instance().Schedule(delay, [s, done = std::move(done)] {
        {
            std::lock_guard lock(s->mutex);
            // Reads `fetched` when the job runs, so a fetch that finished after the request but
            // before this point is included. With no successful fetch yet, `active` is left alone
            // and the task still completes.
            if (s->hasFetched) s->active = s->fetched;
        }
        if (done) done(TaskStatus::Completed);
    });
}

ConfigInfo SimRemoteConfig::Info() {
    std::lock_guard lock(state_->mutex);
    return state_->info;
}

ConfigValue SimRemoteConfig::GetValue(const std::string& key) {
    std::lock_guard lock(state_->mutex);
    ConfigValue v;
    auto it = state_->active.find(key);
    if (it == state_->active.end()) return v;
    // Integers must be tested before the general number check, since is_number() is true for them
    // too and they would come back as doubles. A null, array or object matches no branch and
    // returns the same default value as a missing key.
    if (it->is_boolean()) {
        v.kind = ConfigValue::Kind::Boolean;
        v.boolean = it->get<bool>();
    } else if (it->is_number_integer()) {
        // The settings reader already holds integers past int64 at the 32-bit maximum; should
        // one slip through, it stays huge rather than turning negative.
        v.kind = ConfigValue::Kind::Integer;
        v.integer = JsonInt64(*it).value_or(std::numeric_limits<int64_t>::max());
    } else if (it->is_number()) {
        v.kind = ConfigValue::Kind::Double;
        v.number = it->get<double>();
    } else if (it->is_string()) {
        v.kind = ConfigValue::Kind::Text;
        v.text = it->get<std::string>();
    }
    return v;
}

std::vector<std::string> SimRemoteConfig::Keys() {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> keys;
    for (auto it = state_->active.begin(); it != state_->active.end(); ++it) keys.push_back(it.key());
    return keys;  // nlohmann keeps object keys sorted
}

std::vector<std::string> SimRemoteConfig::GetKeysByPrefix(const std::string& prefix) {
    std::vector<std::string> out;
    // Keys() takes the lock itself, so holding it here would deadlock. rfind at position 0 tests
    // only the start: prefix "ad" takes "ad_delay" but not "load", and an empty prefix takes every
    // key.
    for (auto& k : Keys())
        if (k.rfind(prefix, 0) == 0) out.push_back(k);
    return out;
}

uint64_t SimRemoteConfig::FetchesDropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->window.dropped;
}

void SimRemoteConfig::SetFetchWindow(size_t fetches) {
    std::lock_guard lock(state_->mutex);
    // Only stores the limit; the records are next trimmed when FetchAsync adds one.
    state_->window.limit = fetches;
}

nlohmann::json SimRemoteConfig::Dump() const {
    std::lock_guard lock(state_->mutex);
    // Each inner pair starts with a string, so nlohmann builds one object from the list, copying
    // the records and values while the lock is held.
    return {{"fetches", state_->record}, {"active", state_->active}, {"default_instance", state_->defaultInstance}};
}

}  // namespace fl::sim
