/*
 * Builds an input asset from JSON text held in the program and gives access to its two action
 * maps. The constructor parses the text and points the Control and Move views at their map and
 * action inside the asset. The views own nothing, so they are usable only until Dispose or
 * destruction frees the asset. A listener joins a view through SetCallbacks.
 */
#include "movement/movement_input.h"

namespace fl {

namespace {
// The constructor and MobileScheme find their entries by the names Control, Move, Action and
// Mobile, so a rename here needs one there.
constexpr std::string_view kDescription = R"json({
    "name": "Movement",
    "maps": [
        {
            "name": "Control",
            "id": "76b5d293-0059-4b37-ba2a-120281f6a071",
            "actions": [
                {"name": "Action", "type": "Button", "id": "cc690e28-8f38-4d4f-b604-06de8f4c88d5",
                 "expectedControlType": "Button", "processors": "", "interactions": "",
                 "initialStateCheck": true}
            ],
            "bindings": [
                {"name": "", "id": "a4e2476f-0bbe-4aef-80df-94f0eb5ec489", "path": "*/{Back}",
                 "interactions": "", "processors": "", "groups": "", "action": "Action",
                 "isComposite": false, "isPartOfComposite": false}
            ]
        },
        {
            "name": "Move",
            "id": "2aa914ba-b2e6-4661-9879-7303e536ecfd",
            "actions": [
                {"name": "Action", "type": "Value", "id": "77081e8b-865d-4446-a601-e0e53a91ddf3",
                 "expectedControlType": "Axis", "processors": "", "interactions": "",
                 "initialStateCheck": true}
            ],
            "bindings": [
                {"name": "1D Axis", "id": "8437a355-1669-42ef-8108-68b360d6d9f2", "path": "1DAxis",
                 "interactions": "", "processors": "", "groups": "", "action": "Action",
                 "isComposite": true, "isPartOfComposite": false},
                {"name": "negative", "id": "faaf15c5-2664-46b2-89fc-67ac8c689c61",
                 "path": "<Touchscreen>/Press", "interactions": "", "processors": "", "groups": "",
                 "action": "Action", "isComposite": false, "isPartOfComposite": true},
                {"name": "positive", "id": "80b7f81c-90a0-4c18-8b2c-d430d2057d69",
                 "path": "<Touchscreen>/Press", "interactions": "", "processors": "", "groups": "",
                 "action": "Action", "isComposite": false, "isPartOfComposite": true}
            ]
        }
    ],
    "controlSchemes": [
        {"name": "Mobile", "bindingGroup": "Mobile",
         "devices": [{"devicePath": "<Touchscreen>", "isOptional": false, "isOR": false}]}
    ]
})json";
}  // namespace

std::string_view Movement::Description() { return kDescription; }

Movement::Movement() : asset_(InputActionAsset::FromJson(kDescription, "Movement (built in)")) {
    Control.map_ = asset_->FindActionMap("Control", true);
    // Both maps call their action "Action", so it is looked up within its map; the name alone
    // wouldn't tell them apart.
    Control.action_ = Control.map_->FindAction("Action", true);
    Move.map_ = asset_->FindActionMap("Move", true);
    Move.action_ = Move.map_->FindAction("Action", true);
}

Movement::~Movement() = default;

// The listener's address is the key for removal. Taking the old one off first keeps a single
// listener per view, and setting the same one twice doesn't double its calls; null just
// unregisters.
void Movement::MapView::SetCallbacks(IActions* instance) {
    if (callbacks_) {
        action_->started.Remove(callbacks_);
        action_->performed.Remove(callbacks_);
        action_->canceled.Remove(callbacks_);
    }
    callbacks_ = instance;
    if (!instance) return;
    // Holds a bare pointer: unregister the listener before it is destroyed.
    auto handler = [instance](const InputActionContext& c) { instance->OnAction(c); };
    action_->started.Add(instance, handler);
    action_->performed.Add(instance, handler);
    action_->canceled.Add(instance, handler);
}

const InputControlScheme& Movement::MobileScheme() {
    if (mobileSchemeIndex_ == -1) mobileSchemeIndex_ = asset_->FindControlSchemeIndex("Mobile");
    // An index still at -1 turns into a huge size_t here, and at() throws rather than reading out
    // of range.
    return asset_->controlSchemes().at(static_cast<size_t>(mobileSchemeIndex_));
}

}  // namespace fl
