/*
 * Loads input maps from JSON and turns control states into action callbacks. InputMapBuilder fills
 * an asset with maps, actions, bindings and paths parsed in advance. At run time SetControl notes
 * raw changes in the shared control list, and BeginFrame commits them and then calls Update on the
 * actions of every registered asset. Update works out a value from the bindings, compares it with
 * the last frame and fires started, performed or canceled. Assets put themselves in a global list
 * while they live, which is how the frame loop notices that a callback has destroyed one. None of
 * this state is locked, so it belongs to one thread.
 */
#include "platform/input_actions.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/json_input.h"
#include "platform/text_escape.h"

namespace fl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Going through unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of UTF-8 text can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Ids may be written with or without braces.
std::string_view StripBraces(std::string_view id) {
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}') return id.substr(1, id.size() - 2);
    return id;
}

// Empty pieces are skipped: "A;;B" gives A and B. The results are views into the argument, so they
// must not outlive it.
std::vector<std::string_view> SplitGroups(std::string_view groups) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= groups.size()) {
        size_t end = groups.find(';', start);
        if (end == std::string_view::npos) end = groups.size();
        if (end > start) out.push_back(groups.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Controls

struct Control {
    std::string layout;  // lower case, without the angle brackets
    std::string name;    // lower case
    std::vector<std::string> usages;
    bool live = false;   // what the platform last set
    bool down = false;   // committed at BeginFrame
    // Changes are counted between frames, so a press and release that both arrive before
    // BeginFrame still leave a trace although live ends up where it began.
    int pendingPresses = 0;
    int pendingReleases = 0;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

// Kept apart from the controls because a usage can be registered before its control has been seen;
// FindOrAddControl copies the matching entries in.
struct UsageEntry {
    std::string layout, name, usage;  // lower case
};

std::vector<UsageEntry> DefaultUsages() {
    return {{"keyboard", "escape", "back"}, {"system", "back", "back"}};
}

std::vector<Control> g_controls;
std::vector<UsageEntry> g_usages = DefaultUsages();
std::vector<InputActionAsset*> g_assets;  // every live asset, in creation order

bool SplitControlPath(std::string_view path, std::string& layout, std::string& name) {
    if (path.size() < 4 || path.front() != '<') return false;
    const size_t close = path.find('>');
    // Rejects an empty layout, an empty name and a missing slash. In "<Keyboard>/escape" the
    // bracket closes at index 9, so the layout is the 8 characters from index 1 and the name
    // starts at index 11.
    if (close == std::string_view::npos || close < 2 || close + 2 >= path.size() || path[close + 1] != '/')
        return false;
    layout = Lower(path.substr(1, close - 1));
    name = Lower(path.substr(close + 2));
    return true;
}

// The reference is good only until the next control is added, since the vector may then move its
// elements.
Control& FindOrAddControl(const std::string& layout, const std::string& name) {
    for (Control& c : g_controls)
        if (c.layout == layout && c.name == name) return c;
    Control c;
    c.layout = layout;
    c.name = name;
    for (const UsageEntry& u : g_usages)
        if (u.layout == layout && u.name == name) c.usages.push_back(u.usage);
    g_controls.push_back(std::move(c));
    return g_controls.back();
}

// Compares addresses without following the pointer, so it can be asked about an asset that has
// already been destroyed.
bool Registered(const InputActionAsset* asset) {
    return std::find(g_assets.begin(), g_assets.end(), asset) != g_assets.end();
}

bool DeviceAllowed(const InputActionAsset& asset, const Control& c) {
    const auto& devices = asset.devices();
    // An unset device list allows every control, while a list that is set but empty allows none.
    // Entries may be written "<Keyboard>" or "Keyboard".
    if (!devices) return true;
    for (const std::string& d : *devices) {
        std::string_view v = d;
        if (v.size() >= 2 && v.front() == '<' && v.back() == '>') v = v.substr(1, v.size() - 2);
        if (SameNoCase(v, c.layout)) return true;
    }
    return false;
}

}  // namespace

// A binding path taken apart once, at build time, so per-frame matching is plain compares.
struct ParsedPath {
    std::string device;   // "*" or a layout, lower case
    std::string control;  // "*", a control name or a usage, lower case
    bool usage = false;
    bool valid = false;

    static ParsedPath Parse(std::string_view path) {
        ParsedPath p;
        const size_t slash = path.find('/');
        if (slash == std::string_view::npos || slash == 0 || slash + 1 >= path.size()) return p;
        std::string_view dev = path.substr(0, slash), ctl = path.substr(slash + 1);
        // Built, not assigned from a literal: g++ 12 warns falsely (-Wrestrict) on that assignment.
        if (dev == "*") p.device = std::string(1, '*');
        else if (dev.size() > 2 && dev.front() == '<' && dev.back() == '>') p.device = Lower(dev.substr(1, dev.size() - 2));
        else return p;
        if (ctl.size() > 2 && ctl.front() == '{' && ctl.back() == '}') {
            p.usage = true;
            p.control = Lower(ctl.substr(1, ctl.size() - 2));
        } else {
            p.control = Lower(ctl);
        }
        p.valid = true;
        return p;
    }

    bool Matches(const Control& c) const {
        if (!valid) return false;
        if (device != "*" && device != c.layout) return false;
        if (control == "*") return true;
        if (!usage) return control == c.name;
        return std::find(c.usages.begin(), c.usages.end(), control) != c.usages.end();
    }
};

// ---------------------------------------------------------------------------------------------
// Small types

const char* InputActionTypeName(InputActionType type) {
    switch (type) {
    case InputActionType::Value: return "Value";
    case InputActionType::Button: return "Button";
    case InputActionType::PassThrough: return "PassThrough";
    }
    return "Value";
}

// Empty fields of the mask are ignored, so an empty mask matches every binding. Text compares
// without case, ids compare exactly apart from their braces, and for groups one shared name is
// enough.
bool InputBinding::Matches(const InputBinding& mask) const {
    if (!mask.name.empty() && !SameNoCase(mask.name, name)) return false;
    if (!mask.id.empty() && StripBraces(mask.id) != StripBraces(id)) return false;
    if (!mask.path.empty() && !SameNoCase(mask.path, path)) return false;
    if (!mask.action.empty() && !SameNoCase(mask.action, action)) return false;
    if (!mask.groups.empty()) {
        bool shared = false;
        for (auto want : SplitGroups(mask.groups))
            for (auto have : SplitGroups(groups))
                if (SameNoCase(want, have)) shared = true;
        if (!shared) return false;
    }
    return true;
}

float InputActionContext::ReadValue() const { return action ? action->ReadValue() : 0.0f; }
// The size of the value counts, not its sign, so an axis at -1 also reads as pressed.
bool InputActionContext::ReadValueAsButton() const { return std::abs(ReadValue()) >= 0.5f; }

// The owner is only a tag for Remove, which drops every handler added under it. Empty handlers are
// not stored.
void InputActionEvent::Add(const void* owner, Handler handler) {
    if (handler) handlers_.emplace_back(owner, std::move(handler));
}

void InputActionEvent::Remove(const void* owner) {
    std::erase_if(handlers_, [owner](const auto& h) { return h.first == owner; });
}

void InputActionEvent::Invoke(const InputActionContext& ctx) const {
    // A handler may add or remove handlers (or listeners) while we call them.
    const auto handlers = handlers_;
    // Changes to the list take effect at the next Invoke: a handler removed by an earlier one in
    // this loop is still called, so what it refers to has to be alive until the loop ends.
    for (const auto& [owner, h] : handlers) h(ctx);
}

// ---------------------------------------------------------------------------------------------
// InputAction

std::string InputAction::ToString() const { return map_->name() + "/" + name_; }

// Returns copies, one binding for each source, with a composite followed directly by its parts.
// FindBinding's index counts in this list.
std::vector<InputBinding> InputAction::bindings() const {
    std::vector<InputBinding> out;
    for (const Source& s : sources_) {
        out.push_back(map_->bindings_[s.binding]);
        if (s.composite) {
            // Parts in description order, which is the order they were collected in.
            std::vector<size_t> parts = s.negatives;
            parts.insert(parts.end(), s.positives.begin(), s.positives.end());
            // The indexes are kept by sign, so negatives {3} and positives {2} are put back as 2,
            // 3.
            std::sort(parts.begin(), parts.end());
            for (size_t p : parts) out.push_back(map_->bindings_[p]);
        }
    }
    return out;
}

void InputAction::Enable() {
    if (enabled_) return;
    enabled_ = true;
    // Tells the next Update to check whether a control was already held.
    justEnabled_ = true;
    phase_ = InputActionPhase::Waiting;
}

void InputAction::Disable() {
    if (!enabled_) return;
    const bool wasPressed = pressed_;
    // The state is cleared before canceled is invoked, so a handler that reads the action sees
    // value 0 and no press. enabled_ is still true at that point, so calling Enable from the
    // handler has no effect.
    pressed_ = pressedThisFrame_ = releasedThisFrame_ = false;
    ignoreUntilReleased_ = justEnabled_ = false;
    value_ = 0.0f;
    // Something in progress is called off before the action goes quiet.
    if (wasPressed) {
        phase_ = InputActionPhase::Canceled;
        InputActionContext ctx{this, InputActionPhase::Canceled};
        canceled.Invoke(ctx);
    }
    enabled_ = false;
    phase_ = InputActionPhase::Disabled;
}

void InputAction::Fire(InputActionEvent& event, InputActionPhase phase) {
    // The phase is set even when nobody listens, so code that polls it sees the change. Nothing
    // here touches the action after the handlers have run, which lets Update test whether the
    // asset survived.
    phase_ = phase;
    if (event.empty()) return;
    InputActionContext ctx{this, phase};
    event.Invoke(ctx);
}

void InputAction::Update() {
    if (!enabled_) return;
    const InputActionAsset& asset = map_->asset();
    const auto& mask = asset.bindingMask();
    // A binding takes part when there is no mask or when it matches the mask.
    auto active = [&](size_t b) { return !mask || map_->bindings_[b].Matches(*mask); };
    bool tapped = false;
    // Looks at every control the path matches on an allowed device; one that is down is enough.
    // The loop doesn't stop early because a later control may still report a tap.
    auto held = [&](size_t b, bool* tap) {
        const ParsedPath& p = map_->paths_[b];
        bool down = false;
        for (const Control& c : g_controls) {
            if (!DeviceAllowed(asset, c) || !p.Matches(c)) continue;
            down = down || c.down;
            // Pressed since the last frame yet up now means the whole press fell between two
            // frames. Without this flag it would go unseen, as down is false in both frames.
            if (tap && c.pressedThisFrame && !c.down) *tap = true;
        }
        return down;
    };

    // Replaced only by a strictly larger magnitude, so between equals the earlier source wins: -1
    // from the first binding is kept over +1 from the second.
    float best = 0.0f;
    for (const Source& s : sources_) {
        float v = 0.0f;
        if (s.composite) {
            bool neg = false, pos = false;
            // Parts are asked without a tap pointer, so a composite reports only what is held at
            // the frame boundary.
            for (size_t b : s.negatives) neg = (active(b) && held(b, nullptr)) || neg;
            for (size_t b : s.positives) pos = (active(b) && held(b, nullptr)) || pos;
            // Holding one side gives +1 or -1; holding both cancels out to 0.
            v = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        } else {
            if (!active(s.binding)) continue;
            v = held(s.binding, &tapped) ? 1.0f : 0.0f;
        }
        // The strongest binding wins, as when two keys drive one action.
        if (std::abs(v) > std::abs(best)) best = v;
    }

    bool actuated = type_ == InputActionType::Button ? std::abs(best) >= 0.5f : best != 0.0f;
    if (justEnabled_) {
        justEnabled_ = false;
        // Without the initial check, a control already held when the action came on does not
        // count until it has been let go once.
        if (!initialStateCheck_ && actuated) ignoreUntilReleased_ = true;
    }
    // While the old hold lasts, the action sees nothing. The frame that finds it released also
    // drops any tap, so only a press from a later frame counts.
    if (ignoreUntilReleased_) {
        if (actuated) {
            actuated = false;
            best = 0.0f;
            tapped = false;
        } else {
            ignoreUntilReleased_ = false;
            tapped = false;
        }
    }

    const bool prev = pressed_;
    const float oldValue = value_;
    // A tap sets both edges at once: with prev and actuated false and tapped true, the action is
    // pressed and released in the same frame, and started, performed and canceled all fire below.
    pressedThisFrame_ = !prev && (actuated || tapped);
    releasedThisFrame_ = prev ? !actuated : (!actuated && tapped);
    // Stored before any callback, so handlers read this frame's state. For a tap the value is
    // already 0 when started runs.
    pressed_ = actuated;
    value_ = best;

    if (pressedThisFrame_) {
        Fire(started, InputActionPhase::Started);
        // A handler may destroy the asset and this action with it. Only the address is used for
        // the test, and no member may be touched once it fails.
        if (!Registered(&asset)) return;
        Fire(performed, InputActionPhase::Performed);
        if (!Registered(&asset)) return;
    } else if (actuated && type_ != InputActionType::Button && best != oldValue) {
        // A value that changes while held is performed again without a new started, as when an
        // axis goes from -1 straight to +1. Buttons don't repeat.
        Fire(performed, InputActionPhase::Performed);
        if (!Registered(&asset)) return;
    }
    if (releasedThisFrame_) {
        Fire(canceled, InputActionPhase::Canceled);
        if (!Registered(&asset)) return;
        // A canceled handler may have disabled the action, and its Disabled phase must then stay.
        if (enabled_) phase_ = InputActionPhase::Waiting;
    }
}

// ---------------------------------------------------------------------------------------------
// InputActionMap

InputActionMap::InputActionMap() = default;
// Defaulted here, where ParsedPath is a complete type, because the map owns a vector of them.
InputActionMap::~InputActionMap() = default;

std::vector<InputAction*> InputActionMap::actions() const {
    std::vector<InputAction*> out;
    for (const auto& a : actions_) out.push_back(a.get());
    return out;
}

// All names are tried before any id, so a matching name wins over the id of an earlier action.
// Names ignore case; ids must match exactly, with or without braces.
InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const auto& a : actions_)
        if (SameNoCase(a->name(), nameOrId)) return a.get();
    const std::string_view id = StripBraces(nameOrId);
    for (const auto& a : actions_)
        if (!a->id().empty() && a->id() == id) return a.get();
    if (throwIfNotFound)
        throw InputMapError(fmt::format("input map '{}' ({}): no action '{}' in map '{}'", asset_->name(),
                                        asset_->source(), nameOrId, name_));
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

// One enabled action is enough, so a map can report enabled while most of its actions are off.
bool InputActionMap::enabled() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->enabled(); });
}

