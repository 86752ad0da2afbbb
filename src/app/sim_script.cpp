/*
 * Turns the JSON text of a sim script into a SimScript, or into an error that names the place at
 * fault. LoadSimScript reads the file and hands its text to ParseSimScript, which walks the
 * top-level keys and passes saved values to SavedValue and steps to Step. These helpers throw Fail
 * at the first problem, and ParseSimScript catches it, puts the file name in front and returns
 * false. The script is built in a local and moved to the caller only after every check has passed
 * and the steps are sorted by time, so a failed call leaves the caller's script as it was.
 */
#include "app/sim_script.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "platform/json_input.h"
#include "platform/text_escape.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

// Thrown and caught within this file only. It does not derive from std::exception, so it needs its
// own catch clause, and its text leaves out the file name, which ParseSimScript adds.
struct Fail {
    std::string text;
};

std::string TypeOf(const json& v) { return v.type_name(); }

double Seconds(const json& v, const std::string& where) {
    // is_number() has to come first: get<double>() on a string or an object would throw the
    // library's own error instead of this message. Zero passes, -0.5 does not.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
        throw Fail{where + ": must be a number of seconds >= 0, not " + DescribeJson(v)};
    return v.get<double>();
}

// A number the step keeps as a float: one past the float range would turn into infinity.
float FloatOf(const json& v, const std::string& where, const char* what) {
    std::optional<float> f = JsonFloat(v);
    if (!f) {
        // An empty result has two causes, told apart here: 1e39 is a number but lies beyond the
        // float maximum of about 3.4e38, while "fast" is no number at all.
        if (v.is_number()) throw Fail{where + ": " + DescribeJson(v) + " does not fit a 32-bit float"};
        throw Fail{where + ": must be " + what + ", not " + DescribeJson(v)};
    }
    return *f;
}

SimSavedValue SavedValue(const std::string& name, const json& v) {
    const SavedKeyInfo* key = FindSavedKey(name);
    std::string where = "saved." + QuoteText(name);
    if (!key) throw Fail{where + ": not a saved key of the game (keys are case-sensitive)"};
    SimSavedValue out;
    out.key = *key;
    // The type the game declares for the key, not the type of the JSON value, decides what is
    // accepted and which one of i, f and s is filled. A reader must look at out.key.type before
    // using any of them.
    switch (key->type) {
        case SettingType::Int: {
            std::optional<int32_t> i = JsonInt32(v);
            if (!i) throw Fail{where + ": must be a 32-bit integer, not " + DescribeJson(v)};
            out.i = *i;
            break;
        }
        case SettingType::Float: out.f = FloatOf(v, where, "a number"); break;
        case SettingType::Text:
            if (!v.is_string()) throw Fail{where + ": must be text, not " + DescribeJson(v)};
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
    // The time must be stored before Describe() is called, because Describe() prints it. From
    // there on messages read like "steps[2] (at 1.5 s)".
    s.at = Seconds(*at, where + ".at");
    where = s.Describe();

    static const char* kActions[] = {"drag", "back", "click", "pause", "snapshot", "clock"};
    std::string action;
    // Ensures that a step has exactly one action. The library keeps object keys sorted, so the
    // order in the file does not matter: {"drag": 1, "click": "A"} is reported as having "click"
    // and "drag", in that order.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "at" || key == "over" || key == "from") continue;
        if (std::find_if(std::begin(kActions), std::end(kActions), [&](const char* a) { return key == a; }) ==
            std::end(kActions))
            throw Fail{where + ": unknown key " + QuoteText(key) + " (actions: drag, back, click, pause, snapshot, clock)"};
        if (!action.empty()) throw Fail{where + ": has two actions, \"" + action + "\" and \"" + key + "\""};
        action = key;
    }
    if (action.empty()) throw Fail{where + ": has no action (drag, back, click, pause, snapshot or clock)"};
    // The loop above lets "over" and "from" through for every action, so they are refused here
    // once the action is known.
    if (action != "drag")
        for (const char* k : {"over", "from"})
            if (j.contains(k)) throw Fail{where + ": \"" + k + "\" belongs to a drag, not to \"" + action + "\""};

    // The loop found this key in j; indexing a const json by a key it lacks would be undefined.
    const json& v = j[action];
    if (action == "drag") {
        s.kind = SimStep::Kind::Drag;
        s.drag = FloatOf(v, where + ".drag", "a number of world units");
        if (auto over = j.find("over"); over != j.end()) {
            // Called for its check alone: a value of -1 stops here, while 1e39 passes and is
            // refused by FloatOf on the next line.
            Seconds(*over, where + ".over");
            s.over = FloatOf(*over, where + ".over", "a number of seconds >= 0");
        }
        if (auto from = j.find("from"); from != j.end()) {
            // The order of the tests matters: the elements may be indexed only once the value is
            // known to be an array of two.
            if (!from->is_array() || from->size() != 2 || !(*from)[0].is_number() || !(*from)[1].is_number())
                throw Fail{where + ".from: must be [x, y] in screen pixels, not " + DescribeJson(*from)};
            s.from = Vec2(FloatOf((*from)[0], where + ".from[0]", "a number"),
                          FloatOf((*from)[1], where + ".from[1]", "a number"));
        }
    } else if (action == "click") {
        s.kind = SimStep::Kind::Click;
        if (!v.is_string() || v.get<std::string>().empty())
            throw Fail{where + ".click: must be a UI path such as \"Canvas/Panel/Button\", not " + DescribeJson(v)};
        s.path = v.get<std::string>();
    } else if (action == "snapshot") {
        s.kind = SimStep::Kind::Snapshot;
        if (!v.is_string() || v.get<std::string>().empty())
            throw Fail{where + ".snapshot: must be a name for the snapshot, not " + DescribeJson(v)};
        s.path = v.get<std::string>();
    } else if (action == "clock") {
        s.kind = SimStep::Kind::Clock;
        // A number fills clockHours and may be negative; a string fills clockSet. The other field
        // keeps its default.
        if (v.is_number() && std::isfinite(v.get<double>())) {
            s.clockHours = v.get<double>();
        } else if (v.is_string()) {
            s.clockSet = ParseIso8601(v.get<std::string>());
            if (!s.clockSet)
                throw Fail{where + ".clock: " + QuoteText(v.get<std::string>()) +
                           " is not a time such as \"2027-01-04T09:00:00.0000000+00:00\""};
        } else {
            throw Fail{where + ".clock: must be a number of hours or a time such as "
                               "\"2027-01-04T09:00:00.0000000+00:00\", not " + DescribeJson(v)};
        }
    } else {
        // Only "back" and "pause" get this far. A new name added to kActions without a branch of
        // its own would land here and be taken for a pause.
        s.kind = action == "back" ? SimStep::Kind::Back : SimStep::Kind::Pause;
        if (!v.is_boolean()) throw Fail{where + "." + action + ": must be true or false, not " + DescribeJson(v)};
        s.flag = v.get<bool>();
    }
    return s;
}

}  // namespace

