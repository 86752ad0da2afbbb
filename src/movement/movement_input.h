#pragma once
// The game's input map: two action maps built from a description compiled into the game.
// Only Control/Action (the back key) is read; Move is enabled with the rest and never read.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input_actions.h"

namespace fl {

class Movement {
public:
    // Receives started, performed and cancelled of an action map's one action.
    class IActions {
    public:
        virtual ~IActions() = default;
        virtual void OnAction(const InputActionContext& context) = 0;
    };

    // A view of one action map.
    class MapView {
    public:
        InputAction* Action() const { return action_; }
        InputActionMap* Get() const { return map_; }
        void Enable() { map_->Enable(); }
        void Disable() { map_->Disable(); }
        bool enabled() const { return map_->enabled(); }
        void SetCallbacks(IActions* instance);

    private:
        friend class Movement;
        InputActionMap* map_ = nullptr;
        InputAction* action_ = nullptr;
        IActions* callbacks_ = nullptr;
    };

    Movement();
    ~Movement();
    Movement(const Movement&) = delete;
    Movement& operator=(const Movement&) = delete;

    // The description text itself.
    static std::string_view Description();

    InputActionAsset* asset() const { return asset_.get(); }
    void Dispose() { asset_.reset(); }
    const std::optional<InputBinding>& bindingMask() const { return asset_->bindingMask(); }
    void SetBindingMask(std::optional<InputBinding> mask) { asset_->SetBindingMask(std::move(mask)); }
    const std::optional<std::vector<std::string>>& devices() const { return asset_->devices(); }
    void SetDevices(std::optional<std::vector<std::string>> d) { asset_->SetDevices(std::move(d)); }
    const std::vector<InputControlScheme>& controlSchemes() const { return asset_->controlSchemes(); }
    bool Contains(const InputAction* action) const { return asset_->Contains(action); }
    std::vector<InputAction*> actions() const { return asset_->actions(); }
    void Enable() { asset_->Enable(); }
    void Disable() { asset_->Disable(); }
    std::vector<InputBinding> bindings() const { return asset_->bindings(); }
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const {
        return asset_->FindAction(nameOrId, throwIfNotFound);
    }
    int FindBinding(const InputBinding& mask, InputAction*& action) const { return asset_->FindBinding(mask, action); }

    MapView Control;
    MapView Move;
    // The "Mobile" scheme; its index is looked up on first request.
    const InputControlScheme& MobileScheme();

private:
    std::unique_ptr<InputActionAsset> asset_;
    int mobileSchemeIndex_ = -1;
};

}  // namespace fl
