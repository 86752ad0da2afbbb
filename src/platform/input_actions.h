#pragma once
// Input actions: named actions in named maps, bound to device controls by path, built from a
// JSON description (the game's is compiled in: Movement::Description()).
//
//   auto controls = InputActionAsset::FromJson(description, "Movement (built in)");
//   controls->Enable();
//   InputAction* back = controls->FindAction("Control/Action", true);
//   ...each frame, after the platform fed InputDevices and called InputDevices::BeginFrame():
//   if (back->IsPressed()) ShowExitPanel();
//
// Binding paths: "<Layout>/control" names one control of a device layout, "*" stands for any
// device, "{Usage}" for any control with that usage. So "*/{Back}" is the back control of any
// device: Escape on a keyboard, the system back key (InputDevices::SetBack).
//
// Action state changes only at InputDevices::BeginFrame, so every reader sees the same state for
// the whole frame, and "this frame" means since the previous BeginFrame.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

// A description that does not parse or a lookup that must not fail, did. The message names the
// file (and byte or field) or the action.
class InputMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* InputActionTypeName(InputActionType type);

struct InputBinding {
    std::string name;  // composite kind ("1D Axis") or part name ("negative", "positive")
    std::string id;
    std::string path;
    std::string interactions;
    std::string processors;
    std::string groups;  // ';'-separated binding groups (control scheme names)
    std::string action;  // the action's name or id within its map
    bool isComposite = false;
    bool isPartOfComposite = false;

    // As a mask: every non-empty field of `mask` must agree with this binding. Paths compare
    // without case; groups agree when they share one group.
    bool Matches(const InputBinding& mask) const;
};

struct InputControlScheme {
    struct DeviceRequirement {
        std::string devicePath;  // "<Touchscreen>"
        bool isOptional = false;
        bool isOR = false;
    };
    std::string name;
    std::string bindingGroup;
    std::vector<DeviceRequirement> devices;
};

class InputAction;
class InputActionMap;
class InputActionAsset;
struct ParsedPath;

struct InputActionContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    float ReadValue() const;
    bool ReadValueAsButton() const;
};

// started / performed / canceled. Handlers are grouped by an owner pointer so a listener can
// take all of its handlers back at once (swapping callback listeners does exactly that).
class InputActionEvent {
public:
    using Handler = std::function<void(const InputActionContext&)>;
    void Add(const void* owner, Handler handler);
    void Remove(const void* owner);
    bool empty() const { return handlers_.empty(); }

private:
    friend class InputAction;
    void Invoke(const InputActionContext& ctx) const;
    std::vector<std::pair<const void*, Handler>> handlers_;
};

class InputAction {
public:
    using CallbackContext = InputActionContext;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& processors() const { return processors_; }
    const std::string& interactions() const { return interactions_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap& actionMap() const { return *map_; }
    // "Control/Action"
    std::string ToString() const;
    // This action's bindings in description order, a composite followed by its parts.
    std::vector<InputBinding> bindings() const;

    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return phase_; }

    // Held at this frame's BeginFrame.
    bool IsPressed() const { return enabled_ && pressed_; }
    // Went down (or was tapped) since the previous BeginFrame.
    bool WasPressedThisFrame() const { return enabled_ && pressedThisFrame_; }
    // Went up (or was tapped) since the previous BeginFrame.
    bool WasReleasedThisFrame() const { return enabled_ && releasedThisFrame_; }
    // Buttons read 1 or 0; a 1D axis composite reads positive minus negative.
    float ReadValue() const { return enabled_ ? value_ : 0.0f; }

    InputActionEvent started;
    InputActionEvent performed;
    InputActionEvent canceled;

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputDevices;
    friend struct InputMapBuilder;
    InputAction() = default;

    struct Source {
        size_t binding;                // index of the binding (or composite) in the map
        std::vector<size_t> negatives;  // composite parts
        std::vector<size_t> positives;
        bool composite = false;
    };
    void Update();
    void Fire(InputActionEvent& event, InputActionPhase phase);

