#include "content/sound_library.h"

#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"
#include "platform/audio_source.h"
#include "platform/audio_synth.h"

namespace fl {

namespace {
using namespace synth;

// A struck metal sound: the fundamental plus a quieter inharmonic partial that dies faster.
Samples Bell(float hz, double seconds, float amp, float rate) {
    Samples s = Tone(Wave::Sine, hz, seconds, amp, Envelope::Pluck(rate));
    MixInto(s, Tone(Wave::Sine, hz * 2.76f, seconds, amp * 0.35f, Envelope::Pluck(rate * 2.0f)), 0.0);
    MixInto(s, Tone(Wave::Triangle, hz * 2.0f, seconds, amp * 0.15f, Envelope::Pluck(rate * 1.5f)), 0.0);
    return s;
}

// A donut joining the stack: a quick upward bloop.
Samples StackAdd() {
    Samples s = Sweep(Wave::Sine, 520.0f, 1100.0f, 0.09, 0.8f, {0.002f, 0.0f, 1.0f, 0.04f, 0.0f});
    MixInto(s, Sweep(Wave::Triangle, 1040.0f, 2200.0f, 0.06, 0.15f, Envelope::Pluck(30)), 0.01);
    // A short sparkle on top, an octave up, so a run of pickups reads as a happy patter.
    MixInto(s, Tone(Wave::Sine, Note(96), 0.06, 0.12f, Envelope::Pluck(45)), 0.06);
    return s;
}

// The sad trombone: three falling notes and a long sagging one.
Samples LevelFail() {
    const Envelope note{0.02f, 0.1f, 0.8f, 0.06f, 0.0f};
    Samples s;
    const int notes[] = {67, 66, 65};
    double at = 0.0;
    for (int m : notes) {
        Samples n = Tone(Wave::Triangle, Note(m), 0.34, 0.6f, note);
        MixInto(n, Tone(Wave::Square, Note(m), 0.34, 0.12f, note), 0.0);
        MixInto(s, n, at);
        at += 0.38;
    }
    Samples last = Sweep(Wave::Triangle, Note(64), Note(62), 1.0, 0.6f, {0.02f, 0.2f, 0.7f, 0.4f, 0.0f});
    MixInto(last, Sweep(Wave::Square, Note(64), Note(62), 1.0, 0.12f, {0.02f, 0.2f, 0.7f, 0.4f, 0.0f}), 0.0);
    MixInto(s, last, at);
    return s;
}

// A thief snatching a donut: a whoosh over a falling sneer.
Samples Thief() {
    Samples s = Noise(0.3, 0.35f, {0.12f, 0.0f, 1.0f, 0.16f, 0.0f}, 0.25f, 7);
    MixInto(s, Sweep(Wave::Square, 880.0f, 260.0f, 0.28, 0.18f, {0.01f, 0.0f, 1.0f, 0.08f, 0.0f}), 0.02);
    MixInto(s, Tone(Wave::Triangle, Note(58), 0.12, 0.3f, Envelope::Pluck(10)), 0.3);
    MixInto(s, Tone(Wave::Triangle, Note(55), 0.16, 0.3f, Envelope::Pluck(8)), 0.44);
    return s;
}

// A donut handed over at the finish: a soft pop with a little air.
Samples Pass() {
    Samples s = Sweep(Wave::Sine, 300.0f, 880.0f, 0.11, 0.7f, {0.002f, 0.0f, 1.0f, 0.05f, 0.0f});
    MixInto(s, Noise(0.12, 0.15f, Envelope::Pluck(25), 0.35f, 11), 0.0);
    return s;
}

// Frying: bright sizzle with crackles popping out of it.
Samples Fry() {
    Samples s = Noise(0.8, 0.3f, {0.02f, 0.0f, 1.0f, 0.3f, 0.0f}, 1.0f, 23);
    HighPass(s, 0.2f);
    uint32_t state = 99;
    for (int i = 0; i < 14; ++i) {
        state = state * 1664525u + 1013904223u;
        const double at = 0.7 * static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        MixInto(s, Noise(0.012, 0.7f, Envelope::Pluck(200), 1.0f, state | 1u), at);
    }
    return s;
}

// The win fanfare: a bright C major run up to a held chord.
Samples LevelComplete() {
    const Envelope stab{0.005f, 0.05f, 0.8f, 0.03f, 0.0f};
    Samples s;
    const int run[] = {72, 76, 79};
    double at = 0.0;
    for (int m : run) {
        MixInto(s, Tone(Wave::Square, Note(m), 0.11, 0.22f, stab), at);
        MixInto(s, Tone(Wave::Triangle, Note(m), 0.11, 0.3f, stab), at);
        at += 0.12;
    }
    MixInto(s, Tone(Wave::Square, Note(84), 0.3, 0.22f, stab), at);
    MixInto(s, Tone(Wave::Triangle, Note(84), 0.3, 0.3f, stab), at);
    at += 0.34;
    const Envelope hold{0.01f, 0.2f, 0.7f, 0.35f, 0.0f};
    MixInto(s, Chord(Wave::Square, {Note(72), Note(76), Note(79), Note(84)}, 0.85, 0.35f, hold), at);
    MixInto(s, Chord(Wave::Triangle, {Note(48), Note(60)}, 0.85, 0.5f, hold), at);
    return s;
}

// A power-up kicking in: a fast sparkling arpeggio over a rising glide.
Samples Special() {
    Samples s = Sweep(Wave::Sine, 400.0f, 1600.0f, 0.45, 0.35f, {0.02f, 0.0f, 1.0f, 0.1f, 0.0f});
    const int notes[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i)
        MixInto(s, Tone(Wave::Square, Note(notes[i]), 0.09, 0.16f, Envelope::Pluck(18)), 0.06 * i);
    return s;
}

// Munching: dull crunchy bites with a thump under each.
Samples Chewing() {
    Samples s;
    for (int i = 0; i < 4; ++i) {
        const double at = 0.27 * i;
        MixInto(s, Noise(0.14, 0.5f, {0.01f, 0.0f, 1.0f, 0.06f, 8.0f}, 0.08f, 31u + i), at);
        MixInto(s, Sweep(Wave::Sine, 140.0f, 70.0f, 0.1, 0.35f, Envelope::Pluck(20)), at);
        MixInto(s, Noise(0.05, 0.12f, Envelope::Pluck(60), 0.6f, 57u + i), at + 0.02);
    }
    return s;
}

// A cheering crowd: a swelling band of noise with voices whooping inside it.
Samples Crowd() {
    Samples s = Noise(2.2, 0.35f, {0.5f, 0.0f, 1.0f, 0.9f, 0.0f}, 0.18f, 41);
    HighPass(s, 0.02f);
    uint32_t state = 5;
    for (int i = 0; i < 18; ++i) {
        state = state * 1664525u + 1013904223u;
        const double at = 0.2 + 1.5 * static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
        const float base = 420.0f + static_cast<float>(state % 400u);
        MixInto(s, Sweep(Wave::Triangle, base, base * 1.5f, 0.3, 0.05f, {0.06f, 0.0f, 1.0f, 0.15f, 0.0f}), at);
    }
    return s;
}

// Coins landing in the balance: a click and a two-note ding.
Samples AddCash() {
    Samples s = Noise(0.02, 0.3f, Envelope::Pluck(150), 0.9f, 3);
    MixInto(s, Bell(Note(83), 0.12, 0.45f, 20.0f), 0.005);
    MixInto(s, Bell(Note(88), 0.45, 0.5f, 8.0f), 0.075);
    return s;
}

// A single coin.
Samples CoinAdd() { return Bell(Note(88), 0.35, 0.55f, 10.0f); }

// A prize unlocked: bells climbing a G major chord, then the chord rings.
Samples Reward() {
    Samples s;
    const int notes[] = {79, 83, 86, 91};
    for (int i = 0; i < 4; ++i) MixInto(s, Bell(Note(notes[i]), 0.3, 0.35f, 9.0f), 0.08 * i);
    MixInto(s, Chord(Wave::Triangle, {Note(67), Note(71), Note(74), Note(79)}, 0.7, 0.4f,
                     {0.01f, 0.1f, 0.7f, 0.35f, 0.0f}),
            0.34);
    MixInto(s, Noise(0.6, 0.05f, {0.05f, 0.0f, 1.0f, 0.4f, 0.0f}, 1.0f, 77), 0.34);
    return s;
}

// Hitting a blade: a metallic slash on top of a low thud.
Samples KnifeCut() {
    Samples s = Sweep(Wave::Sine, 170.0f, 45.0f, 0.2, 0.9f, Envelope::Pluck(14));
    MixInto(s, Noise(0.07, 0.5f, Envelope::Pluck(40), 0.25f, 13), 0.0);
    Samples slash = Noise(0.09, 0.35f, Envelope::Pluck(35), 1.0f, 17);
    HighPass(slash, 0.3f);
    MixInto(s, slash, 0.0);
    MixInto(s, Sweep(Wave::Triangle, 2400.0f, 1700.0f, 0.08, 0.08f, Envelope::Pluck(30)), 0.0);
    return s;
}

// Background music: four bars of C - G - Am - F at 120 bpm, exactly 8 s, so it loops on the
// beat. Every note ends inside the loop; nothing rings across the seam.
Samples Music() {
    constexpr double kBeat = 0.5;
    constexpr double kLength = 16 * kBeat;
    Samples s = Silence(kLength);

    // Chord roots (MIDI, octave 3) and triads (octave 4), one per bar.
    const int roots[4] = {48, 43, 45, 41};
    const int triads[4][3] = {{60, 64, 67}, {59, 62, 67}, {60, 64, 69}, {60, 65, 69}};

    for (int bar = 0; bar < 4; ++bar) {
        const double barAt = bar * 4 * kBeat;
        // Bass walks root, fifth, octave, fifth.
        const int walk[4] = {0, 7, 12, 7};
        for (int b = 0; b < 4; ++b)
            MixInto(s, Tone(Wave::Triangle, Note(roots[bar] - 12 + walk[b]), 0.42, 0.5f,
                            {0.005f, 0.1f, 0.7f, 0.08f, 0.0f}),
                    barAt + b * kBeat);
        // Off-beat chord stabs give it the bounce.
        for (int b = 0; b < 4; ++b)
            MixInto(s, Chord(Wave::Triangle, {Note(triads[bar][0]), Note(triads[bar][1]), Note(triads[bar][2])},
                             0.14, 0.2f, {0.003f, 0.04f, 0.6f, 0.04f, 0.0f}),
                    barAt + b * kBeat + kBeat / 2);
        // Kick on 1 and 3, snare on 2 and 4, hats on the off-beats.
        for (int b = 0; b < 4; ++b) {
            const double at = barAt + b * kBeat;
            if (b % 2 == 0) MixInto(s, Sweep(Wave::Sine, 130.0f, 45.0f, 0.16, 0.6f, Envelope::Pluck(18)), at);
            else {
                Samples snare = Noise(0.14, 0.22f, Envelope::Pluck(28), 0.5f, 200u + bar * 4 + b);
                MixInto(snare, Tone(Wave::Triangle, 190.0f, 0.08, 0.2f, Envelope::Pluck(35)), 0.0);
                MixInto(s, snare, at);
            }
            Samples hat = Noise(0.04, 0.08f, Envelope::Pluck(90), 1.0f, 300u + bar * 4 + b);
            HighPass(hat, 0.4f);
            MixInto(s, hat, at + kBeat / 2);
        }
    }

    // The tune: {start beat, length in beats, MIDI note}.
    struct MelodyNote { double beat, beats; int midi; };
    const MelodyNote melody[] = {
        {0, 0.5, 76},  {0.5, 0.5, 79},  {1, 1, 84},   {2, 0.5, 79},  {2.5, 0.5, 76},  {3, 1, 79},
        {4, 0.5, 74},  {4.5, 0.5, 79},  {5, 1, 83},   {6, 0.5, 81},  {6.5, 0.5, 79},  {7, 1, 74},
        {8, 0.5, 72},  {8.5, 0.5, 76},  {9, 1, 81},   {10, 0.5, 79}, {10.5, 0.5, 76}, {11, 1, 72},
        {12, 0.5, 69}, {12.5, 0.5, 72}, {13, 1, 77},  {14, 0.5, 76}, {14.5, 0.5, 74}, {15, 1, 79},
    };
    for (const MelodyNote& n : melody) {
        const double len = n.beats * kBeat * 0.9;
        // Mostly sine with a little square for edge: soft enough to sit under the effects.
        Samples lead = Tone(Wave::Square, Note(n.midi), len, 0.05f, {0.005f, 0.08f, 0.6f, 0.05f, 0.0f});
        MixInto(lead, Tone(Wave::Sine, Note(n.midi), len, 0.25f, {0.005f, 0.08f, 0.6f, 0.05f, 0.0f}), 0.0);
        MixInto(s, lead, n.beat * kBeat);
    }

    s.resize(SampleCount(kLength));  // the loop is the bar grid, whatever the last tail did
    return s;
}


struct Entry {
    std::string name;
    ClipRef clip;
};

// Loudness is set per clip by ear: effects peak around 0.7, the fanfare and the blade a little
// higher, the music well below so effects sit on top of it.
//
// Each clip's length is written down here, so the library is a list of names and lengths until
// a clip is first sounded: the silent backend of sim and tests times its voices by the length
// alone, and nothing is synthesized there. The library's test synthesizes every clip and holds
// each count to what the synthesis gives.
struct Recipe {
    const char* name;
    size_t samples;  // at kAudioSampleRate
    Samples (*make)();
    float peak;
};
constexpr Recipe kRecipes[] = {
    {"s_knifeCut", 8820, KnifeCut, 0.9f},
    {"s_stackAdd", 5292, StackAdd, 0.7f},
    {"s_levelComplete", 68355, LevelComplete, 0.85f},
    {"s_levelFail", 94374, LevelFail, 0.8f},
    {"s_coinAdd", 15435, CoinAdd, 0.7f},
    {"s_music", 352800, Music, 0.55f},
    {"s_chewingSound", 41895, Chewing, 0.75f},
    {"s_crowdSound", 97020, Crowd, 0.6f},
    {"s_pass", 5292, Pass, 0.7f},
    {"s_fry", 35280, Fry, 0.6f},
    {"s_thief", 26460, Thief, 0.7f},
    {"s_special", 19845, Special, 0.75f},
    {"s_reward", 45864, Reward, 0.8f},
    {"s_addcash", 23153, AddCash, 0.75f},
};

std::vector<Entry> BuildAll() {
    std::vector<Entry> all;
    for (const Recipe& r : kRecipes) {
        all.push_back({r.name, MakeLazyClip(r.name, r.samples, [make = r.make, peak = r.peak] {
                           Samples s = make();
                           Normalize(s, peak);
                           return s;
                       })});
    }
    return all;
}

const std::vector<Entry>& Library() {
    static const std::vector<Entry> all = BuildAll();
    return all;
}

// The worker that makes every clip ahead of its first play; joined before the library goes.
struct Preparer {
    std::thread worker;
    ~Preparer() {
        if (worker.joinable()) worker.join();
    }
};
}  // namespace

const std::vector<std::string>& SoundLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Entry& e : Library()) out.push_back(e.name);
        return out;
    }();
    return names;
}

