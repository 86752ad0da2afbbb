#include "content/level_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

#include "chain/pickup_movement.h"
#include "chain/snake_body.h"
#include "content/templates.h"
#include "platform/json_input.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/resources.h"
#include "platform/text_escape.h"
#include "platform/world.h"

namespace fl {

namespace {

using nlohmann::json;

enum class Kind { Number, Int, Bool, Vector };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Number: return "a number";
        case Kind::Int: return "a whole number";
        case Kind::Bool: return "true or false";
        case Kind::Vector: return "an array of three numbers";
    }
    return "";
}

std::string TypeOf(const json& v) {
    if (v.is_number_integer()) return "a whole number";
    if (v.is_number()) return "a number";
    return v.type_name();
}

bool Fits(const json& v, Kind k) {
    switch (k) {
        case Kind::Number: return v.is_number();
        case Kind::Int: return v.is_number_integer();
        case Kind::Bool: return v.is_boolean();
        case Kind::Vector:
            return v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); });
    }
    return false;
}

Vec3 ToVec(const json& v) { return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

struct FieldDef {
    const char* name;
    Kind kind;
    std::function<void(GameObject&, const json&)> set;
    // Whole numbers: the range the game can carry without overflowing.
    int64_t min = INT32_MIN, max = INT32_MAX;
};
struct ComponentDef {
    const char* name;
    std::vector<FieldDef> fields;
};

template <class C>
FieldDef Float(const char* name, float C::*m) {
    return {name, Kind::Number, [m](GameObject& g, const json& v) { g.GetComponent<C>()->*m = v.get<float>(); }};
}
template <class C>
FieldDef Int(const char* name, int C::*m, int64_t min, int64_t max) {
    return {name, Kind::Int, [m](GameObject& g, const json& v) { g.GetComponent<C>()->*m = v.get<int>(); }, min, max};
}
template <class C>
FieldDef Bool(const char* name, bool C::*m) {
    return {name, Kind::Bool, [m](GameObject& g, const json& v) { g.GetComponent<C>()->*m = v.get<bool>(); }};
}
template <class C>
FieldDef Vector(const char* name, Vec3 C::*m) {
    return {name, Kind::Vector, [m](GameObject& g, const json& v) { g.GetComponent<C>()->*m = ToVec(v); }};
}

// The fields a level may set, by component.
const std::vector<ComponentDef>& Components() {
    static const std::vector<ComponentDef> defs = {
        {"PickupMovement",
         {Float("t", &PickupMovement::t), Float("l", &PickupMovement::l), Float("posX", &PickupMovement::posX),
          Bool("m_stop", &PickupMovement::m_stop), Bool("m_rotation", &PickupMovement::m_rotation)}},
        {"SnakeBody",
         {Int("m_price", &SnakeBody::m_price, 0, kMaxLevelPrice), Bool("canStack", &SnakeBody::canStack),
          Bool("bunties", &SnakeBody::bunties), Bool("chocobar", &SnakeBody::chocobar),
          Bool("strawberry", &SnakeBody::strawberry), Bool("bottomJuice", &SnakeBody::bottomJuice),
          Bool("topJuice", &SnakeBody::topJuice), Bool("redCream", &SnakeBody::redCream),
          Bool("sprinkles", &SnakeBody::sprinkles), Bool("cherry", &SnakeBody::cherry), Bool("pine", &SnakeBody::pine),
          Bool("banana", &SnakeBody::banana), Bool("plate", &SnakeBody::plate), Bool("frame", &SnakeBody::frame)}},
        {"BoxCollider",
         {Vector("center", &BoxCollider::center), Vector("size", &BoxCollider::size),
          Bool("isTrigger", &BoxCollider::isTrigger)}},
    };
    return defs;
}

const ComponentDef* FindComponent(const std::string& name) {
    for (const ComponentDef& c : Components())
        if (name == c.name) return &c;
    return nullptr;
}

const FieldDef* FindField(const ComponentDef& c, const std::string& name) {
    for (const FieldDef& f : c.fields)
        if (name == f.name) return &f;
    return nullptr;
}

struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ParseError{where + ": " + what}; }

void CheckKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) Fail(where, "unknown field " + QuoteText(it.key()));
    }
}

const json& Require(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where, std::string("missing required field \"") + key + "\"");
    return *it;
}

