#include "app/sim_dump.h"

#include <utility>
#include <vector>

namespace fl::app {
namespace {

std::vector<std::pair<std::string, DumpSection>>& Sections() {
    static std::vector<std::pair<std::string, DumpSection>> sections;
    return sections;
}

}  // namespace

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
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& [name, section] : Sections()) out[name] = section ? section() : nullptr;
    return out;
}

nlohmann::json VecJson(const Vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

nlohmann::json EulerJson(const Quat& q) { return VecJson(QuatToEuler(q)); }

}  // namespace fl::app
