#pragma once
// The six looks of the player's hands, by hand number (the saved "Hand", 0 to 5): the material
// of the two hands, of their back caps and of the caps' trails. The head's hand replacement and
// the store's pictures and previews dress hands from this one table, so a hand bought in the
// store looks the same on the track.
//
//   const HandLook* look = HandLookAt(ReadSaved(keys::Hand, kDefaultHandLook));
//   if (look) leftHand->SetSharedMaterial(look->hand);
//
// Store item i shows hand number (i + 5) mod 6, so item 0, the hand every player owns, is look 5.
#include <span>
#include <string>

#include "platform/render_components.h"

namespace fl {

inline constexpr int kHandLookCount = 6;
// The hand of a first start (saved "Hand" absent).
inline constexpr int kDefaultHandLook = 5;

struct HandLook {
    std::string name;     // shown on the store's item
    MaterialPtr hand;     // handMaterial: both hands
    MaterialPtr cap;      // handCapMaterial: the back caps
    MaterialPtr trail;    // handTrailMaterial: the caps' trails
};

// Every look in hand-number order. The materials are made once per process and shared: tint a
// renderer's own copy (Renderer::material()), never these.
std::span<const HandLook> HandLooks();
// The look of hand number `index`, or null when there is no such hand.
const HandLook* HandLookAt(int index);

}  // namespace fl
