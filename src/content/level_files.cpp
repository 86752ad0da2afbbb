/*
 * Reads level files written in JSON, checks them strictly and builds their objects in a World.
 * Loading lists a folder, parses each file into a LevelFile description, checks that each level
 * has its finish and goal, and only then replaces the shared set that the accessors and builders
 * read. A bad value ends parsing of its file by an internal exception, which the parser turns into
 * false and a message giving the place. Building does no checking of its own and relies on the
 * rules enforced while parsing, so a new settable field needs its limits in the component table.
 * Levels can be built at once or described now and filled later, in both cases under a hidden
 * root.
 */
#include "content/level_files.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <filesystem>
#include <functional>

#include "chain/pickup_movement.h"
#include "chain/side_mover.h"
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "content/templates.h"
#include "content/track_scenery.h"
#include "game_flow/in_game_ads.h"
#include "level/level_contents.h"
#include "movement/rotate_model.h"
#include "movement/trampoline.h"
#include "platform/json_input.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/resources.h"
#include "platform/text_escape.h"
#include "platform/world.h"

namespace fl {

namespace {

using nlohmann::json;

// The JSON shapes a field may have. A whole number also fits Number, but not the other way round:
// 5 fits both, while 5.0 fits Number alone because the JSON library stores it as a float.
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

// The integer test must come first, since is_number() is true for integers too. A 2.5 given for an
// Int field then reads "expected a whole number, got a number".
std::string TypeOf(const json& v) {
    if (v.is_number_integer()) return "a whole number";
    if (v.is_number()) return "a number";
    return v.type_name();
}

// Judges the shape alone; how large a number may be is left to Expect and ExpectRange. A vector
// needs exactly three elements, and whole numbers are fine among them.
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

// Call it only on a value that has passed Expect as a Vector: indexing a shorter const array is
// undefined in the JSON library, and an element that isn't a number would throw.
Vec3 ToVec(const json& v) { return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()); }

// One field a level file may set. Parsing uses `kind`, then the range, then `check`; `set` runs
// much later, when Apply writes the stored value to a built object, so it can assume the value has
// passed all three.
struct FieldDef {
    const char* name;
    Kind kind;
    std::function<void(GameObject&, const json&)> set;
    // Whole numbers: the range the game can carry without overflowing, checked before `check`
    // reads the value as an int.
    int64_t min = INT32_MIN, max = INT32_MAX;
    // What is wrong with a value of the right type ("" when nothing is).
    std::function<std::string(const json&)> check = {};
};
// `name` is compared exactly, case included, with the key in the level file, and the same key is
// then looked up on the template.
struct ComponentDef {
    const char* name;
    std::vector<FieldDef> fields;
};

// The helpers from here on tie a JSON name to a member pointer, so the table needs no setter
// written by hand. The setter uses the looked-up component without a null test: it depends on
// ParseObject having refused components the template doesn't have.
template <class C>
FieldDef Float(const char* name, float C::*m) {
    return {name, Kind::Number, [m](GameObject& g, const json& v) { g.GetComponent<C>()->*m = v.get<float>(); }};
}
// The default limits are those of a 32-bit int, so even a field without a range of its own refuses
// 3000000000 before get<int>() could cut it down to some other number.
template <class C>
FieldDef Int(const char* name, int C::*m, int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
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
// A track object's collider or spinner may sit on a child (a moving block's "Cube", a stall's
// sign): the first one in the object or below it, including hidden parts.
template <class C>
FieldDef FloatBelow(const char* name, float C::*m) {
    return {name, Kind::Number, [m](GameObject& g, const json& v) { g.GetComponentInChildren<C>(true)->*m = v.get<float>(); }};
}
template <class C>
FieldDef VectorBelow(const char* name, Vec3 C::*m) {
    return {name, Kind::Vector, [m](GameObject& g, const json& v) { g.GetComponentInChildren<C>(true)->*m = ToVec(v); }};
}
template <class C>
FieldDef BoolBelow(const char* name, bool C::*m) {
    return {name, Kind::Bool, [m](GameObject& g, const json& v) { g.GetComponentInChildren<C>(true)->*m = v.get<bool>(); }};
}

// Takes the definition by value and hands it back, so a table entry can wrap Int(...) in place.
// Type and range stay as they were and are still tested before the added rule.
FieldDef Checked(FieldDef f, std::function<std::string(const json&)> check) {
    f.check = std::move(check);
    return f;
}

// The separator goes in front of each name but the first: {"a", "b"} gives "a, b", and an empty
// list gives "".
std::string List(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool NameHas(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// Value rules of the gate fields: the components take any number, but a gate that pours,
// tops or stacks nothing is a level mistake the designer should hear about.
std::string OneOf(const json& v, std::initializer_list<int> allowed, const char* what) {
    // get<int>() can't overflow in these rules because ParseObject runs ExpectRange on a field
    // before its `check`.
    for (int a : allowed)
        if (v.get<int>() == a) return "";
    return std::to_string(v.get<int>()) + " is not " + what;
}
// Both ends are included. For the cream rule, 1 to 3, a 3 passes and a 4 gives "4 is not a cream
// (1 to 3)".
std::string InRange(const json& v, int lo, int hi, const char* what) {
    const int i = v.get<int>();
    return i >= lo && i <= hi ? "" : std::to_string(i) + " is not " + what;
}
// The upper limit follows the material list, so a material added there is accepted without a
// change here. With four materials, 0 to 3 pass.
std::string JuiceMaterial(const json& v) {
    const int n = static_cast<int>(Templates::DonutMaterials().size());
    return InRange(v, 0, n - 1, ("one of the donut materials (0 to " + std::to_string(n - 1) + ")").c_str());
}
// A changePrefab index whose template passes `fits`, described as `what` for the error.
std::string ChangePrefabEntry(const json& v, bool (*fits)(std::string_view), const char* what) {
    const auto& names = Templates::ChangePrefabNames();
    const int i = v.get<int>();
    // The bounds are tested before the name is read, so a negative or too large index falls
    // through to the error instead of reading outside the list.
    if (i >= 0 && i < static_cast<int>(names.size()) && fits(names[static_cast<size_t>(i)])) return "";
    std::string allowed;
    // The indices that would have been accepted are gathered only for the message. If just entries
    // 0 and 2 pass `fits`, it ends in "(0, 2)".
    for (size_t k = 0; k < names.size(); ++k)
        if (fits(names[k])) allowed += (allowed.empty() ? "" : ", ") + std::to_string(k);
    return std::to_string(i) + " is not " + what + " of the head's changePrefab (" + allowed + ")";
}
bool IsDonutTemplate(std::string_view n) { return NameHas(n, "Dounut") || NameHas(n, "Dough"); }
// An empty name counts as neither donut nor piece, so an index that points at an empty entry is
// refused for shape changes and stacked pieces alike.
bool IsPieceTemplate(std::string_view n) { return !n.empty() && !IsDonutTemplate(n); }

// The fields a level may set, by component.
const std::vector<ComponentDef>& Components() {
    // Built on the first call and never changed afterwards, so the pointers that FindComponent and
    // FindField return into it stay valid. The entries made with the Below helpers also reach
    // child objects; the others look at the object itself.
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
        {"InGameAds", {Bool("isFixed", &InGameAds::isFixed)}},
        {"BoxCollider",
         {VectorBelow("center", &BoxCollider::center), VectorBelow("size", &BoxCollider::size),
          BoolBelow("isTrigger", &BoxCollider::isTrigger)}},
        {"Trampoline", {Bool("once", &Trampoline::once)}},
        {"RotateModel", {Float("speed", &RotateModel::speed), Vector("rotaionAngles", &RotateModel::rotaionAngles)}},
        {"RotateSprite", {FloatBelow("speed", &RotateSprite::speed)}},
        {"SideMover", {Float("range", &SideMover::range), Float("speed", &SideMover::speed)}},
        {"TriggerJuice",
         {Checked(Int("childIndex", &TriggerJuice::childIndex),
                  [](const json& v) { return OneOf(v, {3, 5}, "a juice layer (3 lower, 5 upper)"); }),
          Checked(Int("materialIndex", &TriggerJuice::materialIndex), JuiceMaterial)}},
        {"TriggerCream",
         {Checked(Int("creamIndex", &TriggerCream::creamIndex),
                  [](const json& v) { return InRange(v, 1, 3, "a cream (1 to 3)"); }),
          Int("materialPinkIndex", &TriggerCream::materialPinkIndex),
          Int("materialYellowIndex", &TriggerCream::materialYellowIndex)}},
        {"TriggerToppings",
         {Checked(Int("childIndex", &TriggerToppings::childIndex), [](const json& v) {
             return InRange(v, 1, 7, "a topping (1 bunties, 2 nuts, 3 strawberry, 4 sprinkles, 5 cherry, 6 kiwi, 7 pine)");
         })}},
        {"TriggerShapeChange",
         {Checked(Int("shapeIndex", &TriggerShapeChange::shapeIndex),
                  [](const json& v) { return ChangePrefabEntry(v, IsDonutTemplate, "a donut template"); })}},
        {"TrggerIndex",
         {Checked(Int("indexval", &TrggerIndex::indexval),
                  [](const json& v) { return ChangePrefabEntry(v, IsPieceTemplate, "a stacked piece"); }),
          Bool("playparticle", &TrggerIndex::playparticle)}},
    };
    return defs;
}

// Returns nullptr for a name the table doesn't hold. ParseObject turns that into an error, while
// Apply uses the result directly because its names have been through ParseObject.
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

// Thrown by Fail and caught in Parse. It has no base class, so a handler for standard or JSON
// library exceptions wouldn't catch it; code that calls these helpers outside Parse needs a
// handler of its own.
struct ParseError {
    std::string message;
};

// Because it never returns, the lines after a failed check may use the iterator, pointer or value
// just tested without an else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ParseError{where + ": " + what}; }

// Where a field is, put together only when a check of it fails: nearly every field passes, and
// building each one's path up front was a good part of reading the levels at start-up.
struct At {
    // Holds a reference and views, not copies. Make it in the call that uses it, from strings that
    // outlive that call; a stored At could point at text that is gone.
    const std::string& base;
    std::string_view suffix;
    std::string_view key = {};  // after the suffix and a '.', when `hasKey`
    bool hasKey = false;
};
// The two overloads let the checking templates take either a finished path, returned without a
// copy, or an At, joined here. Base "x.components.SideMover" with an empty suffix and key "range"
// becomes "x.components.SideMover.range".
const std::string& Str(const std::string& where) { return where; }
std::string Str(const At& at) {
    std::string s = at.base;
    s += at.suffix;
    if (at.hasKey) {
        s += '.';
        s += at.key;
    }
    return s;
}

// Makes a misspelt key such as "positon" an error, where it would otherwise be ignored and leave
// the default in force. `obj` must already be known to be an object, and keys that are absent are
// Require's concern.
void CheckKeys(const json& obj, std::initializer_list<const char*> known, const std::string& where) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            Fail(where, "unknown field " + QuoteText(key));
    }
}

// The result points into `obj`, which must outlive it. A key that is present with the value null
// gets past this and is refused by the type check that follows.
const json& Require(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where, std::string("missing required field \"") + key + "\"");
    return *it;
}

