#include "app/sim_script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace fl::app {
namespace {

using json = nlohmann::json;

struct Fail {
    std::string text;
};

std::string TypeOf(const json& v) { return v.type_name(); }

double Seconds(const json& v, const std::string& where) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
        throw Fail{where + ": must be a number of seconds >= 0, not " + v.dump()};
    return v.get<double>();
}

SimSavedValue SavedValue(const std::string& name, const json& v) {
    const SavedKeyInfo* key = FindSavedKey(name);
    if (!key) throw Fail{"saved.\"" + name + "\": not a saved key of the game (keys are case-sensitive)"};
    SimSavedValue out;
    out.key = *key;
    std::string where = "saved.\"" + name + "\"";
    switch (key->type) {
        case SettingType::Int:
            if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                throw Fail{where + ": must be a 32-bit integer, not " + v.dump()};
            out.i = static_cast<int32_t>(v.get<int64_t>());
            break;
        case SettingType::Float:
            if (!v.is_number()) throw Fail{where + ": must be a number, not " + v.dump()};
            out.f = v.get<float>();
            break;
        case SettingType::Text:
            if (!v.is_string()) throw Fail{where + ": must be text, not " + v.dump()};
            out.s = v.get<std::string>();
            break;
    }
    return out;
}

SimStep Step(int index, const json& j) {
    SimStep s;
    s.index = index;
    std::string where = fmt::format("steps[{}]", index);
    if (!j.is_object()) throw Fail{where + ": must be an object, not " + TypeOf(j)};
    auto at = j.find("at");
    if (at == j.end()) throw Fail{where + ": has no \"at\""};
    s.at = Seconds(*at, where + ".at");
    where = s.Describe();

    static const char* kActions[] = {"drag", "back", "click", "pause", "snapshot", "clock"};
    std::string action;
    for (auto& [key, value] : j.items()) {
        if (key == "at" || key == "over" || key == "from") continue;
        if (std::find_if(std::begin(kActions), std::end(kActions), [&](const char* a) { return key == a; }) ==
            std::end(kActions))
            throw Fail{where + ": unknown key \"" + key + "\" (actions: drag, back, click, pause, snapshot, clock)"};
        if (!action.empty()) throw Fail{where + ": has two actions, \"" + action + "\" and \"" + key + "\""};
        action = key;
    }
    if (action.empty()) throw Fail{where + ": has no action (drag, back, click, pause, snapshot or clock)"};
    if (action != "drag")
        for (const char* k : {"over", "from"})
            if (j.contains(k)) throw Fail{where + ": \"" + k + "\" belongs to a drag, not to \"" + action + "\""};

    const json& v = j[action];
    if (action == "drag") {
        s.kind = SimStep::Kind::Drag;
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            throw Fail{where + ".drag: must be a number of world units, not " + v.dump()};
        s.drag = v.get<float>();
        if (auto over = j.find("over"); over != j.end()) s.over = static_cast<float>(Seconds(*over, where + ".over"));
        if (auto from = j.find("from"); from != j.end()) {
            if (!from->is_array() || from->size() != 2 || !(*from)[0].is_number() || !(*from)[1].is_number())
                throw Fail{where + ".from: must be [x, y] in screen pixels, not " + from->dump()};
            s.from = Vec2((*from)[0].get<float>(), (*from)[1].get<float>());
        }
    } else if (action == "click") {
        s.kind = SimStep::Kind::Click;
        if (!v.is_string() || v.get<std::string>().empty())
            throw Fail{where + ".click: must be a UI path such as \"Canvas/Panel/Button\", not " + v.dump()};
        s.path = v.get<std::string>();
    } else if (action == "snapshot") {
        s.kind = SimStep::Kind::Snapshot;
        if (!v.is_string() || v.get<std::string>().empty())
            throw Fail{where + ".snapshot: must be a name for the snapshot, not " + v.dump()};
        s.path = v.get<std::string>();
    } else if (action == "clock") {
        s.kind = SimStep::Kind::Clock;
        if (v.is_number() && std::isfinite(v.get<double>())) {
            s.clockHours = v.get<double>();
        } else if (v.is_string()) {
            s.clockSet = ParseIso8601(v.get<std::string>());
            if (!s.clockSet)
                throw Fail{where + ".clock: \"" + v.get<std::string>() +
                           "\" is not a time such as \"2027-01-04T09:00:00.0000000+00:00\""};
        } else {
            throw Fail{where + ".clock: must be a number of hours or a time such as "
                               "\"2027-01-04T09:00:00.0000000+00:00\", not " + v.dump()};
        }
    } else {
        s.kind = action == "back" ? SimStep::Kind::Back : SimStep::Kind::Pause;
        if (!v.is_boolean()) throw Fail{where + "." + action + ": must be true or false, not " + v.dump()};
        s.flag = v.get<bool>();
    }
    return s;
}

}  // namespace

std::string SimStep::Describe() const { return fmt::format("steps[{}] (at {} s)", index, at); }

bool ParseSimScript(const std::string& text, const std::string& fileName, SimScript& out, std::string& error) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        error = fmt::format("{}: JSON does not parse at byte {}: {}", fileName, e.byte, e.what());
        return false;
    }
    SimScript script;
    try {
        if (!j.is_object()) throw Fail{"the script must be a JSON object, not " + TypeOf(j)};
        for (auto& [key, value] : j.items()) {
            if (key == "saved") {
                if (!value.is_object()) throw Fail{"saved: must be an object of key: value"};
                for (auto& [name, v] : value.items()) script.saved.push_back(SavedValue(name, v));
            } else if (key == "services" || key == "ads") {
                if (!value.is_object() && !value.is_null()) throw Fail{key + ": must be an object"};
                (key == "services" ? script.services : script.ads) = value;
            } else if (key == "generate") {
                if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > INT_MAX)
                    throw Fail{"generate: must be a level number >= 1, not " + value.dump()};
                script.generate = value.get<int>();
            } else if (key == "clock") {
                if (!value.is_object()) throw Fail{"clock: must be an object such as {\"start\": \"" +
                                                   std::string(DeviceClock::kDefaultStart) + "\"}"};
                for (auto& [name, v] : value.items()) {
                    if (name != "start") throw Fail{"clock: unknown key \"" + name + "\" (keys: start)"};
                    std::optional<DateTime> start = v.is_string() ? ParseIso8601(v.get<std::string>()) : std::nullopt;
                    if (!start)
                        throw Fail{"clock.start: must be a time such as \"" + std::string(DeviceClock::kDefaultStart) +
                                   "\", not " + v.dump()};
                    script.clockStart = start;
                }
            } else if (key == "steps") {
                if (!value.is_array()) throw Fail{"steps: must be an array"};
                for (size_t i = 0; i < value.size(); ++i) script.steps.push_back(Step(static_cast<int>(i), value[i]));
            } else {
                throw Fail{"unknown key \"" + key + "\" (keys: saved, services, ads, clock, generate, steps)"};
            }
        }
    } catch (const Fail& f) {
        error = fileName + ": " + f.text;
        return false;
    }
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const SimStep& a, const SimStep& b) { return a.at < b.at; });
    out = std::move(script);
    return true;
}

bool LoadSimScript(const std::string& path, SimScript& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ParseSimScript(ss.str(), path, out, error);
}

}  // namespace fl::app
