#pragma once
// The end-of-run dump of sim and play: one JSON object whose sections are registered by name.
// Each run registers the common ones (time, clock, scene, GameConstants, Data, saved, log,
// sounds, haptics, analytics, ads, ui); any other part adds its own from a file in src/app:
//
//   static const fl::app::DumpSectionRegistrar kHead("head", [] { return HeadJson(); });
//
// Sections appear in registration order; registering a name again replaces that section.
// Conventions: vectors as [x, y, z], rotations as Euler degrees [x, y, z], floats unrounded.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace fl {
class World;
}

namespace fl::app {

using DumpSection = std::function<nlohmann::json()>;

void AddDumpSection(std::string name, DumpSection section);
void RemoveDumpSection(const std::string& name);
// Every registered section, evaluated now, then "snapshots" when any was recorded.
nlohmann::ordered_json BuildDump();
// Records every section as it is now under `snapshots` (a script's snapshot step); a second
// snapshot of the same name replaces the first.
void RecordSnapshot(const std::string& name);
void ClearSnapshots();

struct DumpSectionRegistrar {
    DumpSectionRegistrar(std::string name, DumpSection section) { AddDumpSection(std::move(name), std::move(section)); }
};

// The common sections (time, clock, scene, GameConstants, Data, saved, log, sounds, haptics,
// analytics, ads, ui), read from `world`; play with --dump and sim both register them.
void RegisterRunSections(World& world);
// How many entries the rolling windows of the run's own records (log, sounds, haptics, analytics,
// ads) have dropped, by section, leaving out those that dropped none: empty in a short run.
nlohmann::json RecordsDropped();
// Writes a dump's text to `path` ("-": stdout); false when it cannot.
bool WriteDumpText(const std::string& path, const std::string& text);

nlohmann::json VecJson(const Vec3& v);
nlohmann::json EulerJson(const Quat& q);

}  // namespace fl::app