// ---------------------------------------------------------------------------------------------
// InputActionAsset

InputActionAsset::InputActionAsset() { g_assets.push_back(this); }

// Leaving the list is what makes Registered false, and both Update and BeginFrame depend on that
// to stop in time.
InputActionAsset::~InputActionAsset() { std::erase(g_assets, this); }

std::vector<InputActionMap*> InputActionAsset::actionMaps() const {
    std::vector<InputActionMap*> out;
    for (const auto& m : maps_) out.push_back(m.get());
    return out;
}

int InputActionAsset::FindControlSchemeIndex(std::string_view name) const {
    for (size_t i = 0; i < controlSchemes_.size(); ++i)
        if (SameNoCase(controlSchemes_[i].name, name)) return static_cast<int>(i);
    return -1;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const auto& m : maps_)
        if (SameNoCase(m->name(), nameOrId)) return m.get();
    const std::string_view id = StripBraces(nameOrId);
    for (const auto& m : maps_)
        if (!m->id().empty() && m->id() == id) return m.get();
    if (throwIfNotFound)
        throw InputMapError(fmt::format("input map '{}' ({}): no action map '{}'", name_, source_, nameOrId));
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    InputAction* found = nullptr;
    // "Play/Jump" searches only the map before the slash. Without a slash the maps are searched in
    // file order and the first that has the action wins. The inner lookups don't throw, so a
    // failure is reported once, below, with the full name asked for.
    if (const size_t slash = nameOrId.find('/'); slash != std::string_view::npos) {
        if (InputActionMap* m = FindActionMap(nameOrId.substr(0, slash))) found = m->FindAction(nameOrId.substr(slash + 1));
    } else {
        for (const auto& m : maps_)
            if ((found = m->FindAction(nameOrId))) break;
    }
    if (!found && throwIfNotFound)
        throw InputMapError(fmt::format("input map '{}' ({}): no action '{}'", name_, source_, nameOrId));
    return found;
}

