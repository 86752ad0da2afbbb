#pragma once
// Counts how often the head or a chain donut touched a hazard or pick-up, for the sim dump's
// track section. Sits on the object whose collider carries the hazard's tag. Pick-ups are
// destroyed when taken, so each counter keeps a record that outlives its object.
#include <memory>
#include <string>
#include <vector>

#include "platform/game_object.h"

namespace fl {

class HazardContact : public Behaviour {
public:
    struct Record {
        std::string name;
        std::string tag;    // the tag it was made with
        std::string level;  // the level object it stands in
        int touches = 0;
        Ref<GameObject> object;
    };

    void Awake() override;
    // Called by the head's and the chain donuts' own contacts.
    void Touched() { ++record_->touches; }
    int touches() const { return record_ ? record_->touches : 0; }

    // Every counter made in this process, in creation order (the dump filters by level).
    static std::vector<std::shared_ptr<Record>>& Records();

private:
    std::shared_ptr<Record> record_;
};

}  // namespace fl
