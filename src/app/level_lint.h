#pragma once
// The level checker behind `frostaloo lint`. The loader's own checks and the set's rules (finish,
// goal, the face's index, file names and numbers) come from the loader itself; the checker adds
// what a designer wants told about a level that loads but plays badly: a donut or pick-up off
// the floor, objects on top of each other, a row of hazards the chain cannot get through, a
// finish too close to the start, a moving hazard that leaves the floor, a level without its
// shape gate. It measures each level as built from the templates (every collider in world
// space), so what it says is what the player meets.
#include <string>
#include <vector>

#include "content/level_files.h"

namespace fl::app {

enum class LintSeverity { Error, Warning };

struct LintFinding {
    LintSeverity severity = LintSeverity::Warning;
    std::string file;
    std::string rule;  // "load", "set", "outside-floor", "overlap", "no-free-lane", "short-track",
        // "moving-off-floor", "no-shape-gate"
    std::string where;  // the object and field: "objects[3] (CubeBlock).position"; "" for the file
    std::string message;  // what is wrong, in a designer's words
    // The whole line as printed: "warning: FILE: WHERE: MESSAGE"; errors are the loader's line.
    std::string Line() const;
};

// What the map draws: one entry per placed object, its footprint on the floor (x sideways, z
// along the track) and, for what moves sideways, the span it moves over.
enum class MapKind { Donut, Gate, Hazard, MovingHazard, KnifeGate, PickUp, Trampoline, Finish, Goal, Other };
const char* MapKindName(MapKind kind);

struct MapItem {
    MapKind kind = MapKind::Other;
    std::string templateName;
    std::string where;  // its path in the file
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    float pathMinX = 0, pathMaxX = 0;  // the sideways span it covers while moving (= min/maxX if still)
};

struct LevelMetrics {
    float trackLength = 0;  // the floor from its start to its far end
    float finishZ = 0;  // where the finish's first station stands
    int donuts = 0;
    int gates = 0;  // decoration gates and stacking volumes
    int hazards = 0;
    float narrowestLane = 0;  // the narrowest of the widest gaps the chain has through each hazard row
    float fastestHazard = 0;  // the fastest sideways speed of a moving hazard, units per second (0: none moves)
};

struct LevelLint {
    std::string file;
    bool bonus = false;
    int index = 0;  // child index in Levels (or BonusLevels)
    bool loaded = false;  // false: the loader refused it; no metrics or map
    LevelFile level;
    std::vector<MapItem> items;
    LevelMetrics metrics;
    std::vector<LintFinding> findings;
};

struct LintReport {
    std::vector<LevelLint> levels;
    std::vector<LintFinding> setFindings;  // what belongs to a folder, not one level
    int errors = 0;
    int warnings = 0;
};

// Tunables of the designer rules, measured from the game: the chain's width is a donut's box,
// the head runs at 20 units per second at the start and reaches x ±5.
struct LintRules {
    float chainWidth = 1.6f;
    float headReach = 5.0f;
    float runSpeed = 20.0f;
    float minRunSeconds = 5.0f;  // a finish closer than this is over before the player has steered
};

// Checks each path: a level file, or a folder of them (with its bonus/ folder). False with one
// line in `badArgument` when a path is neither.
bool LintPaths(const std::vector<std::string>& paths, const LintRules& rules, LintReport& report,
               std::string& badArgument);

}  // namespace fl::app
