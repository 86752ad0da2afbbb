#include "level/level_contents.h"

#include <cassert>

#include "platform/log.h"

namespace fl {

void LevelContents::Ensure(GameObject* level) {
    if (!level) return;
    LevelContents* contents = level->GetComponent<LevelContents>();
    if (!contents || contents->built()) return;
    if (level->activeInHierarchy()) {
        // Built under a shown root, every object's Awake would run before its level-file fields
        // are in. Misuse: the game fills a level before it shows it.
        assert(!"LevelContents::Ensure on a shown level");
        Log::Errorf("LevelContents: \"{}\" was shown before its contents were built", level->name);
    }
    // Moved out first: the build may add components to the level object.
    Builder build = std::move(contents->build_);
    contents->build_ = nullptr;
    build(*level);
}

}  // namespace fl