bool InputActionAsset::Contains(const InputAction* action) const {
    // Null gives false. Any other pointer is followed to its map, so the action must still exist.
    return action && Registered(this) && &action->actionMap().asset() == this;
}

std::vector<InputAction*> InputActionAsset::actions() const {
    std::vector<InputAction*> out;
    for (const auto& m : maps_)
        for (const auto& a : m->actions_) out.push_back(a.get());
    return out;
}

std::vector<InputBinding> InputActionAsset::bindings() const {
    std::vector<InputBinding> out;
    for (const auto& m : maps_) out.insert(out.end(), m->bindings_.begin(), m->bindings_.end());
    return out;
}

// The index counts within the action's own bindings() list, not within its map: if Move owns the
// map's first two bindings and Jump the third, a match on the third returns 0 with action set to
// Jump. No match gives -1 and a null action.
int InputActionAsset::FindBinding(const InputBinding& mask, InputAction*& action) const {
    for (const auto& m : maps_)
        for (const auto& a : m->actions_) {
            const auto list = a->bindings();
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].Matches(mask)) {
                    action = a.get();
                    return static_cast<int>(i);
                }
        }
    action = nullptr;
    return -1;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

bool InputActionAsset::enabled() const {
    return std::any_of(maps_.begin(), maps_.end(), [](const auto& m) { return m->enabled(); });
}

