/*
 * Builds a fresh channel from the name alone, then carries settings over through setters, never
 * playback.
 */
#include "platform/audio_source.h"

namespace fl {

AudioSource::AudioSource(const AudioSource& other) : Component(other), channel_(other.channel_.name()) {
    channel_.SetClip(other.clip());
    channel_.SetPitch(other.pitch());
    channel_.SetVolume(other.volume());
    channel_.SetLoop(other.loop());
}

}  // namespace fl
