#pragma once
// Sound: clips of mono PCM, named channels that play one clip at a time, and the backend that
// turns them into noise (SDL_mixer in play, a silent recorder in sim and tests).
//
//   auto clip = MakeClip("s_pass", samples);
//   AudioChannel effects("effects");
//   effects.SetClip(clip);
//   effects.Play();          // a second Play cuts the first
//
// Channels talk to whichever backend is current at the time of the call; the current backend is
// process-wide and starts out as a SilentAudio, so code that never opens a device still works.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/record_window.h"

namespace fl {

// The rate the synthesizer builds clips at; backends resample any clip to the device.
inline constexpr int kAudioSampleRate = 44100;

// A clip's samples may be made on first need: a synthesized clip is declared with its length and
// the function that makes it, so a run that never sounds it (the sim, the tests) never pays for
// it, and play can make them all on a worker while the loading bar runs.
class AudioClip {
public:
    // Samples in hand.
    AudioClip(std::string name, std::vector<float> samples, int frequency);
    // Samples made by `make` the first time they are needed; it must give exactly
    // `samplesCount` of them (asserted).
    AudioClip(std::string name, size_t samplesCount, std::function<std::vector<float>()> make, int frequency);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    std::string name;
    int frequency = kAudioSampleRate;  // samples per second

    // Length in seconds at pitch 1, known without the samples.
    double length() const {
        return frequency > 0 ? static_cast<double>(count_) / frequency : 0.0;
    }
    size_t samplesCount() const { return count_; }
    // Mono, nominally within [-1, 1]. Made on the first call, on whichever thread asks first;
    // a caller on another thread meanwhile waits for them.
    const std::vector<float>& samples() const;
    // Whether the samples exist yet.
    bool made() const { return made_.load(std::memory_order_acquire); }

private:
    size_t count_ = 0;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{false};
    mutable std::function<std::vector<float>()> make_;
    mutable std::vector<float> samples_;
};

// Clips are immutable once built and shared by every channel (and backend cache) that uses them.
using ClipRef = std::shared_ptr<const AudioClip>;

// A rate of 0 or less is a programming error (asserted); it is stored as kAudioSampleRate.
ClipRef MakeClip(std::string name, std::vector<float> samples, int frequency = kAudioSampleRate);
ClipRef MakeLazyClip(std::string name, size_t samplesCount, std::function<std::vector<float>()> make,
                     int frequency = kAudioSampleRate);

class AudioChannel;

// What a backend must do for a channel. Every call names the channel; the channel's clip, pitch,
// volume and loop flag are read from it at StartVoice.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* Name() const = 0;
    // Whether it sounds clips (and so needs their samples); the silent recorder only needs their
    // names and lengths.
    virtual bool NeedsSamples() const { return true; }

    virtual void StartVoice(const AudioChannel& channel) = 0;
    virtual void StopVoice(const AudioChannel& channel) = 0;
    virtual void PauseVoice(const AudioChannel& channel) = 0;
    virtual void ResumeVoice(const AudioChannel& channel) = 0;
    virtual void SetVoiceVolume(const AudioChannel& channel, float volume) = 0;
    virtual void SetVoicePitch(const AudioChannel& channel, float pitch) = 0;
    // True while the channel's voice is audible: started, not paused, not stopped, and (for a
    // one-shot) not yet run out.
    virtual bool IsVoicePlaying(const AudioChannel& channel) const = 0;
    // The channel is going away; drop whatever the backend keeps for it, without recording.
    virtual void ReleaseChannel(const AudioChannel& channel) = 0;

    // The process-wide backend. Installing replaces (and destroys) the previous one; voices it
    // was playing end with it. Installing nullptr puts a fresh SilentAudio back.
    static AudioBackend& Current();
    static void Install(std::unique_ptr<AudioBackend> backend);
};

struct AudioEvent {
    std::string kind;     // "start", "stop", "pause", "resume"
    std::string clip;     // clip name ("" when the channel had none)
    std::string channel;  // channel name ("effects", "music")
    double time;          // game time of the call
    float pitch = 1.0f;
    float volume = 1.0f;
};

// The backend of sim and tests, and the fallback when no audio device opens: it plays nothing,
// writes down every command with the game time, and knows from the clip length (and pitch) when
// a one-shot would have finished.
class SilentAudio final : public AudioBackend {
public:
    const char* Name() const override { return "silent"; }
    bool NeedsSamples() const override { return false; }

    void StartVoice(const AudioChannel& channel) override;
    void StopVoice(const AudioChannel& channel) override;
    void PauseVoice(const AudioChannel& channel) override;
    void ResumeVoice(const AudioChannel& channel) override;
    void SetVoiceVolume(const AudioChannel& channel, float volume) override;
    void SetVoicePitch(const AudioChannel& channel, float pitch) override;
    bool IsVoicePlaying(const AudioChannel& channel) const override;
    void ReleaseChannel(const AudioChannel& channel) override;

    // A rolling window of the last commands (record_window.h), as the log keeps its lines.
    static constexpr size_t kEventWindow = 20000;
    const std::vector<AudioEvent>& Events() const { return events_; }
    uint64_t EventsDropped() const { return window_.dropped; }
    void SetEventWindow(size_t events) { window_.limit = events; }
    void ClearEvents() {
        events_.clear();
        window_.dropped = 0;
    }

private:
    struct Voice {
        std::string clip;
        double clipLength = 0.0;  // seconds at pitch 1
        bool loop = false;
        bool paused = false;
        double position = 0.0;    // seconds into the clip at `anchor`
        double anchor = 0.0;      // game time `position` was taken
        float pitch = 1.0f;
    };
    // Playback position now (not wrapped for loops).
    static double PositionNow(const Voice& v);
    void Record(const char* kind, const AudioChannel& channel, std::string_view clip);

    std::unordered_map<uint32_t, Voice> voices_;
    std::vector<AudioEvent> events_;
    RecordWindow window_{kEventWindow};
};

// Installs a fresh SilentAudio as the current backend and returns it (tests and sim read its
// events through the reference; it stays valid until the next Install).
SilentAudio& InstallSilentAudio();

// The current backend if it is the silent one, else nullptr (the sim dump asks).
SilentAudio* CurrentSilentAudio();

// One clip at a time, like a speaker on a scene object. Play restarts from the beginning and
// cuts whatever the channel was playing; Pause keeps the position for UnPause.
class AudioChannel {
public:
    explicit AudioChannel(std::string name);
    ~AudioChannel();
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    const std::string& name() const { return name_; }
    // Unique for the life of the process; backends key their state on it.
    uint32_t id() const { return id_; }

    const ClipRef& clip() const { return clip_; }
    // Changing the clip stops the current voice (the old sound cannot continue as the new one).
    void SetClip(ClipRef clip);

    float pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to [0.1, 3]
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }  // takes effect at the next Play

    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // Audible right now; false while paused and after a one-shot has run out.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

private:
    std::string name_;
    uint32_t id_;
    ClipRef clip_;
    float pitch_ = 1.0f;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool started_ = false;  // a voice was started and not stopped since
    bool paused_ = false;
};

}  // namespace fl
