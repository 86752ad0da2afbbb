/*
 * Plays clips through two audio sources held by one shared instance. Awake claims Instance or
 * destroys the newcomer; after that, Play and PlayMusic test their GameConstants switch before
 * touching a source, while the other calls go straight to it. A source that is not set makes the
 * call do nothing.
 */
#include "game_flow/sound_manager.h"

#include "platform/random.h"
#include "platform/world.h"
#include "startup/game_constants.h"

namespace fl {

void SoundManager::Awake() {
    if (!Instance) {
        Instance = this;
    } else if (Instance.get() != this) {
        // The scene that made us was loaded again; the first sound manager keeps playing.
        gameObject().world().Destroy(&gameObject());
        return;
    }
    // Music carries on across level reloads instead of restarting with every scene.
    gameObject().world().DontDestroyOnLoad(&gameObject());
}

void SoundManager::Play(const ClipRef& clip) {
    if (!GameConstants::Sound) return;
    AudioSource* effects = EffectsSource.get();
    if (!effects) return;
    effects->SetClip(clip);
    effects->Play();
}

void SoundManager::PlayMusic(const ClipRef& clip) {
    if (!GameConstants::Music) return;
    AudioSource* music = MusicSource.get();
    if (!music) return;
    music->SetClip(clip);
    music->Play();
}

void SoundManager::StopMusic() {
    if (AudioSource* music = MusicSource.get()) music->Stop();
}

void SoundManager::PauseMusic() {
    if (AudioSource* music = MusicSource.get()) music->Pause();
}

// Goes on from where PauseMusic stopped; PlayMusic would set the clip and start it over.
void SoundManager::ResumeMusic() {
    if (AudioSource* music = MusicSource.get()) music->UnPause();
}

void SoundManager::RandomSoundEffect(const std::vector<ClipRef>& clips) {
    AudioSource* effects = EffectsSource.get();
    if (!effects || clips.empty()) return;
    // The integer Range excludes its upper bound: with 3 clips it gives 0, 1 or 2.
    const int index = Random::Range(0, static_cast<int>(clips.size()));
    const float pitch = Random::Range(LowPitchRange, HighPitchRange);
    effects->SetPitch(pitch);
    effects->SetClip(clips[static_cast<size_t>(index)]);
    effects->Play();
}

}  // namespace fl