void Expect(const json& v, Kind k, const std::string& where) {
    if (!Fits(v, k)) Fail(where, std::string("expected ") + KindName(k) + ", got " + TypeOf(v));
    // Positions, sizes and speeds are floats in the game: a number past their range would
    // arrive as infinity and poison every sum it meets.
    if (k == Kind::Number && !JsonFloat(v)) Fail(where, DescribeJson(v) + " does not fit a 32-bit float");
    if (k == Kind::Vector)
        for (size_t i = 0; i < v.size(); ++i)
            if (!JsonFloat(v[i]))
                Fail(where + "[" + std::to_string(i) + "]", DescribeJson(v[i]) + " does not fit a 32-bit float");
}

void ExpectRange(const json& v, int64_t min, int64_t max, const std::string& where) {
    std::optional<int64_t> i = JsonInt64(v);
    if (!i || *i < min || *i > max)
        Fail(where, DescribeJson(v) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
}

std::string ExpectString(const json& v, const std::string& where) {
    if (!v.is_string()) Fail(where, "expected a text, got " + TypeOf(v));
    return v.get<std::string>();
}

// What one file may hold in all; every object counts, children too.
struct ObjectBudget {
    int objects = 0;
};

LevelObjectDesc ParseObject(const json& j, const std::string& where, int depth, ObjectBudget& budget) {
    if (++budget.objects > kMaxLevelObjects)
        Fail(where, "the level holds more than " + std::to_string(kMaxLevelObjects) + " objects");
    if (!j.is_object()) Fail(where, "expected an object, got " + TypeOf(j));
    CheckKeys(j, {"template", "name", "tag", "position", "rotation", "scale", "active", "components", "children"}, where);
    LevelObjectDesc desc;
    desc.templateName = ExpectString(Require(j, "template", where), where + ".template");
    if (!Templates::Find(desc.templateName)) Fail(where + ".template", "unknown template " + QuoteText(desc.templateName));
    const std::string here = where + " (" + desc.templateName + ")";
    if (auto it = j.find("name"); it != j.end()) {
        desc.name = ExpectString(*it, here + ".name");
        // The game tells regular and raw-dough donuts apart by these words in the object name.
        for (const char* word : {"Dounut", "Dough"})
            if (desc.templateName.find(word) != std::string::npos && desc.name->find(word) == std::string::npos)
                Fail(here + ".name", "a " + std::string(word) + " donut's name must contain \"" + word + "\"");
    }
    if (auto it = j.find("tag"); it != j.end()) desc.tag = ExpectString(*it, here + ".tag");
    if (auto it = j.find("position"); it != j.end()) Expect(*it, Kind::Vector, here + ".position"), desc.position = ToVec(*it);
    if (auto it = j.find("rotation"); it != j.end()) Expect(*it, Kind::Vector, here + ".rotation"), desc.rotation = ToVec(*it);
    if (auto it = j.find("scale"); it != j.end()) Expect(*it, Kind::Vector, here + ".scale"), desc.scale = ToVec(*it);
    if (auto it = j.find("active"); it != j.end()) Expect(*it, Kind::Bool, here + ".active"), desc.active = it->get<bool>();
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_object()) Fail(here + ".components", "expected an object, got " + TypeOf(*it));
        for (auto c = it->begin(); c != it->end(); ++c) {
            const std::string cw = here + ".components." + EscapeText(c.key());
            const ComponentDef* def = FindComponent(c.key());
            if (!def) Fail(cw, "unknown component " + QuoteText(c.key()));
            if (!Templates::HasComponent(desc.templateName, c.key()))
                Fail(cw, "template \"" + desc.templateName + "\" has no " + c.key());
            if (!c->is_object()) Fail(cw, "expected an object, got " + TypeOf(*c));
            std::vector<std::pair<std::string, json>> fields;
            for (auto f = c->begin(); f != c->end(); ++f) {
                const FieldDef* fd = FindField(*def, f.key());
                if (!fd) Fail(cw + "." + EscapeText(f.key()), "unknown field " + QuoteText(f.key()) + " of " + c.key());
                Expect(*f, fd->kind, cw + "." + f.key());
                if (fd->kind == Kind::Int) ExpectRange(*f, fd->min, fd->max, cw + "." + f.key());
                fields.emplace_back(f.key(), *f);
            }
            desc.components.emplace_back(c.key(), std::move(fields));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) Fail(here + ".children", "expected an array, got " + TypeOf(*it));
        // Building, finding and destroying walk the tree recursively; a bounded depth keeps a
        // hostile file from running them out of stack.
        if (!it->empty() && depth >= kMaxLevelDepth)
            Fail(here + ".children", "objects nest more than " + std::to_string(kMaxLevelDepth) + " deep");
        for (size_t i = 0; i < it->size(); ++i)
            desc.children.push_back(
                ParseObject((*it)[i], here + ".children[" + std::to_string(i) + "]", depth + 1, budget));
    }
    return desc;
}

