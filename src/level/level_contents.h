#pragma once
// A level object whose contents are built the first time the game needs them. The gameplay
// scene keeps one child per level of the set under "Levels" and "BonusLevels", in level order
// and with the level's name, but fills only the one it shows: building all of them (25,000
// objects for 24 levels, of which a few hundred are ever shown) was most of a scene load, and
// the hidden trees still cost every frame. A level stays built once filled, as it was when
// every level was built up front, so a level played again in the same scene is the one left.
//
//   LevelContents::Ensure(level);   // before showing it
//   level->SetActive(true);
#include <functional>
#include <utility>

#include "platform/game_object.h"

namespace fl {

class LevelContents : public Component {
public:
    using Builder = std::function<void(GameObject& level)>;
    explicit LevelContents(Builder build) : build_(std::move(build)) {}

    bool built() const { return !build_; }

    // Fills `level` if its contents wait to be built; does nothing for a level built already or
    // an object that is no such level (a test's hand-made level). The level must be hidden: its
    // objects are built whole, overrides and all, before it is shown and their Awakes run.
    static void Ensure(GameObject* level);

private:
    Builder build_;
};

}  // namespace fl
