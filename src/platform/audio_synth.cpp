/*
 * Renders notes and noise into sample buffers, then layers, joins, filters or levels them. Tone
 * and Sweep only supply a frequency function to Oscillate, which multiplies waveform, envelope and
 * amplitude sample by sample; Noise runs its own loop with the same envelope. Chord is built from
 * Tone and MixInto. Durations and offsets go through SampleCount, so lengths agree between
 * builders. No state outlives a call, so equal arguments give equal buffers.
 */
#include "platform/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fl::synth {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Smooths a hard edge of a square or saw over one sample either side (polyBLEP), so high notes
// do not fold back into harsh, out-of-tune whistles.
double Blep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    // Just after the wrap the correction climbs from -1 to 0; just before it, from 0 to 1. At
    // phase 0 a saw is then -1 - (-1) = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// phase in [0, 1); dt is the phase advance per sample (frequency / rate).
float WaveAt(Wave wave, double phase, double dt) {
    switch (wave) {
    case Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case Wave::Square: {
        double v = phase < 0.5 ? 1.0 : -1.0;
        // The falling edge sits at phase 0.5, so shifting by half a cycle puts it at 0, where Blep
        // expects an edge. It is subtracted because this edge goes down.
        double half = phase + 0.5;
        half -= std::floor(half);
        v += Blep(phase, dt) - Blep(half, dt);
        return static_cast<float>(v);
    }
    case Wave::Triangle: return static_cast<float>(1.0 - 4.0 * std::abs(phase - 0.5));
    case Wave::Saw: return static_cast<float>(2.0 * phase - 1.0 - Blep(phase, dt));
    }
    return 0.0f;
}

// Frequency as a function of progress through the note, integrated into the phase sample by
// sample so glides stay continuous.
template <class HzAt>
Samples Oscillate(Wave wave, double seconds, float amp, const Envelope& env, HzAt hzAt) {
    const size_t n = SampleCount(seconds);
    // Taken from the rounded sample count, so the release fade lines up with the real end of the
    // buffer.
    const double duration = static_cast<double>(n) / kAudioSampleRate;
    Samples out(n);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kAudioSampleRate;
        // Dividing by n - 1 lets the last sample reach progress 1 exactly; a one-sample note would
        // divide by zero.
        const double dt = hzAt(n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0) / kAudioSampleRate;
        out[i] = amp * env.At(t, duration) * WaveAt(wave, phase, dt);
        phase += dt;
        phase -= std::floor(phase);
    }
    return out;
}

// xorshift32: tiny, fixed, and independent of the game's random stream.
struct NoiseSource {
    uint32_t state;
    // Xorshift can never leave state zero, so a zero seed is replaced.
    explicit NoiseSource(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};
}  // namespace

float Envelope::At(double t, double duration) const {
    double g = attack > 0.0f ? std::min(1.0, t / attack) : 1.0;
    if (t > attack) {
        // With sustain 0.5 and decay 0.2, a point 0.1 s past the attack gets 1 - 0.5 * 0.5 = 0.75.
        if (decay > 0.0f) g *= 1.0 + (sustain - 1.0) * std::min(1.0, (t - attack) / decay);
        else g *= sustain;
    }
    if (release > 0.0f) g *= std::clamp((duration - t) / release, 0.0, 1.0);
    if (expDecay > 0.0f) g *= std::exp(-expDecay * t);
    return static_cast<float>(g);
}

float Note(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

size_t SampleCount(double seconds) {
    // Negative lengths become zero before the cast to an unsigned type could wrap them.
    return seconds <= 0.0 ? 0 : static_cast<size_t>(std::llround(seconds * kAudioSampleRate));
}

Samples Silence(double seconds) { return Samples(SampleCount(seconds), 0.0f); }

Samples Tone(Wave wave, float hz, double seconds, float amp, Envelope env) {
    return Oscillate(wave, seconds, amp, env, [hz](double) { return hz; });
}

Samples Sweep(Wave wave, float fromHz, float toHz, double seconds, float amp, Envelope env) {
    // Equal steps of progress multiply the pitch equally: 200 to 800 Hz passes 400 halfway. fromHz
    // must not be zero.
    const double ratio = static_cast<double>(toHz) / fromHz;
    return Oscillate(wave, seconds, amp, env, [=](double u) { return fromHz * std::pow(ratio, u); });
}

Samples Chord(Wave wave, std::initializer_list<float> hz, double seconds, float amp, Envelope env) {
    Samples out = Silence(seconds);
    if (hz.size() == 0) return out;
    // Four notes at amp 0.8 get 0.2 each, so peaks that line up add to 0.8, not 3.2.
    const float each = amp / static_cast<float>(hz.size());
    for (float f : hz) MixInto(out, Tone(wave, f, seconds, each, env), 0.0);
    return out;
}

Samples Noise(double seconds, float amp, Envelope env, float smoothing, uint32_t seed) {
    const size_t n = SampleCount(seconds);
    const double duration = static_cast<double>(n) / kAudioSampleRate;
    // The lower bound keeps the division in makeUp away from zero.
    smoothing = std::clamp(smoothing, 0.001f, 1.0f);
    // A one-pole filter takes the power down to a/(2-a) of white; give it back so `amp` means
    // the same loudness at every smoothing.
    const float makeUp = std::sqrt((2.0f - smoothing) / smoothing);
    NoiseSource rng(seed);
    Samples out(n);
    float y = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        y += smoothing * (rng.Next() - y);
        const double t = static_cast<double>(i) / kAudioSampleRate;
        out[i] = amp * env.At(t, duration) * y * makeUp;
    }
    return out;
}

Samples Concat(std::initializer_list<Samples> parts) {
    size_t total = 0;
    for (const auto& p : parts) total += p.size();
    Samples out;
    out.reserve(total);
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

void MixInto(Samples& dst, const Samples& src, double atSeconds, float gain) {
    const size_t offset = SampleCount(atSeconds);
    // An offset beyond the end leaves a gap of silence before the mixed part.
    if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

void LowPass(Samples& s, float smoothing) {
    float y = 0.0f;
    for (float& x : s) {
        y += smoothing * (x - y);
        x = y;
    }
}

void HighPass(Samples& s, float smoothing) {
    float y = 0.0f;
    for (float& x : s) {
        y += smoothing * (x - y);
        // Removes the running low-pass, so a constant 1 at smoothing 0.25 fades as 0.75, 0.5625
        // and onward.
        x -= y;
    }
}

void Normalize(Samples& s, float peak) {
    const float p = Peak(s);
    // Silence has no peak to divide by.
    if (p <= 0.0f) return;
    const float k = peak / p;
    for (float& x : s) x *= k;
}

float Peak(const Samples& s) {
    float p = 0.0f;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

float Rms(const Samples& s) {
    if (s.empty()) return 0.0f;
    double sum = 0.0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

}  // namespace fl::synth
