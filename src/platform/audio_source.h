#pragma once
// The sound channel as a component of a scene object. Apart from the channels and clips in
// platform/audio.h so that the audio backends and the synthesizer, which know nothing of scene
// objects, do not rebuild with the core object header.
#include <string>
#include <utility>

#include "platform/audio.h"
#include "platform/game_object.h"

namespace fl {

// A channel that sits on a scene object, as the sound manager's two speakers do. Its channel
// carries the name given here ("effects", "music"), which is what the silent backend records.
// A copy of the object gets a channel of its own with the same clip and settings, silent until
// played. Hiding or destroying the object stops its sound.
class AudioSource : public Component {
public:
    explicit AudioSource(std::string channelName = "audio") : channel_(std::move(channelName)) {}
    AudioSource(const AudioSource& other);
    AudioSource& operator=(const AudioSource&) = delete;

    AudioChannel& channel() { return channel_; }
    const AudioChannel& channel() const { return channel_; }

    const ClipRef& clip() const { return channel_.clip(); }
    void SetClip(ClipRef clip) { channel_.SetClip(std::move(clip)); }
    float pitch() const { return channel_.pitch(); }
    void SetPitch(float pitch) { channel_.SetPitch(pitch); }
    float volume() const { return channel_.volume(); }
    void SetVolume(float volume) { channel_.SetVolume(volume); }
    bool loop() const { return channel_.loop(); }
    void SetLoop(bool loop) { channel_.SetLoop(loop); }

    void Play() { channel_.Play(); }
    void Stop() { channel_.Stop(); }
    void Pause() { channel_.Pause(); }
    void UnPause() { channel_.UnPause(); }
    bool isPlaying() const { return channel_.isPlaying(); }

protected:
    void EngineDisable() override { channel_.Stop(); }
    void EngineDestroy() override { channel_.Stop(); }

private:
    AudioChannel channel_;
};

}  // namespace fl
