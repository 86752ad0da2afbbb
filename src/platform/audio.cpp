/*
 * Makes clips, holds the process-wide backend, and carries a channel's commands to a voice in that
 * backend. A channel keeps its own clip, pitch, volume and flags and hands itself to the backend,
 * which reads from it what it needs. SilentAudio keeps one voice per channel id and works out its
 * place in the clip on demand from a stored position and the game time it was taken, so nothing is
 * stepped per frame. Whether a one-shot has run out is known to the backend alone, so a channel
 * asks it instead of trusting its own flags.
 */
#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/time.h"

namespace fl {

AudioClip::AudioClip(std::string name_, std::vector<float> samples, int frequency_)
    : name(std::move(name_)), frequency(frequency_ > 0 ? frequency_ : kAudioSampleRate), count_(samples.size()),
      samples_(std::move(samples)) {
    assert(frequency_ > 0 && "a clip needs a positive sample rate");
    // Spends the once flag with an empty call, so samples() returns the given samples and never
    // calls make_, which is empty here.
    std::call_once(once_, [] {});
    made_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string name_, size_t samplesCount, std::function<std::vector<float>()> make, int frequency_)
    : name(std::move(name_)), frequency(frequency_ > 0 ? frequency_ : kAudioSampleRate), count_(samplesCount),
      make_(std::move(make)) {
    assert(frequency_ > 0 && "a clip needs a positive sample rate");
    assert(make_ && "a lazy clip needs a way to make its samples");
}

const std::vector<float>& AudioClip::samples() const {
    // If make_ throws, the flag stays unspent and make_ is kept, so the next call tries again.
    std::call_once(once_, [this] {
        samples_ = make_();
        // Frees whatever the function captured; it is not needed again.
        make_ = nullptr;
        // The length was promised before the samples existed (the silent backend times voices
        // by it), so the two must agree.
        assert(samples_.size() == count_ && "a lazy clip made another number of samples than it declared");
        // Set last, with release order: a thread that sees made() return true also sees the filled
        // samples_.
        made_.store(true, std::memory_order_release);
    });
    return samples_;
}

ClipRef MakeClip(std::string name, std::vector<float> samples, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), frequency);
}

ClipRef MakeLazyClip(std::string name, size_t samplesCount, std::function<std::vector<float>()> make, int frequency) {
    return std::make_shared<const AudioClip>(std::move(name), samplesCount, std::move(make), frequency);
}

// ---------------------------------------------------------------------------------------------
// Current backend

namespace {
// Deliberately never freed: channels owned by statics may still call in during static
// destruction, long after a function-local unique_ptr would have died. The app installs nullptr
// at shutdown, which closes a real device properly.
std::unique_ptr<AudioBackend>& Slot() {
    static auto* slot = new std::unique_ptr<AudioBackend>();
    return *slot;
}
}  // namespace

AudioBackend& AudioBackend::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<SilentAudio>();
    return *slot;
}

void AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    auto& slot = Slot();
    slot.reset();  // close the old device before a new one may try to open it
    slot = backend ? std::move(backend) : std::make_unique<SilentAudio>();
}

SilentAudio& InstallSilentAudio() {
    auto silent = std::make_unique<SilentAudio>();
    // Taken before the move; the object stays at the same heap address when its owner changes.
    SilentAudio& ref = *silent;
    AudioBackend::Install(std::move(silent));
    return ref;
}

SilentAudio* CurrentSilentAudio() { return dynamic_cast<SilentAudio*>(&AudioBackend::Current()); }

// ---------------------------------------------------------------------------------------------
// SilentAudio

double SilentAudio::PositionNow(const Voice& v) {
    if (v.paused) return v.position;
    return v.position + (Time::timeAsDouble() - v.anchor) * v.pitch;
}

void SilentAudio::Record(const char* kind, const AudioChannel& channel, std::string_view clip) {
    events_.push_back({kind, std::string(clip), channel.name(), Time::timeAsDouble(), channel.pitch(),
                       channel.volume()});
    window_.Trim(events_);
}

void SilentAudio::StartVoice(const AudioChannel& channel) {
    const ClipRef& clip = channel.clip();
    assert(clip && "AudioChannel starts a voice only with a clip");
    Voice v;
    v.clip = clip->name;
    v.clipLength = clip->length();
    v.loop = channel.loop();
    v.anchor = Time::timeAsDouble();
    v.pitch = channel.pitch();
    voices_[channel.id()] = v;
    Record("start", channel, clip->name);
}

// A paused voice is tested for separately because IsVoicePlaying is false for it, yet stopping it
// still cuts a sound short.
void SilentAudio::StopVoice(const AudioChannel& channel) {
    auto it = voices_.find(channel.id());
    if (it == voices_.end()) return;
    // A one-shot that already ran out has nothing left to stop; recording it would read as a cut.
    if (it->second.paused || IsVoicePlaying(channel)) Record("stop", channel, it->second.clip);
    voices_.erase(it);
}

