#pragma once
// The three analytics services as local recorders: each event becomes one JSON line appended to
// a file per service in the data folder (analytics_first.jsonl, analytics_second.jsonl,
// analytics_third.jsonl) and is kept in memory for the sim dump. A line:
//   {"seq":3,"service":"first","kind":"event","name":"Level_Start",
//    "fields":[{"name":"Level","type":"int","value":3}],"time":4.25}
// seq runs over all three services; time is game time. Kinds and their fields, in order:
//   event (first):        name = event name; fields = the parameters
//   design (second):      name = the design text; no fields
//   ad (second):          fields action (enum), type (enum), sdk (string), placement (string)
//   custom (third):       name = event name; fields value (string)
//   progression (third):  fields status (enum), environment (string), stage (string)
// Types are "string", "int", "double" and "enum".
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "platform/record_window.h"

namespace fl::sim {

class AnalyticsLog {
public:
    // An empty folder keeps the events in memory only.
    explicit AnalyticsLog(std::string dataDir);
    void Record(const char* service, const char* kind, const std::string* name, nlohmann::ordered_json fields);
    // Every event in sequence order, keys in the order of the file lines.
    std::vector<nlohmann::ordered_json> Events() const;
    // The same as one array for the sim dump.
    nlohmann::json EventsJson() const;
    static std::string FileFor(const std::string& dataDir, const std::string& service);
    // The events kept in memory are a rolling window (record_window.h); the files keep them all.
    static constexpr size_t kEventWindow = 5000;
    uint64_t Dropped() const;
    void SetWindow(size_t events);

private:
    mutable std::mutex mutex_;
    std::string dataDir_;
    uint64_t seq_ = 0;
    std::vector<nlohmann::ordered_json> events_;
    RecordWindow window_{kEventWindow};
};

class SimFirstAnalytics final : public FirstAnalytics {
public:
    explicit SimFirstAnalytics(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    void SetAnalyticsCollectionEnabled(bool on) override;
    bool collectionEnabled() const;
    using FirstAnalytics::LogEvent;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    mutable std::mutex mutex_;
    bool enabled_ = true;  // the service collects unless told not to
};

class SimSecondAnalytics final : public SecondAnalytics {
public:
    explicit SimSecondAnalytics(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    void AddDesignEvent(const std::string& eventId) override;
    void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
};

class SimThirdAnalytics final : public ThirdAnalytics {
public:
    explicit SimThirdAnalytics(std::shared_ptr<AnalyticsLog> log) : log_(std::move(log)) {}
    void Initialize() override;
    void SetupPushNotifications() override;
    bool initialized() const;
    bool pushNotificationsSetUp() const;
    void CustomEvent(const std::string& name, const std::string& value) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& environment, const std::string& stage) override;

private:
    std::shared_ptr<AnalyticsLog> log_;
    mutable std::mutex mutex_;
    bool initialized_ = false;
    bool push_ = false;
};

}  // namespace fl::sim
