#pragma once
// The three analytics services as the game uses them.
//   first:  an event name with parameters (one named text/integer/double value, or a list)
//   second: design events ("Part: Part: Part") and ad events (action, type, SDK name, placement)
//   third:  custom events (a name and one text value) and progression events
//           (started / completed / failed, an environment text and a stage text)
// Calls come from the main thread; implementations still lock, since start-up switches may be
// flipped from the dependency check's thread.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fl {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    AnalyticsParameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    AnalyticsParameter(std::string n, double v) : name(std::move(n)), value(v) {}
};

class FirstAnalytics {
public:
    virtual ~FirstAnalytics() = default;
    virtual void SetAnalyticsCollectionEnabled(bool on) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
    void LogEvent(const std::string& name, AnalyticsParameter parameter) { LogEvent(name, std::vector<AnalyticsParameter>{std::move(parameter)}); }
};

enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
const char* ToString(AdAction action);
const char* ToString(AdType type);

class SecondAnalytics {
public:
    virtual ~SecondAnalytics() = default;
    virtual void AddDesignEvent(const std::string& eventId) = 0;
    virtual void AddAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement) = 0;
};

enum class ProgressionStatus { Started, Completed, Failed };
const char* ToString(ProgressionStatus status);

class ThirdAnalytics {
public:
    virtual ~ThirdAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void SetupPushNotifications() = 0;
    virtual void CustomEvent(const std::string& name, const std::string& value) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& environment, const std::string& stage) = 0;
};

}  // namespace fl