template <class Where>
void Expect(const json& v, Kind k, const Where& where) {
    // The shape comes first: the float tests below count on numbers, and on an array of three for
    // vectors.
    if (!Fits(v, k)) Fail(Str(where), std::string("expected ") + KindName(k) + ", got " + TypeOf(v));
    // Positions, sizes and speeds are floats in the game: a number past their range would
    // arrive as infinity and poison every sum it meets.
    if (k == Kind::Number && !JsonFloat(v)) Fail(Str(where), DescribeJson(v) + " does not fit a 32-bit float");
    // Elements are tested one at a time so that the message names the bad one, for example
    // ".scale[1]" for y.
    if (k == Kind::Vector)
        for (size_t i = 0; i < v.size(); ++i)
            if (!JsonFloat(v[i]))
                Fail(Str(where) + "[" + std::to_string(i) + "]", DescribeJson(v[i]) + " does not fit a 32-bit float");
}

template <class Where>
void ExpectRange(const json& v, int64_t min, int64_t max, const Where& where) {
    // An empty result counts as out of range, so a number that can't be had as an int64 is refused
    // along with those beyond the field's limits.
    std::optional<int64_t> i = JsonInt64(v);
    if (!i || *i < min || *i > max)
        Fail(Str(where), DescribeJson(v) + " is outside " + std::to_string(min) + " to " + std::to_string(max));
}