// The index is the step's place in the script as written, so messages still point to the right
// entry after sorting.
std::string SimStep::Describe() const { return fmt::format("steps[{}] (at {} s)", index, at); }

bool ParseSimScript(const std::string& text, const std::string& fileName, SimScript& out, std::string& error) {
    json j;
    JsonLimits limits;
    limits.maxDepth = kMaxScriptDepth;
    if (!ParseJson(text, fileName, j, error, limits)) return false;
    SimScript script;
    try {
        if (!j.is_object()) throw Fail{"the script must be a JSON object, not " + TypeOf(j)};
        // Keys come in sorted order, not file order, so a script with faults under both "clock"
        // and "steps" reports the one under "clock".
        for (auto& [key, value] : j.items()) {
            if (key == "saved") {
                if (!value.is_object()) throw Fail{"saved: must be an object of key: value"};
                for (auto it = value.begin(); it != value.end(); ++it) script.saved.push_back(SavedValue(it.key(), *it));
            } else if (key == "services" || key == "ads") {
                // Null is accepted as well as an object. The contents are stored as they are and
                // not checked here.
                if (!value.is_object() && !value.is_null()) throw Fail{key + ": must be an object"};
                (key == "services" ? script.services : script.ads) = value;
            } else if (key == "generate") {
                std::optional<int32_t> n = JsonInt32(value);
                if (!n || *n < 1) throw Fail{"generate: must be a level number >= 1, not " + DescribeJson(value)};
                script.generate = *n;
            } else if (key == "clock") {
                if (!value.is_object()) throw Fail{"clock: must be an object such as {\"start\": \"" +
                                                   std::string(DeviceClock::kDefaultStart) + "\"}"};
                // An empty object passes and leaves clockStart unset.
                for (auto& [name, v] : value.items()) {
                    if (name != "start") throw Fail{"clock: unknown key " + QuoteText(name) + " (keys: start)"};
                    std::optional<DateTime> start = v.is_string() ? ParseIso8601(v.get<std::string>()) : std::nullopt;
                    if (!start)
                        throw Fail{"clock.start: must be a time such as \"" + std::string(DeviceClock::kDefaultStart) +
                                   "\", not " + DescribeJson(v)};
                    script.clockStart = start;
                }
            } else if (key == "steps") {
                if (!value.is_array()) throw Fail{"steps: must be an array"};
                for (size_t i = 0; i < value.size(); ++i) script.steps.push_back(Step(static_cast<int>(i), value[i]));
            } else {
                throw Fail{"unknown key " + QuoteText(key) + " (keys: saved, services, ads, clock, generate, steps)"};
            }
        }
    } catch (const Fail& f) {
        error = fileName + ": " + f.text;
        return false;
    } catch (const json::exception& e) {
        error = fileName + ": " + JsonLibraryError(e);
        return false;
    }
    // Stable, so steps with equal times keep their order in the script: times 2, 1, 2 come out as
    // steps 1, 0, 2.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const SimStep& a, const SimStep& b) { return a.at < b.at; });
    out = std::move(script);
    return true;
}

bool LoadSimScript(const std::string& path, SimScript& out, std::string& error) {
    std::string text;
    InputFileError fileError;
    // The reader's message is passed on as it stands, without the file name prefix that
    // ParseSimScript gives its own errors.
    if (!ReadInputFile(path, text, fileError)) {
        error = fileError.message;
        return false;
    }
    return ParseSimScript(text, path, out, error);
}

}  // namespace fl::app
