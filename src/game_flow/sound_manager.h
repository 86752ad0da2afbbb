#pragma once
// The game's two speakers: one for effects, one for music, obeying the player's Sound and Music
// switches. Every place that makes a noise passes one of the game manager's clips:
//
//   SoundManager::Instance->Play(GameManager::inst->s_stackAdd);
//
// There is one effects channel, so a new effect cuts off the one still sounding (two effects in
// one frame: only the second is heard). Muting sound does not stop an effect already playing;
// the music switch is enforced by its callers (PlayMusic on, StopMusic off).
#include <vector>

#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace fl {

class SoundManager : public Behaviour {
public:
    // The one sound manager of the process. Empty until one is created (and again after it is
    // destroyed); a second one removes its object at the end of the frame it was made in.
    static inline Ref<SoundManager> Instance;

    // Set on the scene object.
    Ref<AudioSource> EffectsSource;
    Ref<AudioSource> MusicSource;
    float LowPitchRange = 0.95f;
    float HighPitchRange = 1.05f;

    void Awake() override;

    // An effect, only while GameConstants::Sound is on.
    void Play(const ClipRef& clip);
    // The music from its beginning, only while GameConstants::Music is on.
    void PlayMusic(const ClipRef& clip);
    // These three work whatever the switches say.
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    // One of `clips` at a random pitch in [LowPitchRange, HighPitchRange], whatever the switches
    // say. The pitch stays on the effects channel for the effects after it. An empty list plays
    // nothing.
    void RandomSoundEffect(const std::vector<ClipRef>& clips);
};

}  // namespace fl