// "07-swing.json" -> 7; -1 when the name does not start with a number.
int LeadingNumber(const std::string& filename) {
    size_t i = 0;
    while (i < filename.size() && std::isdigit(static_cast<unsigned char>(filename[i]))) ++i;
    if (i == 0 || i > 6) return -1;
    return std::stoi(filename.substr(0, i));
}

bool LoadFolder(const std::filesystem::path& dir, bool required, std::vector<LevelFile>& out, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (!required) return true;
        error = dir.string() + ": not a folder of level files";
        return false;
    }
    std::vector<std::pair<int, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const int n = LeadingNumber(e.path().filename().string());
        if (n < 0) {
            error = e.path().string() + ": the file name must start with its level number (\"01-name.json\")";
            return false;
        }
        files.emplace_back(n, e.path());
    }
    std::sort(files.begin(), files.end());
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i].first == files[i - 1].first) {
            error = files[i].second.string() + ": level number " + std::to_string(files[i].first) + " is also used by " +
                    files[i - 1].second.filename().string();
            return false;
        }
    if (required && files.empty()) {
        error = dir.string() + ": no level files (\"01-name.json\") in the folder";
        return false;
    }
    for (const auto& [n, path] : files) {
        std::string text;
        InputFileError fileError;
        if (!ReadInputFile(path.string(), text, fileError)) {
            error = fileError.message;
            return false;
        }
        LevelFile level;
        if (!LevelFiles::Parse(text, path.string(), n, level, error)) return false;
        out.push_back(std::move(level));
    }
    return true;
}

bool HoldsObjectNamed(const std::vector<LevelObjectDesc>& objects, const std::string& name) {
    for (const LevelObjectDesc& o : objects)
        if ((o.name && *o.name == name) || HoldsObjectNamed(o.children, name)) return true;
    return false;
}

// The head looks up "TestCube" when it sets up a level at an odd index, and the closing sequence
// sends the donuts to it; a level played there without one would have nowhere to end. A bonus
// level can be played at any index, so every bonus level needs one.
bool CheckGoals(const std::vector<LevelFile>& normal, const std::vector<LevelFile>& bonus, std::string& error) {
    for (size_t i = 1; i < normal.size(); i += 2)
        if (!HoldsObjectNamed(normal[i].objects, "TestCube")) {
            error = normal[i].path + ": objects: no object named \"TestCube\"; the level at child index " +
                    std::to_string(i) + " (an odd one) needs it as the goal of its closing sequence";
            return false;
        }
    for (const LevelFile& b : bonus)
        if (!HoldsObjectNamed(b.objects, "TestCube")) {
            error = b.path + ": objects: no object named \"TestCube\"; a bonus level can be played at an odd " +
                    "index and needs it as the goal of its closing sequence";
            return false;
        }
    return true;
}

struct LevelSet {
    bool loaded = false;
    std::vector<LevelFile> normal, bonus;
};
LevelSet& Set() {
    static LevelSet s;
    return s;
}

void Apply(GameObject& g, const LevelObjectDesc& desc) {
    Transform& t = g.transform();
    t.localPosition = desc.position;
    t.localRotation = EulerToQuat(desc.rotation);
    t.localScale = desc.scale;
    if (desc.name) g.name = *desc.name;
    if (desc.tag) g.tag = *desc.tag;
    for (const auto& [component, fields] : desc.components) {
        const ComponentDef* def = FindComponent(component);
        for (const auto& [field, value] : fields) FindField(*def, field)->set(g, value);
    }
}

void BuildObject(World& world, const LevelObjectDesc& desc, Transform& parent) {
    GameObject* g = world.Instantiate(*Templates::Find(desc.templateName), &parent);
    Apply(*g, desc);
    for (const LevelObjectDesc& child : desc.children) BuildObject(world, child, g->transform());
    g->SetActive(desc.active);
}

}  // namespace

