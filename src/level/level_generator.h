#pragma once
// Builds a track from a level record: shows the chosen floor pieces, puts pre-made machines on
// spawn points and makes obstacles, loose donuts and gates from templates at tagged points.
// The played levels are pre-built scene objects; this is the data-driven way to lay one out.
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/world.h"
#include "startup/levels.h"

namespace fl {

class LevelGenerator : public Behaviour {
public:
    // Set on the scene object.
    std::vector<Ref<GameObject>> Floor;    // floor holders; children are alternative pieces
    std::vector<Ref<GameObject>> Machine;  // one holder per machine kind; children used in order
    Ref<GameObject> Obstacle;              // parent of the obstacles made for a level
    std::vector<Prefab> ObstaclePrefab;
    std::vector<Prefab> Gate;
    std::vector<Prefab> BodyPrefab;  // loose-donut shapes, chosen by saved "Shape"

    // Working state of the last build.
    std::vector<Ref<GameObject>> machinePosition;   // tagged "Spawn"
    std::vector<Ref<GameObject>> obstaclePosition;  // tagged "ObstaclePoints"
    std::vector<Ref<GameObject>> bodyPosition;      // tagged "BodyPoints"
    std::vector<int> machineIndex;                  // copies in use per machine kind
    std::vector<Ref<GameObject>> gates;

    // Builds level number `levelIndex` (1-based) from GameConstants::Instance().level. A number
    // past the last record picks one of the others at random (never the last one). An index in
    // the record that the scene cannot serve is logged and that entry skipped.
    void GenerateLevel(int levelIndex);
    // Hides every floor piece and machine, destroys the obstacles and gates of the last build.
    // Loose donuts stay: they are the chain's to collect.
    void ResetLevel();

    const Levels& builtRecord() const { return level1; }

private:
    Levels level1;
};

}  // namespace fl
