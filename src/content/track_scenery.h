#pragma once
// What a level's track looks like around the part that plays: a candy rim along both edges,
// stripes across the lane that show its speed, and the sweets standing on the ground beside it.
// All of it hangs under the level's "Floor", has no collider and no behaviour, and is placed by a
// fixed pattern (never the game's random generator), so it changes nothing a run does.
#include <vector>

#include "platform/math.h"

namespace fl {

class GameObject;

// Fills `floor` for a track from z `start` to `length`, `width` wide, centred on x 0, its top at
// y 0. The scenery is one MeshBatch per side row, drawn only near the camera; no sweet stands
// within a few units (in x and z) of a point of `keepClear` (the level's own pieces beside the
// track: the finish's counters, ad boards, stalls).
void BuildTrackScenery(GameObject& floor, float start, float length, float width, const std::vector<Vec3>& keepClear);

}  // namespace fl
