#pragma once
// The level checker's map: a top-down plan of one level as a PNG. The track runs left to right
// (z from the floor's start to its far end), the runner's left side at the top; the floor, every
// object's footprint in its kind's legend colour, the span a moving hazard or a swinging donut
// covers as a lighter band, the finish, a ruler every 50 units, a legend, and, when given, a path
// of head positions (a bot's run or a recorded session).
#include <cstddef>
#include <string>
#include <vector>

#include "app/level_lint.h"

namespace fl::app {

struct MapPoint {
    float x = 0;  // sideways
    float z = 0;  // along the track
};

// Reads head positions from `path`: a JSON array of [x, z] or [x, y, z] points, an object with
// such an array under "path", or a sim dump whose snapshots' head positions are taken in clock
// order. False with one line naming the file and what is wrong. A dump with a whole level's
// snapshots runs to tens of MiB, so this file may hold up to kMaxHeadPathBytes.
inline constexpr std::size_t kMaxHeadPathBytes = std::size_t{256} << 20;
bool LoadHeadPath(const std::string& path, std::vector<MapPoint>& out, std::string& error);

// Draws the plan of a level the checker measured (`lint.loaded`). False when the PNG cannot be
// written.
bool DrawLevelMap(const LevelLint& lint, const std::vector<MapPoint>& headPath, const std::string& pngPath);

// The colour each kind is drawn in (RGB), as the legend shows it.
struct MapColour {
    unsigned char r, g, b;
};
MapColour MapKindColour(MapKind kind);

}  // namespace fl::app