// ---------------------------------------------------------------------------------------------
// Building from JSON

using nlohmann::json;

// Walks the parsed JSON and stops at the first problem with an InputMapError that names the source
// and the place, such as "maps[0] ('Play').actions[2].name: missing".
struct InputMapBuilder {
    std::string source;

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw InputMapError(fmt::format("{}: {}: {}", source, where, what));
    }

    static std::string At(const std::string& where, std::string_view key) {
        return where.empty() ? std::string(key) : fmt::format("{}.{}", where, key);
    }

    std::string Str(const json& obj, const char* key, const std::string& where, bool required,
                    std::string def = "") const {
        auto it = obj.find(key);
        // A null value counts as absent, here and in Bool and Array. A value of the wrong type
        // fails even when the key is optional.
        if (it == obj.end() || it->is_null()) {
            if (required) Fail(At(where, key), "missing");
            return def;
        }
        if (!it->is_string()) Fail(At(where, key), fmt::format("expected text, found {}", it->type_name()));
        return it->get<std::string>();
    }

    bool Bool(const json& obj, const char* key, const std::string& where, bool def) const {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return def;
        if (!it->is_boolean()) Fail(At(where, key), fmt::format("expected true or false, found {}", it->type_name()));
        return it->get<bool>();
    }

    // The result points into the JSON tree, so it lasts only as long as the root. Null comes back
    // only for an optional list.
    const json* Array(const json& obj, const char* key, const std::string& where, bool required) const {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) {
            if (required) Fail(At(where, key), "missing");
            return nullptr;
        }
        if (!it->is_array()) Fail(At(where, key), fmt::format("expected a list, found {}", it->type_name()));
        return &*it;
    }

    void Object(const json& v, const std::string& where) const {
        if (!v.is_object()) Fail(where, fmt::format("expected an object, found {}", v.type_name()));
    }

    InputActionType Type(const json& obj, const std::string& where) const {
        // A missing type means Value.
        const std::string t = Str(obj, "type", where, false, "Value");
        if (SameNoCase(t, "Value")) return InputActionType::Value;
        if (SameNoCase(t, "Button")) return InputActionType::Button;
        if (SameNoCase(t, "PassThrough")) return InputActionType::PassThrough;
        Fail(At(where, "type"), fmt::format("unknown action type '{}' (Button, Value or PassThrough)", EscapeText(t)));
    }

    void Build(InputActionAsset& asset, const json& root) {
        Object(root, "top level");
        asset.name_ = Str(root, "name", "", false);
        const json* maps = Array(root, "maps", "", true);
        for (size_t mi = 0; mi < maps->size(); ++mi) BuildMap(asset, (*maps)[mi], fmt::format("maps[{}]", mi));
        if (const json* schemes = Array(root, "controlSchemes", "", false))
            for (size_t si = 0; si < schemes->size(); ++si)
                asset.controlSchemes_.push_back(BuildScheme((*schemes)[si], fmt::format("controlSchemes[{}]", si)));
    }

    void BuildMap(InputActionAsset& asset, const json& jm, const std::string& where) {
        Object(jm, where);
        auto map = std::unique_ptr<InputActionMap>(new InputActionMap());
        map->asset_ = &asset;
        map->name_ = Str(jm, "name", where, true);
        map->id_ = std::string(StripBraces(Str(jm, "id", where, false)));
        if (map->name_.empty()) Fail(At(where, "name"), "empty");
        // The map joins the asset only at the end of this method, so the lookup sees just the
        // earlier maps. It ignores case and compares ids too, so a name equal to an earlier map's
        // id is also refused.
        if (asset.FindActionMap(map->name_)) Fail(At(where, "name"), fmt::format("a second map named '{}'", EscapeText(map->name_)));
        const std::string here = fmt::format("{} ('{}')", where, EscapeText(map->name_));

        if (const json* actions = Array(jm, "actions", here, false))
            for (size_t ai = 0; ai < actions->size(); ++ai) {
                const std::string aw = fmt::format("{}.actions[{}]", here, ai);
                const json& ja = (*actions)[ai];
                Object(ja, aw);
                auto action = std::unique_ptr<InputAction>(new InputAction());
                // The back pointer survives the move into the asset, because moving the unique_ptr
                // leaves the map itself where it is.
                action->map_ = map.get();
                action->name_ = Str(ja, "name", aw, true);
                if (action->name_.empty()) Fail(At(aw, "name"), "empty");
                // InputActionAsset::FindAction splits at the first slash, so such a name could not
                // be found through the asset by its plain name.
                if (action->name_.find('/') != std::string::npos)
                    Fail(At(aw, "name"), fmt::format("'{}' contains '/', which separates map and action", EscapeText(action->name_)));
                if (map->FindAction(action->name_))
                    Fail(At(aw, "name"), fmt::format("a second action named '{}'", EscapeText(action->name_)));
                action->type_ = Type(ja, aw);
                action->id_ = std::string(StripBraces(Str(ja, "id", aw, false)));
                action->expectedControlType_ = Str(ja, "expectedControlType", aw, false);
                action->processors_ = Str(ja, "processors", aw, false);
                action->interactions_ = Str(ja, "interactions", aw, false);
                action->initialStateCheck_ = Bool(ja, "initialStateCheck", aw, false);
                map->actions_.push_back(std::move(action));
            }

        if (const json* bindings = Array(jm, "bindings", here, false)) {
            // Points into an action's sources_ vector, which may move when it grows. That holds up
            // because every push into such a vector is followed by setting this pointer anew or
            // clearing it.
            InputAction::Source* composite = nullptr;
            InputAction* compositeAction = nullptr;
            for (size_t bi = 0; bi < bindings->size(); ++bi) {
                const std::string bw = fmt::format("{}.bindings[{}]", here, bi);
                const json& jb = (*bindings)[bi];
                Object(jb, bw);
                InputBinding b;
                b.name = Str(jb, "name", bw, false);
                b.id = std::string(StripBraces(Str(jb, "id", bw, false)));
                b.path = Str(jb, "path", bw, true);
                b.interactions = Str(jb, "interactions", bw, false);
                b.processors = Str(jb, "processors", bw, false);
                b.groups = Str(jb, "groups", bw, false);
                b.isComposite = Bool(jb, "isComposite", bw, false);
                b.isPartOfComposite = Bool(jb, "isPartOfComposite", bw, false);
                if (b.isComposite && b.isPartOfComposite) Fail(bw, "both a composite and a part of one");

                if (b.isPartOfComposite) {
                    // Parts belong to the composite before them, and a plain binding in between
                    // ends it.
                    if (!composite) Fail(bw, "a composite part with no composite binding before it");
                    // A part without an action takes that of its composite; naming a different
                    // action is an error.
                    b.action = Str(jb, "action", bw, false, map->bindings_[composite->binding].action);
                    if (!b.action.empty() && map->FindAction(b.action) != compositeAction)
                        Fail(At(bw, "action"), fmt::format("'{}' is not the action of its composite", EscapeText(b.action)));
                    if (SameNoCase(b.name, "negative")) composite->negatives.push_back(bi);
                    else if (SameNoCase(b.name, "positive")) composite->positives.push_back(bi);
                    else Fail(At(bw, "name"), fmt::format("unknown part '{}' of a 1D axis (negative or positive)", EscapeText(b.name)));
                    // paths_ and bindings_ run in parallel, with one entry in each for every JSON
                    // binding, so index bi fits both. Update and bindings() use the same index for
                    // the two.
                    map->paths_.push_back(CheckedPath(b.path, bw));
                    map->bindings_.push_back(std::move(b));
                    continue;
                }

                b.action = Str(jb, "action", bw, true);
                InputAction* target = map->FindAction(b.action);
                if (!target)
                    Fail(At(bw, "action"), fmt::format("no action '{}' in map '{}'", EscapeText(b.action), EscapeText(map->name_)));
                InputAction::Source src;
                src.binding = bi;
                src.composite = b.isComposite;
                if (b.isComposite) {
                    // "1DAxis(minValue=-1)" is cut to "1DAxis". Without a parenthesis find returns
                    // npos and the whole path is kept.
                    std::string kind = b.path.substr(0, b.path.find('('));  // parameters are not used
                    if (!SameNoCase(kind, "1DAxis") && !SameNoCase(kind, "Axis"))
                        Fail(At(bw, "path"), fmt::format("unsupported composite '{}' (1DAxis)", EscapeText(b.path)));
                    // A composite has no control of its own; this empty path matches nothing and
                    // only keeps the indexes in step.
                    map->paths_.push_back(ParsedPath{});
                } else {
                    map->paths_.push_back(CheckedPath(b.path, bw));
                }
                // With a composite at 0, its negative part at 1 and its positive part at 2, the
                // action ends up with one source: binding 0, negatives {1}, positives {2}.
                target->sources_.push_back(std::move(src));
                if (b.isComposite) {
                    composite = &target->sources_.back();
                    compositeAction = target;
                } else {
                    composite = nullptr;
                    compositeAction = nullptr;
                }
                map->bindings_.push_back(std::move(b));
            }
        }
        asset.maps_.push_back(std::move(map));
    }

    // Bad paths are refused at load time, since Update would treat them as controls that are never
    // held.
    ParsedPath CheckedPath(const std::string& path, const std::string& where) const {
        ParsedPath p = ParsedPath::Parse(path);
        if (!p.valid)
            Fail(At(where, "path"), fmt::format("'{}' is not a control path like '<Keyboard>/escape' or '*/{{Back}}'", EscapeText(path)));
        return p;
    }

    InputControlScheme BuildScheme(const json& js, const std::string& where) const {
        Object(js, where);
        InputControlScheme s;
        s.name = Str(js, "name", where, true);
        // The group falls back to the scheme's name.
        s.bindingGroup = Str(js, "bindingGroup", where, false, s.name);
        if (const json* devices = Array(js, "devices", where, false))
            for (size_t di = 0; di < devices->size(); ++di) {
                const std::string dw = fmt::format("{}.devices[{}]", where, di);
                const json& jd = (*devices)[di];
                Object(jd, dw);
                s.devices.push_back({Str(jd, "devicePath", dw, true), Bool(jd, "isOptional", dw, false),
                                     Bool(jd, "isOR", dw, false)});
            }
        return s;
    }
};

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view source) {
    json root;
    std::string error;
    if (!ParseJson(text, source, root, error)) throw InputMapError(error);
    // The constructor registers the asset at once, before it is filled, so a callback-driven frame
    // must not run during the build.
    auto asset = std::unique_ptr<InputActionAsset>(new InputActionAsset());
    asset->source_ = std::string(source);
    InputMapBuilder builder{std::string(source)};
    try {
        builder.Build(*asset, root);  // on a throw the half-built asset is destroyed and unregistered
    } catch (const json::exception& e) {
        // JSON library exceptions raised during the build are turned into InputMapError as well,
        // with the source in front.
        throw InputMapError(fmt::format("{}: {}", source, JsonLibraryError(e)));
    }
    return asset;
}