bool SoundLibrary::Has(std::string_view name) {
    for (const Entry& e : Library())
        if (e.name == name) return true;
    return false;
}

void SoundLibrary::PrepareInBackground() {
    const std::vector<Entry>& all = Library();  // made first, so it outlives the worker
    static Preparer preparer;
    if (preparer.worker.joinable()) return;
    preparer.worker = std::thread([&all] {
        for (const Entry& e : all) e.clip->samples();
    });
}

const ClipRef& SoundLibrary::Get(std::string_view name) {
    for (const Entry& e : Library())
        if (e.name == name) return e.clip;
    throw std::out_of_range(fmt::format("sound library: no clip named '{}'", name));
}

void SetGameManagerClips(GameManager& gm) {
    gm.s_knifeCut = SoundLibrary::Get("s_knifeCut");
    gm.s_stackAdd = SoundLibrary::Get("s_stackAdd");
    gm.s_levelComplete = SoundLibrary::Get("s_levelComplete");
    gm.s_levelFail = SoundLibrary::Get("s_levelFail");
    gm.s_coinAdd = SoundLibrary::Get("s_coinAdd");
    gm.s_music = SoundLibrary::Get("s_music");
    gm.s_chewingSound = SoundLibrary::Get("s_chewingSound");
    gm.s_crowdSound = SoundLibrary::Get("s_crowdSound");
    gm.s_pass = SoundLibrary::Get("s_pass");
    gm.s_fry = SoundLibrary::Get("s_fry");
    gm.s_thief = SoundLibrary::Get("s_thief");
    gm.s_special = SoundLibrary::Get("s_special");
    gm.s_reward = SoundLibrary::Get("s_reward");
    gm.s_addcash = SoundLibrary::Get("s_addcash");
}

SoundManager* BuildSoundManager(World& world) {
    // A backend that sounds clips gets them made while the loading bar runs, so no first play
    // waits for its synthesis; the silent one never needs them.
    if (AudioBackend::Current().NeedsSamples()) SoundLibrary::PrepareInBackground();
    GameObject* go = world.CreateGameObject("SoundManager");
    auto* effects = go->AddComponent<AudioSource>("effects");
    auto* music = go->AddComponent<AudioSource>("music");
    music->SetLoop(true);
    music->SetVolume(0.6f);  // under the effects, so a pop is never lost in the tune
    auto* manager = go->AddComponent<SoundManager>();
    manager->EffectsSource = effects;
    manager->MusicSource = music;
    return manager;
}

}  // namespace fl
