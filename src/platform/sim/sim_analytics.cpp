/*
 * Turns calls on three analytics services into JSON records. Each service object builds a list of
 * typed fields and hands it to the AnalyticsLog it shares with the others. The log numbers the
 * record, appends it to the service's file when there is a data folder, and then keeps it in a
 * bounded list in memory. One mutex in the log covers all of this, while the first and third
 * services guard their own flags with separate mutexes.
 */
#include "platform/sim/sim_analytics.h"

#include <fstream>

#include "platform/log.h"
#include "platform/time.h"

namespace fl::sim {

namespace {

// The type label is passed in because the JSON value alone cannot show it: an enum travels as
// plain text, just like a string.
nlohmann::ordered_json Field(const std::string& name, const char* type, nlohmann::ordered_json value) {
    return nlohmann::ordered_json{{"name", name}, {"type", type}, {"value", std::move(value)}};
}

}  // namespace

AnalyticsLog::AnalyticsLog(std::string dataDir) : dataDir_(std::move(dataDir)) {}

// "data" and "first" give "data/analytics_first.jsonl"; an empty folder gives an empty path.
std::string AnalyticsLog::FileFor(const std::string& dataDir, const std::string& service) {
    return dataDir.empty() ? std::string() : dataDir + "/analytics_" + service + ".jsonl";
}

void AnalyticsLog::Record(const char* service, const char* kind, const std::string* name,
                          nlohmann::ordered_json fields) {
    // Held through numbering, writing and storing, so that file lines and memory entries both stay
    // in seq order when threads record at once.
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // The first record gets 1. The count is shared, so the numbers within a single service's file
    // can have gaps.
    line["seq"] = ++seq_;
    line["service"] = service;
    line["kind"] = kind;
    if (name) line["name"] = *name;
    line["fields"] = std::move(fields);
    line["time"] = Time::timeAsDouble();
    if (!dataDir_.empty()) {
        std::string path = FileFor(dataDir_, service);
        std::ofstream out(path, std::ios::app);
        if (out) {
            // Replaced, not thrown on: a field holding a byte that is not UTF-8 must not cost
            // the event (or the game).
            out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
            // Flushing here brings a failed write to light before the check below; left to the
            // destructor, it would go unnoticed. A failed open reaches the same check.
            out.flush();
        }
        if (!out) Log::Error("analytics: cannot append to " + path);
    }
    // Stored even when the file could not be written. The move has to come after the dump, which
    // still needs the line.
    events_.push_back(std::move(line));
    window_.Trim(events_);
}

uint64_t AnalyticsLog::Dropped() const {
    std::lock_guard lock(mutex_);
    return window_.dropped;
}

void AnalyticsLog::SetWindow(size_t events) {
    std::lock_guard lock(mutex_);
    // Changes just the limit; entries already held are trimmed by the next Record.
    window_.limit = events;
}

std::vector<nlohmann::ordered_json> AnalyticsLog::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

nlohmann::json AnalyticsLog::EventsJson() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    // Goes through text to get from ordered_json to json, whose objects sort their keys. Bad UTF-8
    // is replaced here as well, since dump would otherwise throw.
    for (const auto& e : events_)
        out.push_back(nlohmann::json::parse(e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    return out;
}

// ---------------------------------------------------------------- first

void SimFirstAnalytics::SetAnalyticsCollectionEnabled(bool on) {
    std::lock_guard lock(mutex_);
    enabled_ = on;
}

bool SimFirstAnalytics::collectionEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void SimFirstAnalytics::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    // The check releases its lock before Record takes the log's, so the two are not held together.
    // A refused event uses up no seq number.
    if (!collectionEnabled()) return;
    nlohmann::ordered_json fields = nlohmann::ordered_json::array();
    // The final branch relies on the value being a double; std::get throws for any other type.
    for (const auto& p : parameters) {
        if (auto* s = std::get_if<std::string>(&p.value))
            fields.push_back(Field(p.name, "string", *s));
        else if (auto* i = std::get_if<int64_t>(&p.value))
            fields.push_back(Field(p.name, "int", *i));
        else
            fields.push_back(Field(p.name, "double", std::get<double>(p.value)));
    }
    log_->Record("first", "event", &name, std::move(fields));
}

// ---------------------------------------------------------------- second

void SimSecondAnalytics::AddDesignEvent(const std::string& eventId) {
    log_->Record("second", "design", &eventId, nlohmann::ordered_json::array());
}

void SimSecondAnalytics::AddAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                    const std::string& placement) {
    log_->Record("second", "ad", nullptr,
                 nlohmann::ordered_json::array({Field("action", "enum", ToString(action)), Field("type", "enum", ToString(type)),
                                        Field("sdk", "string", sdkName), Field("placement", "string", placement)}));
}

// ---------------------------------------------------------------- third

void SimThirdAnalytics::Initialize() {
    std::lock_guard lock(mutex_);
    // Kept for initialized() to report; the event methods below record with or without it.
    initialized_ = true;
}

void SimThirdAnalytics::SetupPushNotifications() {
    std::lock_guard lock(mutex_);
    push_ = true;
}

bool SimThirdAnalytics::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

bool SimThirdAnalytics::pushNotificationsSetUp() const {
    std::lock_guard lock(mutex_);
    return push_;
}

void SimThirdAnalytics::CustomEvent(const std::string& name, const std::string& value) {
    log_->Record("third", "custom", &name, nlohmann::ordered_json::array({Field("value", "string", value)}));
}

void SimThirdAnalytics::ProgressionEvent(ProgressionStatus status, const std::string& environment,
                                         const std::string& stage) {
    log_->Record("third", "progression", nullptr,
                 nlohmann::ordered_json::array({Field("status", "enum", ToString(status)),
                                        Field("environment", "string", environment), Field("stage", "string", stage)}));
}

}  // namespace fl::sim