std::unique_ptr<InputActionAsset> LoadInputMap(const std::string& path) {
    std::string text;
    InputFileError fileError;
    if (!ReadInputFile(path, text, fileError)) {
        // A file that won't open gets its own message with the path; other read errors pass on the
        // reader's text.
        if (fileError.kind == InputFileError::Kind::CannotOpen)
            throw InputMapError(fmt::format("{}: cannot open the input map", path));
        throw InputMapError(fileError.message);
    }
    return InputActionAsset::FromJson(text, path);
}

// ---------------------------------------------------------------------------------------------
// InputDevices

void InputDevices::SetControl(std::string_view controlPath, bool pressed) {
    std::string layout, name;
    const bool ok = SplitControlPath(controlPath, layout, name);
    // A malformed path stops a build with asserts on; with NDEBUG the call is ignored.
    assert(ok && "control paths look like <Layout>/control");
    if (!ok) return;
    Control& c = FindOrAddControl(layout, name);
    // Reporting the same state again does nothing, so key repeat doesn't count as new presses.
    if (c.live == pressed) return;
    c.live = pressed;
    if (pressed) ++c.pendingPresses;
    else ++c.pendingReleases;
}

void InputDevices::AddUsage(std::string_view controlPath, std::string_view usage) {
    std::string layout, name;
    const bool ok = SplitControlPath(controlPath, layout, name);
    assert(ok && "control paths look like <Layout>/control");
    if (!ok || usage.empty()) return;
    const std::string u = Lower(usage);
    // Remembered for controls that appear later; the loop below updates those that already exist.
    g_usages.push_back({layout, name, u});
    for (Control& c : g_controls)
        if (c.layout == layout && c.name == name && std::find(c.usages.begin(), c.usages.end(), u) == c.usages.end())
            c.usages.push_back(u);
}

