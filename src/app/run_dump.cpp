// The sections every run dumps (play with --dump, sim), registered once the run's world exists.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/sim_dump.h"
#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/saved_settings.h"
#include "platform/sim/sim_ads.h"
#include "platform/sim/sim_analytics.h"
#include "platform/sim/sim_config.h"
#include "platform/sim/sim_remote.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "startup/data.h"
#include "startup/game_constants.h"

namespace fl::app {
namespace {

using json = nlohmann::json;

// Any level other than Error is reported as "info".
const char* LevelName(LogLevel l) { return l == LogLevel::Error ? "error" : "info"; }

// Gives the bare value, without key or type name, since the dump uses the key as the member name.
// The recording's SavedJson keeps the type because it has to be read back.
json SettingJson(const SettingValue& v) {
    switch (v.type) {
        case SettingType::Int: return v.i;
        case SettingType::Float: return v.f;
        case SettingType::Text: return v.s;
    }
    return nullptr;
}

}  // namespace

// The sections are stored as callbacks and read their state when called, not here. Those that
// capture world hold a reference, so the world must still exist when the dump is made.
void RegisterRunSections(World& world) {
    AddDumpSection("time", [] { return json(Time::timeAsDouble()); });
    AddDumpSection("clock", [&world] { return json(world.clock()); });
    AddDumpSection("scene", [&world] { return json(world.activeScene()); });
    AddDumpSection("GameConstants", [] {
        json out = json::object();
        // The visitor is generic because the fields differ in type, and the branch is chosen at
        // compile time. An object reference has no JSON form, so it is shown by the object's name,
        // or null when unset.
        GameConstants::ForEachField([&](std::string_view name, const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Ref<GameObject>>) {
                out[std::string(name)] = value ? json(value->name) : json(nullptr);
            } else {
                out[std::string(name)] = value;
            }
        });
        // Added by hand after the visit, so it would replace a visited field of the same name.
        out["level"] = GameConstants::Instance().level;
        return out;
    });
    AddDumpSection("Data", [] {
        // Tested first so that a run without this object dumps null and Instance isn't called.
        if (!Data::HasInstance()) return json(nullptr);
        return json{{"firebaseLoaded", Data::Instance()->firebaseLoaded.load()}};
    });
    AddDumpSection("saved", [] {
        json out = json::object();
        for (const SettingValue& v : SavedSettings::Current().All()) out[v.key] = SettingJson(v);
        return out;
    });
    AddDumpSection("log", [] {
        json out = json::array();
        for (const LogLine& l : Log::Lines())
            out.push_back({{"level", LevelName(l.level)}, {"text", l.text}, {"time", l.time}});
        return out;
    });
    AddDumpSection("sounds", [] {
        json out = json::array();
        // Without silent audio there is nothing to list, and the section is an empty array, not a
        // missing one.
        if (SilentAudio* audio = CurrentSilentAudio())
            for (const AudioEvent& e : audio->Events())
                out.push_back({{"kind", e.kind},
                               {"clip", e.clip},
                               {"channel", e.channel},
                               {"time", e.time},
                               {"pitch", e.pitch},
                               {"volume", e.volume}});
        return out;
    });
    AddDumpSection("haptics", [] {
        json out = json::array();
        for (const HapticPulse& p : Haptics::Pulses())
            out.push_back({{"kind", p.kind}, {"time", p.time}, {"felt", p.felt}});
        return out;
    });
    AddDumpSection("analytics", [] { return sim::AnalyticsDump(); });
    AddDumpSection("ads", [] { return sim::AdsDump(); });
    AddDumpSection("ui", [&world] {
        json out = json::array();
        for (const UiNodeInfo& n : UiDriver::ListShown(world)) {
            json node{{"path", n.path}};
            if (!n.texts.empty()) node["texts"] = n.texts;
            // These conditions test whether the optional holds a value, not the value itself. A
            // fill of 0 or an interactable of false is therefore still written, and a missing
            // member means the node has no such property.
            if (n.fillAmount) node["fillAmount"] = *n.fillAmount;
            if (n.sliderValue) node["sliderValue"] = *n.sliderValue;
            if (n.interactable) node["interactable"] = *n.interactable;
            out.push_back(std::move(node));
        }
        return out;
    });
}

// Reports how many entries each log has dropped, so a reader can tell a short list from a cut one.
// An empty object means no log reported a loss.
nlohmann::json RecordsDropped() {
    json out = json::object();
    auto add = [&](const char* name, uint64_t n) {
        // Zero counts are left out, so a name appears only when something was dropped.
        if (n > 0) out[name] = n;
    };
    add("log", Log::Dropped());
    // The simulated services may be absent in a run; each pointer is tested, and an absent one
    // adds no entry.
    if (SilentAudio* audio = CurrentSilentAudio()) add("sounds", audio->EventsDropped());
    add("haptics", Haptics::PulsesDropped());
    if (sim::AnalyticsLog* a = sim::CurrentAnalytics()) add("analytics", a->Dropped());
    if (sim::SimAds* ads = sim::CurrentAds()) add("ads", ads->RecordsDropped());
    if (sim::SimRemoteConfig* remote = sim::CurrentRemote()) add("remote", remote->FetchesDropped());
    return out;
}

// A path of "-" means standard output, so a file with that name needs a form such as "./-". Both
// routes end the text with one newline.
bool WriteDumpText(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text << '\n';
    // The stream keeps a failed write in its state, so this returns false if an error has been
    // seen by now, not just when opening failed.
    return static_cast<bool>(out);
}

}  // namespace fl::app