template <class Where>
std::string ExpectString(const json& v, const Where& where) {
    if (!v.is_string()) Fail(Str(where), "expected a text, got " + TypeOf(v));
    return v.get<std::string>();
}

// The tags the game reacts to or looks objects up by; any tag containing "Gate" is a gate's.
void CheckTag(const std::string& templateName, const std::string& tag, const At& at) {
    static const char* const kTags[] = {"Untagged", "Coin", "Cash", "Obstacle", "Magnet", "Fork", "Finish",
                                        "EndLine", "Drop", "Sell", "Shop", "Thief", "ThiefHand", "ToppinOG",
                                        "Trampoline", "Redfire", "Unicorn_Button", "Target", "Face1", "Spawn",
                                        "ObstaclePoints", "BodyPoints"};
    // The substring is enough for a gate, so "Gate_Heart" passes although the list doesn't hold
    // it. Other tags must match an entry exactly, case included.
    const bool gateTag = NameHas(tag, "Gate");
    bool known = gateTag;
    for (const char* t : kTags) known = known || tag == t;
    if (!known) Fail(Str(at), QuoteText(tag) + " is not a tag the game uses");
    // A tag the game knows may still be wrong for this template: "Coin" on a gate passes the list
    // above and is refused here.
    const std::string& own = Templates::Tag(templateName);
    if (own == "Gate" && !gateTag)
        // Leaving a volume whose tag has "Gate" is what lets a donut take the next gate.
        Fail(Str(at), "a gate's tag must contain \"Gate\" (\"Gate\", \"Gate_Heart\", \"Gate_Star\", \"Gate_Starry\")");
    if (own == "ToppinOG" && tag != "ToppinOG") Fail(Str(at), "a stacking volume's tag must stay \"ToppinOG\"");
}

