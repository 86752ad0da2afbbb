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

// The element at `index` when there is one and it is set, else null. The record's index lists
// come from a file, so every use goes through here: a bad entry is a logged, skipped entry and
// never a read past the end.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    const T& item = list[static_cast<size_t>(index)];
    return item ? &item : nullptr;
}

// The floor: entry i shows a piece (child) of holder i; the last entry a second piece of holder
// m - 2.
void ShowFloor(int no, const std::vector<int>& pieces, const std::vector<Ref<GameObject>>& holders) {
    const int m = static_cast<int>(pieces.size());
    if (m < 2) {
        Log::Errorf("LevelGenerator: level {} _floor has {} entries, at least 2 are needed", no, m);
        return;
    }
    for (int i = 0; i < m; ++i) {
        const int holder = i < m - 1 ? i : m - 2;
        const Ref<GameObject>* holderObject = At(holders, holder);
        if (!holderObject) {
            Log::Errorf("LevelGenerator: level {} _floor[{}] needs floor holder {} (there are {})", no, i, holder,
                        holders.size());
            continue;
        }
        Transform& t = (*holderObject)->transform();
        const int piece = pieces[static_cast<size_t>(i)];
        if (piece < 0 || piece >= t.childCount()) {
            Log::Errorf("LevelGenerator: level {} _floor[{}] = {} names no piece of floor holder {} (it has {})", no,
                        i, piece, holder, t.childCount());
            continue;
        }
        t.GetChild(piece)->gameObject().SetActive(true);
    }
}

// How an error names a bad entry: by position and value, or by position only. The point lists
// beside the machine, obstacle and gate lists may be shorter than those, so their errors give the
// position only.
enum class Naming { PositionAndValue, PositionOnly };

// One of the record's index lists and the scene's list that its entries name.
template <class T>
struct IndexList {
    const char* field;  // the record's key
    const std::vector<int>& entries;
    const std::vector<T>& targets;
    const char* names;  // what an entry names
    Naming naming = Naming::PositionAndValue;
};

// What entry k of the list names; when there is nothing, logs the one error text for a bad
// entry and gives null.
template <class T>
const T* Lookup(int level, const IndexList<T>& list, size_t k) {
    if (k < list.entries.size())
        if (const T* found = At(list.targets, list.entries[k])) return found;
    if (list.naming == Naming::PositionAndValue && k < list.entries.size()) {
        Log::Errorf("LevelGenerator: level {} {}[{}] = {} names no {} (there are {})", level, list.field, k,
                    list.entries[k], list.names, list.targets.size());
    } else {
        Log::Errorf("LevelGenerator: level {} {}[{}] names no {} (there are {})", level, list.field, k, list.names,
                    list.targets.size());
    }
    return nullptr;
}

// Places `count` things: thing k is `kindOf(k)` (null: already logged, skipped) at the point
// that entry k of `points` names (a bad one is logged and skipped). `place(kind, position, k)`
// does the rest; it returns false to stop placing.
template <class KindOf, class Place>
void PlaceEach(int level, size_t count, KindOf kindOf, const IndexList<Ref<GameObject>>& points, Place place) {
    for (size_t k = 0; k < count; ++k) {
        const auto* kind = kindOf(k);
        if (!kind) continue;
        const Ref<GameObject>* point = Lookup(level, points, k);
        if (!point) continue;
        if (!place(*kind, (*point)->transform().position(), k)) break;
    }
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

    ShowFloor(no, level1._floor, Floor);

    machinePosition = Tagged(world, "Spawn");
    machineIndex.assign(Machine.size(), 0);
    const IndexList<Ref<GameObject>> machines{"_machine", level1._machine, Machine, "machine holder"};
    PlaceEach(no, level1._machine.size(), [&](size_t k) { return Lookup(no, machines, k); },
              {"_machinePoints", level1._machinePoints, machinePosition, "\"Spawn\" point", Naming::PositionOnly},
              [&](const Ref<GameObject>& holderObject, Vec3 p, size_t k) {
                  Transform& holder = holderObject->transform();
                  const int kind = level1._machine[k];
                  int& used = machineIndex[static_cast<size_t>(kind)];
                  if (used >= holder.childCount()) {
                      Log::Errorf("LevelGenerator: level {} _machine[{}] wants copy {} of machine kind {}, which has {}",
                                  no, k, used, kind, holder.childCount());
                      return true;
                  }
                  Transform& machine = *holder.GetChild(used);
                  // Machines on the right of the track face back across it.
                  machine.SetRotation(p.x > 0 ? EulerToQuat({0, 180, 0}) : Quat{1, 0, 0, 0});
                  machine.SetPosition(p);
                  machine.gameObject().SetActive(true);
                  ++used;
                  return true;
              });

    obstaclePosition = Tagged(world, "ObstaclePoints");
    const IndexList<Prefab> obstacles{"_obstacle", level1._obstacle, ObstaclePrefab, "obstacle template"};
    PlaceEach(no, level1._obstacle.size(), [&](size_t k) { return Lookup(no, obstacles, k); },
              {"_obstaclePoints", level1._obstaclePoints, obstaclePosition, "\"ObstaclePoints\" point",
               Naming::PositionOnly},
              [&](const Prefab& kind, Vec3 p, size_t) {
                  if (!Obstacle) {
                      Log::Errorf("LevelGenerator: level {} has obstacles but no Obstacle parent is set", no);
                      return false;
                  }
                  GameObject* made = world.Instantiate(kind, &Obstacle->transform());
                  if (made) made->transform().SetPosition(p);
                  return true;
              });

    bodyPosition = Tagged(world, "BodyPoints");
    const int s = ReadSaved(keys::Shape, 5);
    const Prefab* donut = At(BodyPrefab, s);
    if (!level1._bodyPos.empty() && !donut) {
        Log::Errorf("LevelGenerator: saved \"Shape\" = {} names no loose-donut template (there are {}), no loose "
                    "donuts placed",
                    s, BodyPrefab.size());
    } else {
        PlaceEach(no, level1._bodyPos.size(), [&](size_t) { return donut; },
                  {"_bodyPos", level1._bodyPos, bodyPosition, "\"BodyPoints\" point"},
                  [&](const Prefab& kind, Vec3 p, size_t) {
                      if (GameObject* made = world.Instantiate(kind)) {
                          made->transform().SetPosition(p);
                          made->tag = "Coin";
                      }
                      return true;
                  });
    }

    const IndexList<Prefab> gateKinds{"_gate", level1._gate, Gate, "gate template"};
    PlaceEach(no, level1._gate.size(), [&](size_t k) { return Lookup(no, gateKinds, k); },
              {"_gatePoints", level1._gatePoints, machinePosition, "\"Spawn\" point", Naming::PositionOnly},
              [&](const Prefab& kind, Vec3 p, size_t) {
                  if (GameObject* gate = world.Instantiate(kind)) {
                      gate->transform().SetPosition(p);
                      gates.emplace_back(gate);
                  }
                  return true;
              });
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
