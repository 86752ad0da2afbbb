#include "level/level_generator.h"

#include "platform/log.h"
#include "platform/random.h"
#include "startup/game_constants.h"
#include "startup/saved_keys.h"

namespace fl {
namespace {

std::vector<Ref<GameObject>> Tagged(World& world, std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    for (GameObject* go : world.FindGameObjectsWithTag(tag)) out.emplace_back(go);
    return out;
}

// The record's index lists come from a file; each use is checked so a bad file is a logged,
// skipped entry and never a read past the end.
template <class List>
bool InRange(const List& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

void LevelGenerator::GenerateLevel(int levelIndex) {
    const std::vector<Levels>& records = GameConstants::Instance().level;
    const int n = static_cast<int>(records.size());
    if (n == 0) {
        Log::Error("LevelGenerator: no level records are loaded, nothing to build");
        return;
    }
    if (levelIndex < 1) {
        Log::Errorf("LevelGenerator: level {} does not exist (levels start at 1)", levelIndex);
        return;
    }
    // Past the end: a random earlier record. Range excludes its upper bound, so n is never
    // drawn; with a single record there is nothing else to draw and record 1 is built.
    if (levelIndex > n) levelIndex = Random::Range(1, n);
    level1 = records[static_cast<size_t>(levelIndex - 1)];
    const int no = levelIndex;

    ResetLevel();

    machineIndex.clear();
    machinePosition.clear();
    obstaclePosition.clear();
    bodyPosition.clear();
    gates.clear();

    World& world = gameObject().world();

    // Floor: entry i picks a child of holder i; the last entry a second piece of holder m - 2.
    const std::vector<int>& f = level1._floor;
    const int m = static_cast<int>(f.size());
    if (m < 2) {
        Log::Errorf("LevelGenerator: level {} _floor has {} entries, at least 2 are needed", no, m);
    } else {
        for (int i = 0; i < m; ++i) {
            int holder = i < m - 1 ? i : m - 2;
            if (!InRange(Floor, holder) || !Floor[static_cast<size_t>(holder)]) {
                Log::Errorf("LevelGenerator: level {} _floor[{}] needs floor holder {} (there are {})", no, i, holder,
                            Floor.size());
                continue;
            }
            Transform& t = Floor[static_cast<size_t>(holder)]->transform();
            if (f[static_cast<size_t>(i)] < 0 || f[static_cast<size_t>(i)] >= t.childCount()) {
                Log::Errorf("LevelGenerator: level {} _floor[{}] = {} names no piece of floor holder {} (it has {})",
                            no, i, f[static_cast<size_t>(i)], holder, t.childCount());
                continue;
            }
            t.GetChild(f[static_cast<size_t>(i)])->gameObject().SetActive(true);
        }
    }

    machinePosition = Tagged(world, "Spawn");
    machineIndex.assign(Machine.size(), 0);

    for (size_t k = 0; k < level1._machine.size(); ++k) {
        int kind = level1._machine[k];
        if (!InRange(Machine, kind) || !Machine[static_cast<size_t>(kind)]) {
            Log::Errorf("LevelGenerator: level {} _machine[{}] = {} names no machine holder (there are {})", no, k,
                        kind, Machine.size());
            continue;
        }
        if (k >= level1._machinePoints.size() || !InRange(machinePosition, level1._machinePoints[k])) {
            Log::Errorf("LevelGenerator: level {} _machinePoints[{}] names no \"Spawn\" point (there are {})", no, k,
                        machinePosition.size());
            continue;
        }
        Transform& holder = Machine[static_cast<size_t>(kind)]->transform();
        int& used = machineIndex[static_cast<size_t>(kind)];
        if (used >= holder.childCount()) {
            Log::Errorf("LevelGenerator: level {} _machine[{}] wants copy {} of machine kind {}, which has {}", no, k,
                        used, kind, holder.childCount());
            continue;
        }
        GameObject* point = machinePosition[static_cast<size_t>(level1._machinePoints[k])].get();
        Transform& machine = *holder.GetChild(used);
        Vec3 p = point->transform().position();
        // Machines on the right of the track face back across it.
        machine.SetRotation(p.x > 0 ? EulerToQuat({0, 180, 0}) : Quat{1, 0, 0, 0});
        machine.SetPosition(p);
        machine.gameObject().SetActive(true);
        ++used;
    }

    obstaclePosition = Tagged(world, "ObstaclePoints");
    for (size_t k = 0; k < level1._obstacle.size(); ++k) {
        int which = level1._obstacle[k];
        if (!InRange(ObstaclePrefab, which) || !ObstaclePrefab[static_cast<size_t>(which)]) {
            Log::Errorf("LevelGenerator: level {} _obstacle[{}] = {} names no obstacle template (there are {})", no,
                        k, which, ObstaclePrefab.size());
            continue;
        }
        if (k >= level1._obstaclePoints.size() || !InRange(obstaclePosition, level1._obstaclePoints[k])) {
            Log::Errorf("LevelGenerator: level {} _obstaclePoints[{}] names no \"ObstaclePoints\" point (there are {})",
                        no, k, obstaclePosition.size());
            continue;
        }
        if (!Obstacle) {
            Log::Errorf("LevelGenerator: level {} has obstacles but no Obstacle parent is set", no);
            break;
        }
        Vec3 p = obstaclePosition[static_cast<size_t>(level1._obstaclePoints[k])]->transform().position();
        GameObject* made = world.Instantiate(ObstaclePrefab[static_cast<size_t>(which)], &Obstacle->transform());
        if (made) made->transform().SetPosition(p);
    }

    bodyPosition = Tagged(world, "BodyPoints");
    const int s = ReadSaved(keys::Shape, 5);
    if (!level1._bodyPos.empty() && (!InRange(BodyPrefab, s) || !BodyPrefab[static_cast<size_t>(s)])) {
        Log::Errorf("LevelGenerator: saved \"Shape\" = {} names no loose-donut template (there are {}), no loose "
                    "donuts placed",
                    s, BodyPrefab.size());
    } else {
        for (size_t k = 0; k < level1._bodyPos.size(); ++k) {
            if (!InRange(bodyPosition, level1._bodyPos[k])) {
                Log::Errorf("LevelGenerator: level {} _bodyPos[{}] = {} names no \"BodyPoints\" point (there are {})",
                            no, k, level1._bodyPos[k], bodyPosition.size());
                continue;
            }
            Vec3 p = bodyPosition[static_cast<size_t>(level1._bodyPos[k])]->transform().position();
            GameObject* donut = world.Instantiate(BodyPrefab[static_cast<size_t>(s)]);
            if (!donut) continue;
            donut->transform().SetPosition(p);
            donut->tag = "Coin";
        }
    }

    for (size_t k = 0; k < level1._gate.size(); ++k) {
        int which = level1._gate[k];
        if (!InRange(Gate, which) || !Gate[static_cast<size_t>(which)]) {
            Log::Errorf("LevelGenerator: level {} _gate[{}] = {} names no gate template (there are {})", no, k, which,
                        Gate.size());
            continue;
        }
        if (k >= level1._gatePoints.size() || !InRange(machinePosition, level1._gatePoints[k])) {
            Log::Errorf("LevelGenerator: level {} _gatePoints[{}] names no \"Spawn\" point (there are {})", no, k,
                        machinePosition.size());
            continue;
        }
        Vec3 p = machinePosition[static_cast<size_t>(level1._gatePoints[k])]->transform().position();
        GameObject* gate = world.Instantiate(Gate[static_cast<size_t>(which)]);
        if (!gate) continue;
        gate->transform().SetPosition(p);
        gates.emplace_back(gate);
    }
}

void LevelGenerator::ResetLevel() {
    World& world = gameObject().world();
    auto hideChildren = [](const std::vector<Ref<GameObject>>& holders) {
        for (const Ref<GameObject>& h : holders) {
            if (!h) continue;
            Transform& t = h->transform();
            for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject().SetActive(false);
        }
    };
    hideChildren(Floor);
    hideChildren(Machine);
    if (Obstacle) {
        Transform& t = Obstacle->transform();
        for (int i = 0; i < t.childCount(); ++i) world.Destroy(&t.GetChild(i)->gameObject());
    }
    for (const Ref<GameObject>& g : gates)
        if (g) world.Destroy(g.get());
}

}  // namespace fl