// What one file may hold in all; every object counts, children too.
struct ObjectBudget {
    // Passed by reference through the whole recursion and made anew in each Parse call, so the
    // limit applies per file and not per branch or per folder.
    int objects = 0;
};

// Turns one JSON object and everything below it into a description, or throws at the first fault.
// `depth` is 1 for objects at the top of the level. The object is counted before anything else is
// read, so an oversized file stops at the first object past the limit. Optional keys left out keep
// the description's defaults.
LevelObjectDesc ParseObject(const json& j, const std::string& where, int depth, ObjectBudget& budget) {
    if (++budget.objects > kMaxLevelObjects)
        Fail(where, "the level holds more than " + std::to_string(kMaxLevelObjects) + " objects");
    if (!j.is_object()) Fail(where, "expected an object, got " + TypeOf(j));
    CheckKeys(j, {"template", "name", "tag", "position", "rotation", "scale", "active", "components", "children"}, where);
    LevelObjectDesc desc;
    desc.templateName = ExpectString(Require(j, "template", where), At{where, ".template"});
    if (!Templates::Find(desc.templateName)) {
        std::string what = "unknown template " + QuoteText(desc.templateName);
        if (NameHas(desc.templateName, "Gate") || NameHas(desc.templateName, "Volume"))
            what += " (gate templates: " + List(Templates::GateNames()) + ")";
        Fail(where + ".template", what);
    }
    // From here the path also carries the template name, as in "objects[3] (Finish).position",
    // which makes an entry in a long list easier to find. Before this point the name hadn't been
    // checked.
    const std::string here = where + " (" + desc.templateName + ")";
    if (auto it = j.find("name"); it != j.end()) {
        desc.name = ExpectString(*it, At{here, ".name"});
        // The game tells regular and raw-dough donuts apart by these words in the object name.
        for (const char* word : {"Dounut", "Dough"})
            if (desc.templateName.find(word) != std::string::npos && desc.name->find(word) == std::string::npos)
                Fail(here + ".name", "a " + std::string(word) + " donut's name must contain \"" + word + "\"");
    }
    if (auto it = j.find("tag"); it != j.end()) {
        desc.tag = ExpectString(*it, At{here, ".tag"});
        CheckTag(desc.templateName, *desc.tag, At{here, ".tag"});
    }
    // The test uses the template's own tag, not one the file sets. The != lets both or neither of
    // the names contain "Cube": renaming a cube obstacle "Block" fails, and so does renaming
    // another obstacle "Cube2". Without a name in the file there is nothing to compare.
    if (desc.name && Templates::Tag(desc.templateName) == "Obstacle" &&
        NameHas(desc.templateName, "Cube") != NameHas(*desc.name, "Cube"))
        // A shielded chain stops a "Cube" obstacle and breaks any other: the name decides which.
        Fail(here + ".name", NameHas(desc.templateName, "Cube")
                                 ? "an obstacle that stops under the shield must keep \"Cube\" in its name"
                                 : "an obstacle that breaks under the shield must not have \"Cube\" in its name");
    // The comma operator finishes Expect, which throws on a bad value, before ToVec reads it. Keep
    // that order in this line and the three below.
    if (auto it = j.find("position"); it != j.end()) Expect(*it, Kind::Vector, At{here, ".position"}), desc.position = ToVec(*it);
    if (auto it = j.find("rotation"); it != j.end()) Expect(*it, Kind::Vector, At{here, ".rotation"}), desc.rotation = ToVec(*it);
    if (auto it = j.find("scale"); it != j.end()) Expect(*it, Kind::Vector, At{here, ".scale"}), desc.scale = ToVec(*it);
    if (auto it = j.find("active"); it != j.end()) Expect(*it, Kind::Bool, At{here, ".active"}), desc.active = it->get<bool>();
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_object()) Fail(here + ".components", "expected an object, got " + TypeOf(*it));
        for (auto c = it->begin(); c != it->end(); ++c) {
            // The key comes straight from the file and has not been recognised yet, so it is
            // escaped before it goes into a message.
            const std::string cw = here + ".components." + EscapeText(c.key());
            const ComponentDef* def = FindComponent(c.key());
            if (!def) Fail(cw, "unknown component " + QuoteText(c.key()));
            // The setters depend on this check, as they use the component they look up without
            // testing for null.
            if (!Templates::HasComponent(desc.templateName, c.key()))
                Fail(cw, "template \"" + desc.templateName + "\" has no " + c.key());
            if (!c->is_object()) Fail(cw, "expected an object, got " + TypeOf(*c));
            // Values are kept as JSON copies and turned into C++ types only in Apply, so the
            // parsed document can be dropped once Parse returns.
            std::vector<std::pair<std::string, json>> fields;
            for (auto f = c->begin(); f != c->end(); ++f) {
                const FieldDef* fd = FindField(*def, f.key());
                if (!fd) Fail(cw + "." + EscapeText(f.key()), "unknown field " + QuoteText(f.key()) + " of " + c.key());
                // The order matters, as each test relies on the one before. For creamIndex, the
                // text "2" fails here, 9000000000 fails the range, 4 fails the field's own rule,
                // and 2 is stored.
                Expect(*f, fd->kind, At{cw, "", f.key(), true});
                if (fd->kind == Kind::Int) ExpectRange(*f, fd->min, fd->max, At{cw, "", f.key(), true});
                if (fd->check)
                    if (std::string bad = fd->check(*f); !bad.empty()) Fail(cw + "." + f.key(), bad);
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

// Stops at the first file that fails, which may leave earlier levels in `out`; Load passes local
// vectors and drops them. A folder that isn't required and doesn't exist adds nothing and
// succeeds.
bool LoadFolder(const std::filesystem::path& dir, bool required, std::vector<LevelFile>& out, std::string& error) {
    std::vector<LevelFileEntry> files;
    if (!LevelFiles::ListFolder(dir.string(), required, files, error)) return false;
    for (const LevelFileEntry& f : files) {
        LevelFile level;
        if (!LevelFiles::ReadFile(f.path, f.number, level, error)) return false;
        out.push_back(std::move(level));
    }
    return true;
}

// Looks through children at every depth, so a finish nested in another object counts. Whether an
// object is active makes no difference.
int CountTemplate(const std::vector<LevelObjectDesc>& objects, const std::string& templateName) {
    int n = 0;
    for (const LevelObjectDesc& o : objects) n += (o.templateName == templateName ? 1 : 0) + CountTemplate(o.children, templateName);
    return n;
}

}  // namespace

// Every level ends at one finish and one goal. The head finds the eating face through its
// "TestCube" only when it sets a level up at an odd index, so a face anywhere else would be
// eaten by nobody; a bonus level takes the index of the level number it uses up, odd or even,
// so it always ends at a cake.
bool LevelFiles::CheckEnds(const LevelFile& level, int index, bool isBonus, std::string& error) {
    const int finishes = CountTemplate(level.objects, "Finish");
    if (finishes != 1) {
        error = level.path + ": objects: " + std::to_string(finishes) +
                " objects of template \"Finish\"; a level holds exactly one finish";
        return false;
    }
    // Faces are counted apart because they have placement rules of their own, but they share the
    // limit of one with cakes: a CakeGoal and a FaceEnd together make 2 goals and are refused.
    // Past that test, `faces` is 0 or 1.
    const int faces = CountTemplate(level.objects, "FaceEnd");
    const int goals = CountTemplate(level.objects, "CakeGoal") + faces;
    if (goals != 1) {
        error = level.path + ": objects: " + std::to_string(goals) +
                " goals (template \"CakeGoal\" or \"FaceEnd\"); a level holds exactly one goal";
        return false;
    }
    if (faces > 0 && isBonus) {
        error = level.path + ": objects: a \"FaceEnd\" in a bonus level; a bonus level can be played at an even " +
                "index, where the face is never found, so it ends at a \"CakeGoal\"";
        return false;
    }
    if (faces > 0 && index % 2 == 0) {
        error = level.path + ": objects: a \"FaceEnd\" in the level at child index " + std::to_string(index) +
                " (an even one); the face is found only at odd indices";
        return false;
    }
    return true;
}

namespace {

// A normal level's index is its place in the sorted list, not its file number. With files 01, 02
// and 03 the indices are 0, 1 and 2, so only 02 may hold a "FaceEnd"; adding or removing a file
// shifts the later ones and can make a valid level fail. The 0 passed for bonus levels has no
// effect, as a face there is refused before the index is looked at.
bool CheckGoals(const std::vector<LevelFile>& normal, const std::vector<LevelFile>& bonus, std::string& error) {
    for (size_t i = 0; i < normal.size(); ++i)
        if (!LevelFiles::CheckEnds(normal[i], static_cast<int>(i), false, error)) return false;
    for (const LevelFile& b : bonus)
        if (!LevelFiles::CheckEnds(b, 0, true, error)) return false;
    return true;
}

// Each half is shared with the gameplay scenes whose levels still wait to be built, so a set
// loaded afresh (a test's own folder) never leaves a scene holding a freed description.
struct LevelSet {
    // Stays false until a Load succeeds, which tells a set that was never loaded from one whose
    // bonus half is simply empty.
    bool loaded = false;
    // Starts as an empty list and not as null, so Normal() and Bonus() can be called before
    // loading. It must stay declared above `bonus`, whose initialiser copies it.
    std::shared_ptr<const std::vector<LevelFile>> normal = std::make_shared<const std::vector<LevelFile>>();
    std::shared_ptr<const std::vector<LevelFile>> bonus = normal;
};
LevelSet& Set() {
    static LevelSet s;
    return s;
}

void Apply(GameObject& g, const LevelObjectDesc& desc) {
    Transform& t = g.transform();
    // The transform is overwritten in all cases, so a position, rotation or scale left out of the
    // file takes the description's default and not the template's value. Name and tag, by
    // contrast, keep the template's unless the file sets them.
    t.localPosition = desc.position;
    t.localRotation = EulerToQuat(desc.rotation);
    t.localScale = desc.scale;
    if (desc.name) g.name = *desc.name;
    if (desc.tag) g.tag = *desc.tag;
    for (const auto& [component, fields] : desc.components) {
        // Neither lookup is tested: the names were matched against the same table when the file
        // was parsed. A description put together by hand must use names from that table.
        const ComponentDef* def = FindComponent(component);
        for (const auto& [field, value] : fields) FindField(*def, field)->set(g, value);
    }
}

// The order counts. Fields are set before the gate's display is worked out, so that step meets the
// level's values. Children come after Apply, because the setters that search below the object
// could otherwise land on a level child's component instead of the template's own part. The active
// flag is set last, when the subtree is complete.
void BuildObject(World& world, const LevelObjectDesc& desc, Transform& parent) {
    GameObject* g = world.Instantiate(*Templates::Find(desc.templateName), &parent);
    Apply(*g, desc);
    if (Templates::IsGate(desc.templateName)) Templates::ShowWhatTheGateAdds(*g);
    for (const LevelObjectDesc& child : desc.children) BuildObject(world, child, g->transform());
    g->SetActive(desc.active);
}

}  // namespace

// Returns false with `error` filled on any fault found, and touches `out` only on success, so a
// caller never gets a half-read level.
bool LevelFiles::Parse(const std::string& text, const std::string& path, int number, LevelFile& out, std::string& error) {
    json j;
    if (!ParseJson(text, path, j, error)) return false;
    try {
        if (!j.is_object()) Fail(path, "expected an object at the top, got " + TypeOf(j));
        CheckKeys(j, {"name", "floor", "objects"}, path);
        LevelFile level;
        level.path = path;
        level.number = number;
        // Without a "name" key the level is called after its file: "07-swing.json" gives
        // "07-swing".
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
        // `length` is the coordinate where the floor ends, not its extent, so it is compared with
        // `start`. Equal values are refused too, since they would give a floor of no length. The
        // test has to wait until the optional start has been read.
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
        // Covers reads on which the JSON library itself throws, so the caller gets false and a
        // message for these as well.
        error = path + ": " + JsonLibraryError(e);
        return false;
    }
}

// "07-swing.json" -> 7; -1 when the name does not start with a number.
int LevelFiles::LevelNumber(const std::string& filename) {
    // Counts the leading digits. The cast is needed because isdigit is undefined for negative
    // values, which a plain char can have for letters outside ASCII.
    size_t i = 0;
    while (i < filename.size() && std::isdigit(static_cast<unsigned char>(filename[i]))) ++i;
    // Six digits at most keep stoi within an int: 999999 is accepted, while seven digits give -1
    // even when they are leading zeros.
    if (i == 0 || i > 6) return -1;
    return std::stoi(filename.substr(0, i));
}

bool LevelFiles::ListFolder(const std::string& folder, bool required, std::vector<LevelFileEntry>& out,
                            std::string& error) {
    namespace fs = std::filesystem;
    const fs::path dir(folder);
    std::error_code ec;
    out.clear();
    // The error_code form makes a failed lookup count as "not a folder" instead of throwing. For
    // an optional folder that is success with an empty list.
    if (!fs::is_directory(dir, ec)) {
        if (!required) return true;
        error = dir.string() + ": not a folder of level files";
        return false;
    }
    std::vector<std::pair<int, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        // Only the folder's direct entries are seen, so a "bonus" subfolder is passed over here
        // and loaded by its own call. The extension is compared exactly, so ".JSON" is ignored.
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const int n = LevelNumber(e.path().filename().string());
        if (n < 0) {
            error = e.path().string() + ": the file name must start with its level number (\"01-name.json\")";
            return false;
        }
        files.emplace_back(n, e.path());
    }
    // Directory order is unspecified, so the sort fixes the order of play. It goes by number,
    // which puts 9 before 10 where sorting by text would not, and it brings equal numbers
    // together, so comparing neighbours below finds each duplicate.
    std::sort(files.begin(), files.end());
    for (size_t i = 1; i < files.size(); ++i)
        if (files[i].first == files[i - 1].first) {
            error = files[i].second.string() + ": level number " + std::to_string(files[i].first) +
                    " is also used by " + files[i - 1].second.filename().string();
            return false;
        }
    if (required && files.empty()) {
        error = dir.string() + ": no level files (\"01-name.json\") in the folder";
        return false;
    }
    for (const auto& [n, path] : files) out.push_back({n, path.string()});
    return true;
}

