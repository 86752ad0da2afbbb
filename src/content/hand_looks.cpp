#include "content/hand_looks.h"

#include <array>

namespace fl {

namespace {

struct LookColours {
    const char* name;
    Color hand, cap, trail;
    float gloss;
};

// Each look has its own hue, so the six read apart at a glance, on the track and as small store
// pictures; the caps are a shade darker than the hands and the trails a light, see-through tint.
constexpr LookColours kLooks[kHandLookCount] = {
    {"Gold", Color(1.0f, 0.78f, 0.25f, 1), Color(0.85f, 0.6f, 0.1f, 1), Color(1.0f, 0.9f, 0.4f, 0.6f), 0.8f},
    {"Mint", Color(0.55f, 0.92f, 0.75f, 1), Color(0.25f, 0.7f, 0.5f, 1), Color(0.6f, 1.0f, 0.8f, 0.6f), 0.4f},
    {"Berry", Color(0.85f, 0.35f, 0.65f, 1), Color(0.6f, 0.15f, 0.45f, 1), Color(1.0f, 0.5f, 0.8f, 0.6f), 0.5f},
    {"Ocean", Color(0.35f, 0.6f, 0.95f, 1), Color(0.15f, 0.35f, 0.75f, 1), Color(0.5f, 0.75f, 1.0f, 0.6f), 0.5f},
    {"Cocoa", Color(0.45f, 0.28f, 0.18f, 1), Color(0.3f, 0.18f, 0.1f, 1), Color(0.75f, 0.55f, 0.4f, 0.6f), 0.3f},
    {"Classic", Color(1.0f, 0.85f, 0.75f, 1), Color(0.95f, 0.72f, 0.62f, 1), Color(1.0f, 1.0f, 1.0f, 0.5f), 0.3f},
};

const std::array<HandLook, kHandLookCount>& Table() {
    static const std::array<HandLook, kHandLookCount> table = [] {
        std::array<HandLook, kHandLookCount> t;
        for (int i = 0; i < kHandLookCount; ++i) {
            const LookColours& c = kLooks[i];
            const std::string n = c.name;
            t[static_cast<size_t>(i)] = HandLook{n, Material::Create("hand_" + n, c.hand, c.gloss),
                                                 Material::Create("handCap_" + n, c.cap, c.gloss),
                                                 Material::Create("handTrail_" + n, c.trail, 0.0f)};
        }
        return t;
    }();
    return table;
}

}  // namespace

std::span<const HandLook> HandLooks() { return Table(); }

const HandLook* HandLookAt(int index) {
    if (index < 0 || index >= kHandLookCount) return nullptr;
    return &Table()[static_cast<size_t>(index)];
}

}  // namespace fl
