/*
 * Builds the run's JSON dump from named sections, whose callbacks are called only when a snapshot
 * or the dump is taken. Sections and snapshots are process-wide and outlast a run, so a section
 * must be removed before anything its callback refers to goes away. Snapshots keep the values of
 * their moment; BuildDump asks the sections afresh.
 */
#include "app/sim_dump.h"

#include <utility>
#include <vector>

namespace fl::app {
namespace {

std::vector<std::pair<std::string, DumpSection>>& Sections() {
    static std::vector<std::pair<std::string, DumpSection>> sections;
    return sections;
}

nlohmann::ordered_json& Snapshots() {
    static nlohmann::ordered_json snapshots = nlohmann::ordered_json::object();
    return snapshots;
}

nlohmann::ordered_json Sectioned() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Keys follow the order of registration, and a section with an empty callback shows as null.
    for (auto& [name, section] : Sections()) out[name] = section ? section() : nullptr;
    return out;
}

}  // namespace

// A repeated name replaces the earlier snapshot.
void RecordSnapshot(const std::string& name) { Snapshots()[name] = Sectioned(); }

void ClearSnapshots() { Snapshots() = nlohmann::ordered_json::object(); }

// Adding a known name swaps its callback in place, so names stay unique and keep their position.
void AddDumpSection(std::string name, DumpSection section) {
    for (auto& [n, s] : Sections())
        if (n == name) {
            s = std::move(section);
            return;
        }
    Sections().emplace_back(std::move(name), std::move(section));
}

void RemoveDumpSection(const std::string& name) {
    std::erase_if(Sections(), [&](const auto& entry) { return entry.first == name; });
}

nlohmann::ordered_json BuildDump() {
    nlohmann::ordered_json out = Sectioned();
    // Only a long run has this key: what the rolling windows of the run's records let go.
    if (nlohmann::json dropped = RecordsDropped(); !dropped.empty()) out["dropped"] = dropped;
    if (!Snapshots().empty()) out["snapshots"] = Snapshots();
    return out;
}

nlohmann::json VecJson(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json EulerJson(const Quat& q) { return VecJson(QuatToEuler(q)); }

}  // namespace fl::app