// The number comes from the caller and is not worked out from `path`, so a file with any name can
// be read this way.
bool LevelFiles::ReadFile(const std::string& path, int number, LevelFile& out, std::string& error) {
    std::string text;
    InputFileError fileError;
    if (!ReadInputFile(path, text, fileError)) {
        error = fileError.message;
        return false;
    }
    return Parse(text, path, number, out, error);
}

std::string LevelFiles::DefaultDirectory() { return (std::filesystem::path(Resources::Root()) / "levels").string(); }

bool LevelFiles::Load(const std::string& dir, std::string& error) {
    const std::string folder = dir.empty() ? DefaultDirectory() : dir;
    // Everything is read and checked in local lists first. If any step fails, the set loaded
    // earlier stays in use untouched.
    std::vector<LevelFile> normal, bonus;
    if (!LoadFolder(folder, true, normal, error)) return false;
    if (!LoadFolder(std::filesystem::path(folder) / "bonus", false, bonus, error)) return false;
    if (!CheckGoals(normal, bonus, error)) return false;
    LevelSet& s = Set();
    // New lists replace the old pointers instead of changing the lists in place, so a holder of an
    // old pointer keeps reading the old levels.
    s.normal = std::make_shared<const std::vector<LevelFile>>(std::move(normal));
    s.bonus = std::make_shared<const std::vector<LevelFile>>(std::move(bonus));
    s.loaded = true;
    return true;
}