void InputDevices::BeginFrame() {
    for (Control& c : g_controls) {
        // Every control is committed before the first action updates, so all actions in a frame
        // work from the same state. A press and release since the last frame leave down false and
        // pressedThisFrame true, which Update takes as a tap.
        c.pressedThisFrame = c.pendingPresses > 0;
        c.releasedThisFrame = c.pendingReleases > 0;
        c.down = c.live;
        c.pendingPresses = c.pendingReleases = 0;
    }
    // A callback may create or destroy assets; walk a snapshot and skip the ones gone since.
    // The snapshot keeps its capacity, so a frame allocates nothing once the set is stable.
    static std::vector<InputActionAsset*> assets;
    // An asset created by a callback is first updated in the next frame. The snapshot is static,
    // so BeginFrame must not be called from inside a callback.
    assets.assign(g_assets.begin(), g_assets.end());
    for (InputActionAsset* asset : assets) {
        if (!Registered(asset)) continue;
        // Registered has to come first in both conditions, because the previous Update may have
        // destroyed the asset and its maps.
        for (size_t m = 0; Registered(asset) && m < asset->maps_.size(); ++m) {
            InputActionMap* map = asset->maps_[m].get();
            for (size_t a = 0; Registered(asset) && a < map->actions_.size(); ++a) map->actions_[a]->Update();
        }
    }
}

// Forgets all controls and added usages and puts the actions back to rest without firing canceled.
// Enabled actions stay enabled, and a control still held physically counts again only once
// SetControl reports it.
void InputDevices::Reset() {
    g_controls.clear();
    g_usages = DefaultUsages();
    for (InputActionAsset* asset : g_assets)
        for (auto& m : asset->maps_)
            for (auto& a : m->actions_) {
                a->pressed_ = a->pressedThisFrame_ = a->releasedThisFrame_ = false;
                a->ignoreUntilReleased_ = false;
                a->value_ = 0.0f;
                if (a->enabled_) a->phase_ = InputActionPhase::Waiting;
            }
}

}  // namespace fl