void SilentAudio::PauseVoice(const AudioChannel& channel) {
    auto it = voices_.find(channel.id());
    if (it == voices_.end() || it->second.paused || !IsVoicePlaying(channel)) return;
    // Must come before the paused flag is set: once paused, PositionNow returns the stored
    // position and the time since the anchor would be lost.
    it->second.position = PositionNow(it->second);
    it->second.paused = true;
    Record("pause", channel, it->second.clip);
}

void SilentAudio::ResumeVoice(const AudioChannel& channel) {
    auto it = voices_.find(channel.id());
    if (it == voices_.end() || !it->second.paused) return;
    // Moves the anchor past the pause. A voice started at 10 and paused at 13 holds position 3;
    // resumed at 20, it is at 4 when the time is 21, at pitch 1.
    it->second.anchor = Time::timeAsDouble();
    it->second.paused = false;
    Record("resume", channel, it->second.clip);
}

// Volume does not affect timing, and Record reads it from the channel.
void SilentAudio::SetVoiceVolume(const AudioChannel&, float) {}

void SilentAudio::SetVoicePitch(const AudioChannel& channel, float pitch) {
    auto it = voices_.find(channel.id());
    if (it == voices_.end()) return;
    // Re-anchor so the part already played keeps the old rate.
    it->second.position = PositionNow(it->second);
    // Follows PositionNow, which still needs the old anchor and pitch. Going from pitch 1 to 2 at
    // 3 seconds in gives position 5 one second later.
    it->second.anchor = Time::timeAsDouble();
    it->second.pitch = pitch;
}

bool SilentAudio::IsVoicePlaying(const AudioChannel& channel) const {
    auto it = voices_.find(channel.id());
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (v.paused || v.clipLength <= 0.0) return false;
    // A one-shot is over once its position reaches the length: 3 seconds of clip at pitch 1.5 last
    // 2 seconds of game time.
    return v.loop || PositionNow(v) < v.clipLength;
}

void SilentAudio::ReleaseChannel(const AudioChannel& channel) { voices_.erase(channel.id()); }

// ---------------------------------------------------------------------------------------------
// AudioChannel

namespace {
// Atomic, so channels built on different threads still get different ids.
std::atomic<uint32_t> g_nextChannelId{1};
}

AudioChannel::AudioChannel(std::string name) : name_(std::move(name)), id_(g_nextChannelId++) {}

AudioChannel::~AudioChannel() {
    // Goes first so that a voice still sounding is recorded as stopped; ReleaseChannel would drop
    // it silently.
    Stop();
    AudioBackend::Current().ReleaseChannel(*this);
}

void AudioChannel::SetClip(ClipRef clip) {
    // Compares the shared object, not the content: setting the same clip again leaves its voice
    // running.
    if (clip == clip_) return;
    // Runs while clip_ is still the old clip, so the backend sees the one it was playing.
    if (started_) Stop();
    clip_ = std::move(clip);
}

void AudioChannel::SetPitch(float pitch) {
    // Stored even when nothing plays, for StartVoice to read later. The lower bound keeps playback
    // moving forward.
    pitch_ = std::clamp(pitch, 0.1f, 3.0f);
    if (started_) AudioBackend::Current().SetVoicePitch(*this, pitch_);
}

void AudioChannel::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (started_) AudioBackend::Current().SetVoiceVolume(*this, volume_);
}

void AudioChannel::Play() {
    AudioBackend& backend = AudioBackend::Current();
    if (started_) backend.StopVoice(*this);
    // Cleared before the clip check, so Play without a clip leaves the channel stopped.
    started_ = false;
    paused_ = false;
    if (!clip_) return;
    backend.StartVoice(*this);
    started_ = true;
}

void AudioChannel::Stop() {
    // started_ stays true after a one-shot runs out, so the backend is still told and can drop its
    // voice.
    if (started_) AudioBackend::Current().StopVoice(*this);
    started_ = false;
    paused_ = false;
}

void AudioChannel::Pause() {
    // Keeps paused_ false for an idle channel or a finished one-shot, so UnPause has nothing to
    // resume there.
    if (!isPlaying()) return;
    AudioBackend::Current().PauseVoice(*this);
    paused_ = true;
}

void AudioChannel::UnPause() {
    if (!paused_) return;
    AudioBackend::Current().ResumeVoice(*this);
    paused_ = false;
}

bool AudioChannel::isPlaying() const {
    return started_ && !paused_ && AudioBackend::Current().IsVoicePlaying(*this);
}

}  // namespace fl