// A set loaded from another folder counts as loaded and is kept. After a failure the flag is still
// false, so the next call reads the files again.
bool LevelFiles::EnsureLoaded(std::string& error) { return Set().loaded || Load("", error); }
bool LevelFiles::loaded() { return Set().loaded; }
// Goes back to the empty starting state, after which the accessors return empty lists until the
// next load.
void LevelFiles::Unload() { Set() = LevelSet{}; }
// The reference is good only while the current set is: Load and Unload may free the list behind
// it. Code that needs the levels for longer must share ownership, as BuildWhenShown does.
const std::vector<LevelFile>& LevelFiles::Normal() { return *Set().normal; }
const std::vector<LevelFile>& LevelFiles::Bonus() { return *Set().bonus; }

namespace {

// Hidden while it is filled, so every donut runs its show-time set-up when the level is shown.
GameObject* CreateLevelRoot(World& world, const LevelFile& level, Transform* parent) {
    GameObject* root = world.CreateGameObject(level.name, parent);
    root->SetActive(false);
    return root;
}

}  // namespace

// The root comes back filled but still inactive, so showing it is up to the caller.
GameObject* LevelFiles::Build(World& world, const LevelFile& level, Transform* parent) {
    GameObject* root = CreateLevelRoot(world, level, parent);
    BuildContents(world, level, *root);
    return root;
}