bool LevelFiles::Parse(const std::string& text, const std::string& path, int number, LevelFile& out, std::string& error) {
    json j;
    if (!ParseJson(text, path, j, error)) return false;
    try {
        if (!j.is_object()) Fail(path, "expected an object at the top, got " + TypeOf(j));
        CheckKeys(j, {"name", "floor", "objects"}, path);
        LevelFile level;
        level.path = path;
        level.number = number;
        level.name = std::filesystem::path(path).stem().string();
        if (auto it = j.find("name"); it != j.end()) level.name = ExpectString(*it, path + ": name");
        const json& floor = Require(j, "floor", path);
        const std::string fw = path + ": floor";
        if (!floor.is_object()) Fail(fw, "expected an object, got " + TypeOf(floor));
        CheckKeys(floor, {"start", "length", "width"}, fw);
        const json& length = Require(floor, "length", fw);
        Expect(length, Kind::Number, fw + ".length");
        level.floor.length = length.get<float>();
        if (auto it = floor.find("start"); it != floor.end()) Expect(*it, Kind::Number, fw + ".start"), level.floor.start = it->get<float>();
        if (auto it = floor.find("width"); it != floor.end()) Expect(*it, Kind::Number, fw + ".width"), level.floor.width = it->get<float>();
        if (level.floor.length <= level.floor.start) Fail(fw + ".length", "must be greater than floor.start");
        const json& objects = Require(j, "objects", path);
        if (!objects.is_array()) Fail(path + ": objects", "expected an array, got " + TypeOf(objects));
        ObjectBudget budget;
        for (size_t i = 0; i < objects.size(); ++i)
            level.objects.push_back(ParseObject(objects[i], path + ": objects[" + std::to_string(i) + "]", 1, budget));
        out = std::move(level);
        return true;
    } catch (const ParseError& e) {
        error = e.message;
        return false;
    } catch (const json::exception& e) {
        error = path + ": " + JsonLibraryError(e);
        return false;
    }
}

std::string LevelFiles::DefaultDirectory() { return (std::filesystem::path(Resources::Root()) / "levels").string(); }

bool LevelFiles::Load(const std::string& dir, std::string& error) {
    const std::string folder = dir.empty() ? DefaultDirectory() : dir;
    std::vector<LevelFile> normal, bonus;
    if (!LoadFolder(folder, true, normal, error)) return false;
    if (!LoadFolder(std::filesystem::path(folder) / "bonus", false, bonus, error)) return false;
    if (!CheckGoals(normal, bonus, error)) return false;
    LevelSet& s = Set();
    s.normal = std::move(normal);
    s.bonus = std::move(bonus);
    s.loaded = true;
    return true;
}

bool LevelFiles::EnsureLoaded(std::string& error) { return Set().loaded || Load("", error); }
bool LevelFiles::loaded() { return Set().loaded; }
void LevelFiles::Unload() { Set() = LevelSet{}; }
const std::vector<LevelFile>& LevelFiles::Normal() { return Set().normal; }
const std::vector<LevelFile>& LevelFiles::Bonus() { return Set().bonus; }

GameObject* LevelFiles::Build(World& world, const LevelFile& level, Transform* parent) {
    GameObject* root = world.CreateGameObject(level.name, parent);
    // Hidden while it is filled, so every donut runs its show-time set-up when the level is shown.
    root->SetActive(false);
    GameObject* floor = world.CreateGameObject("Floor", &root->transform());
    const float len = level.floor.length - level.floor.start;
    auto* box = floor->AddComponent<BoxCollider>();
    box->center = Vec3(0, -0.5f, (level.floor.start + level.floor.length) / 2);
    box->size = Vec3(level.floor.width, 1, len);
    GameObject* surface = world.CreateGameObject("Surface", &floor->transform());
    surface->transform().localPosition = box->center;
    surface->transform().localScale = box->size;
    static const std::shared_ptr<Material> floorMaterial = Material::Create("floor", Color(0.98f, 0.86f, 0.92f, 1), 0.1f);
    surface->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(floorMaterial);
    for (const LevelObjectDesc& desc : level.objects) BuildObject(world, desc, root->transform());
    return root;
}

}  // namespace fl
