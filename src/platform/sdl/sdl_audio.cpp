#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/log.h"

namespace fl {

namespace {

class SdlAudio final : public AudioBackend {
public:
    SdlAudio(int frequency, int channels) : frequency_(frequency), outChannels_(channels) {}

    ~SdlAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [key, entry] : chunks_) Mix_FreeChunk(entry.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    const char* Name() const override { return "sdl"; }

    void StartVoice(const AudioChannel& channel) override {
        const ClipRef& clip = channel.clip();
        if (!clip || clip->samplesCount() == 0) return;
        Mix_Chunk* chunk = ChunkFor(clip, channel.pitch());
        if (!chunk) return;
        const int mc = MixerChannel(channel);
        Mix_Volume(mc, ToMixVolume(channel.volume()));
        if (Mix_PlayChannel(mc, chunk, channel.loop() ? -1 : 0) < 0 && !warnedPlay_) {
            warnedPlay_ = true;  // once is enough: it will fail the same way every time
            Log::Infof("audio: cannot play '{}' on '{}': {}", clip->name, channel.name(), Mix_GetError());
        }
    }

    void StopVoice(const AudioChannel& channel) override {
        if (int mc = Find(channel); mc >= 0) Mix_HaltChannel(mc);
    }

    void PauseVoice(const AudioChannel& channel) override {
        if (int mc = Find(channel); mc >= 0) Mix_Pause(mc);
    }

    void ResumeVoice(const AudioChannel& channel) override {
        if (int mc = Find(channel); mc >= 0) Mix_Resume(mc);
    }

    void SetVoiceVolume(const AudioChannel& channel, float volume) override {
        if (int mc = Find(channel); mc >= 0) Mix_Volume(mc, ToMixVolume(volume));
    }

    // The mixer has no per-channel rate control, so pitch is baked in when a chunk is built; a
    // change reaches the next Play, not the voice already sounding.
    void SetVoicePitch(const AudioChannel&, float) override {}

    bool IsVoicePlaying(const AudioChannel& channel) const override {
        const int mc = Find(channel);
        return mc >= 0 && Mix_Playing(mc) && !Mix_Paused(mc);
    }

    void ReleaseChannel(const AudioChannel& channel) override {
        auto it = mixerChannels_.find(channel.id());
        if (it == mixerChannels_.end()) return;
        Mix_HaltChannel(it->second);
        freeMixerChannels_.push_back(it->second);
        mixerChannels_.erase(it);
    }

private:
    struct ChunkKey {
        const AudioClip* clip;
        int pitchCents;  // pitch in hundredths, so random pitches share a handful of chunks
        bool operator<(const ChunkKey& o) const {
            return clip != o.clip ? std::less<const AudioClip*>()(clip, o.clip) : pitchCents < o.pitchCents;
        }
    };
    struct ChunkEntry {
        ClipRef clip;  // keeps the clip (and so the key's address) alive as long as the chunk
        std::vector<Sint16> pcm;
        Mix_Chunk* chunk = nullptr;
    };

    static int ToMixVolume(float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    int Find(const AudioChannel& channel) const {
        auto it = mixerChannels_.find(channel.id());
        return it == mixerChannels_.end() ? -1 : it->second;
    }

    int MixerChannel(const AudioChannel& channel) {
        if (int mc = Find(channel); mc >= 0) return mc;
        int mc;
        if (!freeMixerChannels_.empty()) {
            mc = freeMixerChannels_.back();
            freeMixerChannels_.pop_back();
        } else {
            mc = nextMixerChannel_++;
            if (mc >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(mc + 1);
        }
        mixerChannels_[channel.id()] = mc;
        return mc;
    }

    // Converts the float clip to the device's 16-bit layout, resampling for the device rate and
    // the pitch at once (linear interpolation is plenty for these synthesized sounds).
    Mix_Chunk* ChunkFor(const ClipRef& clip, float pitch) {
        const int cents = std::max(1, static_cast<int>(std::lround(pitch * 100.0f)));
        const ChunkKey key{clip.get(), cents};
        if (auto it = chunks_.find(key); it != chunks_.end()) return it->second.chunk;

        const std::vector<float>& in = clip->samples();
        const double step = (static_cast<double>(clip->frequency) / frequency_) * (cents / 100.0);
        const size_t frames = static_cast<size_t>(std::floor((in.size() - 1) / step)) + 1;
        ChunkEntry entry;
        entry.clip = clip;
        entry.pcm.resize(frames * static_cast<size_t>(outChannels_));
        for (size_t f = 0; f < frames; ++f) {
            const double pos = f * step;
            const size_t i = static_cast<size_t>(pos);
            const double frac = pos - static_cast<double>(i);
            const float a = in[i];
            const float b = i + 1 < in.size() ? in[i + 1] : a;
            const double v = std::clamp(a + (b - a) * frac, -1.0, 1.0);
            const Sint16 s = static_cast<Sint16>(std::lround(v * 32767.0));
            for (int c = 0; c < outChannels_; ++c) entry.pcm[f * outChannels_ + c] = s;
        }
        entry.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(entry.pcm.data()),
                                        static_cast<Uint32>(entry.pcm.size() * sizeof(Sint16)));
        if (!entry.chunk) {
            Log::Infof("audio: cannot build a chunk for '{}': {}", clip->name, Mix_GetError());
            return nullptr;
        }
        // The vector's buffer does not move when the entry is moved into the map.
        Mix_Chunk* chunk = entry.chunk;
        chunks_.emplace(key, std::move(entry));
        return chunk;
    }

    int frequency_;
    int outChannels_;
    bool warnedPlay_ = false;
    std::map<ChunkKey, ChunkEntry> chunks_;
    std::unordered_map<uint32_t, int> mixerChannels_;
    std::vector<int> freeMixerChannels_;
    int nextMixerChannel_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Infof("audio: no audio device ({}); sound is silent", SDL_GetError());
        return std::make_unique<SilentAudio>();
    }
    // No format changes allowed: SDL converts for the hardware, and our chunks can assume
    // exactly this layout.
    // On a failed open the audio subsystem stays up for the rest of the process: quitting it joins
    // SDL's device-watch thread, which sleeps in 100 ms steps, and that wait came straight out of
    // the start-up before the loading bar (measured: 100 ms of 275 ms).
    if (Mix_OpenAudioDevice(kAudioSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        Log::Infof("audio: no audio device ({}); sound is silent", Mix_GetError());
        return std::make_unique<SilentAudio>();
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_S16SYS || frequency <= 0 ||
        channels <= 0) {
        Log::Infof("audio: the device opened in an unexpected format; sound is silent");
        Mix_CloseAudio();
        return std::make_unique<SilentAudio>();
    }
    Log::Infof("audio: {} Hz, {} channels, driver {}", frequency, channels, SDL_GetCurrentAudioDriver());
    return std::make_unique<SdlAudio>(frequency, channels);
}

}  // namespace fl
