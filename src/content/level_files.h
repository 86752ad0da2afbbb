#pragma once
// Level files: one JSON file per level object of `Levels` (and of `BonusLevels`, from the
// bonus/ subfolder). Files are ordered by the number their name starts with
// ("01-first-steps.json", "02-..."). The format is docs/level-format.md.
//
//   std::string error;
//   if (!LevelFiles::Load("assets/levels", error)) { print(error); exit(1); }
//   ... the gameplay scene then makes one hidden level object per file of the loaded set and
//   fills each the first time it is shown (BuildWhenShown, level/level_contents.h).
//
// Loading checks everything a build needs (templates, components, fields and their types), so a
// set that loaded always builds; the first problem found is the one error, naming the file, the
// object and the field.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"

namespace fl {

class GameObject;
class Transform;
class World;

struct LevelObjectDesc {
    std::string templateName;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    Vec3 position{0, 0, 0};
    Vec3 rotation{0, 0, 0};  // Euler degrees
    Vec3 scale{1, 1, 1};
    bool active = true;
    // component name -> field name -> value (checked at load)
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, nlohmann::json>>>> components;
    std::vector<LevelObjectDesc> children;
};

struct LevelFloorDesc {
    float start = -20.0f;  // far enough back that the start screen's camera sees no edge
    float length = 0.0f;  // z of the far end
    float width = 12.0f;
};

struct LevelFile {
    std::string path;
    int number = 0;
    std::string name;  // the level object's name
    LevelFloorDesc floor;
    std::vector<LevelObjectDesc> objects;
};

// Limits of one level file. Each object counts toward kMaxLevelObjects, children too: every
// donut is checked against every other one it touches, and a few thousand in one spot already
// take seconds per simulated second. Nesting deeper than kMaxLevelDepth would run the recursive
// build out of stack. A donut's price is summed into the level's cash many times over.
inline constexpr int kMaxLevelObjects = 2000;
inline constexpr int kMaxLevelDepth = 64;
inline constexpr int kMaxLevelPrice = 1'000'000;

// A level file of a folder: its number and path.
struct LevelFileEntry {
    int number = 0;
    std::string path;
};

class LevelFiles {
public:
    // The default folder: assets/levels under the resource root.
    static std::string DefaultDirectory();
    // Reads every level file of `dir` and of `dir`/bonus. On failure keeps the previous set and
    // returns false with one line in `error`.
    static bool Load(const std::string& dir, std::string& error);
    // Loads the default folder unless a set is loaded already.
    static bool EnsureLoaded(std::string& error);
    static bool loaded();
    static void Unload();
    static const std::vector<LevelFile>& Normal();
    static const std::vector<LevelFile>& Bonus();

    // The pieces Load is made of, for the level checker, which reports on every file instead of
    // stopping at the first. ListFolder: the level files of a folder in level order (their
    // sorted position is the child index); refuses a name without its number, a doubled
    // number, and no files at all when `required`. ReadFile: reads and parses one file.
    // CheckEnds: the set's rules for the level at child `index` (its finish and goal, the face
    // only at an odd index and never in a bonus level).
    static bool ListFolder(const std::string& dir, bool required, std::vector<LevelFileEntry>& out, std::string& error);
    static bool ReadFile(const std::string& path, int number, LevelFile& out, std::string& error);
    static bool CheckEnds(const LevelFile& level, int index, bool isBonus, std::string& error);
    // The number a level file's name starts with ("07-swing.json" -> 7), or -1.
    static int LevelNumber(const std::string& filename);

    // Parses one file's text; `path` names it in errors.
    static bool Parse(const std::string& text, const std::string& path, int number, LevelFile& out, std::string& error);
    // Builds the level under `parent`, hidden, and returns its root.
    static GameObject* Build(World& world, const LevelFile& level, Transform* parent);
    // Makes the hidden root of level `index` of the loaded set (its bonus half when `bonus`)
    // under `parent`, named as Build names it, and leaves its contents to be built by
    // LevelContents::Ensure when the game first shows it. The root keeps the set alive.
    static GameObject* BuildWhenShown(World& world, bool bonus, size_t index, Transform* parent);
    // What Build puts under the root: the floor, the scenery beside it, the level's objects.
    static void BuildContents(World& world, const LevelFile& level, GameObject& root);
};

}  // namespace fl