    std::string name_, id_, expectedControlType_, processors_, interactions_;
    InputActionType type_ = InputActionType::Value;
    bool initialStateCheck_ = false;
    InputActionMap* map_ = nullptr;
    std::vector<Source> sources_;

    bool enabled_ = false;
    bool justEnabled_ = false;
    bool ignoreUntilReleased_ = false;
    bool pressed_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    float value_ = 0.0f;
    InputActionPhase phase_ = InputActionPhase::Disabled;
};

class InputActionMap {
public:
    ~InputActionMap();
    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset& asset() const { return *asset_; }
    std::vector<InputAction*> actions() const;
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // By name (any case) or id (braces optional).
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    bool enabled() const;

private:
    friend class InputActionAsset;
    friend class InputAction;
    friend class InputDevices;
    friend struct InputMapBuilder;
    InputActionMap();

    std::string name_, id_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    std::vector<ParsedPath> paths_;  // bindings_[i]'s path, taken apart once
};

class InputActionAsset {
public:
    // `source` names the description in errors (the file path when loaded from disk).
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json, std::string_view source = "<json>");
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    std::vector<InputActionMap*> actionMaps() const;
    const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }
    // -1 when there is no scheme of that name.
    int FindControlSchemeIndex(std::string_view name) const;

    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", an action name (first map that has it), or an action id.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    bool Contains(const InputAction* action) const;
    std::vector<InputAction*> actions() const;
    std::vector<InputBinding> bindings() const;
    // Index of the first binding matching `mask` within its action's bindings(), and that
    // action; -1 and nullptr when none matches.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;

    void Enable();
    void Disable();
    bool enabled() const;

    // When set, only bindings matching the mask count (e.g. groups "Mobile").
    const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
    void SetBindingMask(std::optional<InputBinding> mask) { bindingMask_ = std::move(mask); }
    // When set, only controls of these device layouts ("<Touchscreen>" or "Touchscreen") count.
    const std::optional<std::vector<std::string>>& devices() const { return devices_; }
    void SetDevices(std::optional<std::vector<std::string>> devices) { devices_ = std::move(devices); }

private:
    friend class InputAction;
    friend class InputDevices;
    friend struct InputMapBuilder;
    InputActionAsset();

    std::string name_, source_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<InputControlScheme> controlSchemes_;
    std::optional<InputBinding> bindingMask_;
    std::optional<std::vector<std::string>> devices_;
};

// Reads and builds the description at `path`; throws InputMapError naming the file.
std::unique_ptr<InputActionAsset> LoadInputMap(const std::string& path);

// The controls the platform feeds. Play maps Escape and the system back key here, sim scripts
// their `back` event; anything else can be fed by path.
class InputDevices {
public:
    // The system back key (the phone's back button); it carries the "Back" usage.
    static constexpr std::string_view kBackControl = "<System>/back";

    // `controlPath` is "<Layout>/control", e.g. "<Keyboard>/escape" (any case).
    static void SetControl(std::string_view controlPath, bool pressed);
    static void SetBack(bool pressed) { SetControl(kBackControl, pressed); }
    // Gives a control a usage so "{Usage}" paths find it. Escape and the system back key come
    // with "Back".
    static void AddUsage(std::string_view controlPath, std::string_view usage);

    // The frame boundary: commits what was set since the last call, computes this frame's
    // edges, updates every enabled action and runs their callbacks.
    static void BeginFrame();

    // A world runs BeginFrame in its input phase once World::AttachInputDevices was called,
    // after whatever feeds controls (the SDL event pump before RunFrame, a script's steps
    // earlier in the same phase), so presses are seen in the frame they happen.

    // Releases every control and forgets all edges (tests, and a fresh sim run).
    static void Reset();
};

}  // namespace fl