GameObject* LevelFiles::BuildWhenShown(World& world, bool bonus, size_t index, Transform* parent) {
    std::shared_ptr<const std::vector<LevelFile>> set = bonus ? Set().bonus : Set().normal;
    // The index is the caller's responsibility; with NDEBUG defined this check is gone and a bad
    // index would read past the list.
    assert(index < set->size());
    GameObject* root = CreateLevelRoot(world, (*set)[index], parent);
    // The function owns a share of the list and finds its level by index, so it still works if
    // another set is loaded before it runs. A captured reference to the level would not keep the
    // list alive. `set` is moved away here, so nothing below may use it.
    root->AddComponent<LevelContents>([set = std::move(set), index](GameObject& level) {
        BuildContents(level.world(), (*set)[index], level);
    });
    return root;
}

void LevelFiles::BuildContents(World& world, const LevelFile& level, GameObject& root) {
    GameObject* floor = world.CreateGameObject("Floor", &root.transform());
    // With start -20 and length 100 the floor is 120 long and centred at z = 40. The box is 1 high
    // and centred at y = -0.5, which puts its top at y = 0.
    const float len = level.floor.length - level.floor.start;
    auto* box = floor->AddComponent<BoxCollider>();
    box->center = Vec3(0, -0.5f, (level.floor.start + level.floor.length) / 2);
    box->size = Vec3(level.floor.width, 1, len);
    GameObject* surface = world.CreateGameObject("Surface", &floor->transform());
    // The drawn box takes the collider's centre and size so that both match. The scale sits on
    // this child because scaling the floor object would stretch whatever else hangs under it, such
    // as the scenery.
    surface->transform().localPosition = box->center;
    surface->transform().localScale = box->size;
    // One material, made on first use, serves the floor of every level built.
    static const std::shared_ptr<Material> floorMaterial = Material::Create("floor", Color(0.98f, 0.86f, 0.92f, 1), 0.1f);
    surface->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(floorMaterial);
    // The sweets beside the track keep out of the way of the level's own pieces out there: the
    // finish's counters and customers stand right of the lane at its two stations, the goals
    // beyond it.
    std::vector<Vec3> keepClear;
    for (const LevelObjectDesc& desc : level.objects) {
        // Only top-level objects are entered: their positions are relative to the level root,
        // while a child's is relative to its parent and would mark the wrong place.
        keepClear.push_back(desc.position);
        // For a floor 6 wide the extra points lie 6 to the right of the finish (6 / 2 + 3), at 0,
        // 10 and 20 along the track.
        if (desc.templateName == "Finish")
            for (float dz : {0.0f, 10.0f, 20.0f}) keepClear.push_back(desc.position + Vec3(level.floor.width / 2 + 3, 0, dz));
        if (desc.templateName == "FaceEnd" || desc.templateName == "CakeGoal")
            for (float dx : {-8.0f, 8.0f}) keepClear.push_back(desc.position + Vec3(dx, 0, 0));
    }
    BuildTrackScenery(*floor, level.floor.start, level.floor.length, level.floor.width, keepClear);
    // The descriptions are built in file order directly under the root, not under the floor.
    for (const LevelObjectDesc& desc : level.objects) BuildObject(world, desc, root.transform());
}

}  // namespace fl
