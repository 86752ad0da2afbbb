#pragma once
// Small synthesizer for building clips in code, so the game ships no sound files.
// Everything works on mono float buffers at kAudioSampleRate; the building blocks compose:
//
//   using namespace fl::synth;
//   Samples ding = Tone(Wave::Sine, Note(83), 0.3, 0.6, Envelope::Pluck(12));
//   MixInto(ding, Tone(Wave::Sine, Note(88), 0.4, 0.5, Envelope::Pluck(9)), 0.07);
//   ClipRef clip = MakeClip("ding", std::move(ding));
//
// Noise comes from a fixed-seed generator of its own: clips are assets, identical on every run,
// and building them must not disturb the game's seeded random stream.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace fl::synth {

using Samples = std::vector<float>;

enum class Wave { Sine, Square, Triangle, Saw };

// Amplitude over a note's life: ramp up over `attack`, fall to `sustain` over `decay`, hold,
// fade to zero over the last `release` seconds. `expDecay` (per second) multiplies in
// exp(-expDecay * t) for plucked and struck sounds. Every envelope ends at zero, so clips and
// loop seams do not click.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.02f;
    float expDecay = 0.0f;

    static Envelope Flat() { return {}; }
    static Envelope Pluck(float rate) { return {0.002f, 0.0f, 1.0f, 0.01f, rate}; }
    static Envelope Pad(float attack, float release) { return {attack, 0.0f, 1.0f, release, 0.0f}; }

    // Gain at time t of a note lasting `duration` seconds.
    float At(double t, double duration) const;
};

// Frequency of a MIDI note (69 = A4 = 440 Hz, 60 = middle C).
float Note(int midi);

size_t SampleCount(double seconds);

Samples Silence(double seconds);
Samples Tone(Wave wave, float hz, double seconds, float amp, Envelope env = {});
// Glides from `fromHz` to `toHz` (exponentially, so it sounds even) over the note.
Samples Sweep(Wave wave, float fromHz, float toHz, double seconds, float amp, Envelope env = {});
// Several tones at once; `amp` is the loudness of the whole chord, not of each note.
Samples Chord(Wave wave, std::initializer_list<float> hz, double seconds, float amp, Envelope env = {});
// White noise through a one-pole low-pass: `smoothing` 1 keeps it white, smaller is duller
// (0.05 is a thud, 0.3 a hiss).
Samples Noise(double seconds, float amp, Envelope env = {}, float smoothing = 1.0f, uint32_t seed = 1);

Samples Concat(std::initializer_list<Samples> parts);
// Adds `src` into `dst` starting `atSeconds` in, growing `dst` if `src` runs past its end.
void MixInto(Samples& dst, const Samples& src, double atSeconds, float gain = 1.0f);
void LowPass(Samples& s, float smoothing);
void HighPass(Samples& s, float smoothing);
// Scales so the loudest sample is `peak` (a silent buffer stays silent).
void Normalize(Samples& s, float peak);

float Peak(const Samples& s);
float Rms(const Samples& s);

}  // namespace fl::synth
