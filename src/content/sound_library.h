#pragma once
// The game's sounds, synthesized in code so the game ships no audio files. One clip per sound
// field of the game manager, under the field's own name:
//
//   gm->s_stackAdd = SoundLibrary::Get("s_stackAdd");
//   SoundManager::Instance->Play(gm->s_stackAdd);
//
// The library is a list of names and lengths: a clip is synthesized the first time its samples
// are needed (a backend that sounds it), or ahead of that on a worker (PrepareInBackground, which
// the boot scene asks for when the backend sounds clips). The silent backend of sim and tests
// needs only names and lengths, so there nothing is synthesized. Every clip is the same on every
// run: noise uses fixed seeds of its own, never the game's random stream.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/world.h"

namespace fl {

class GameManager;
class SoundManager;

class SoundLibrary {
public:
    // Every clip name, in the order the game manager lists its fields.
    static const std::vector<std::string>& Names();
    static bool Has(std::string_view name);
    // Throws std::out_of_range naming the clip when there is no clip of that name.
    static const ClipRef& Get(std::string_view name);
    // Starts one worker that synthesizes every clip not made yet (once per process); a play that
    // comes first makes its own clip, or waits for the worker if it is on that one.
    static void PrepareInBackground();
};

// Puts every library clip into the game manager field of the same name (the scene set-up).
void SetGameManagerClips(GameManager& gm);

// The sound manager's scene object: "SoundManager" with an effects speaker and a looping music
// speaker a little quieter than the effects. Returns its SoundManager, which is the process's
// Instance unless one existed before (then this object goes away at the end of the frame).
SoundManager* BuildSoundManager(World& world);

}  // namespace fl
