#pragma once
// The bot's steering: where the head should be sideways, judged from what is on the track as a
// player sees it (each thing's box on the floor and what kind of thing it is). No world here,
// so the policy can be tried on a handful of boxes.
//
// The model of the chain it steers by: the donuts run ahead of the head, each following the one
// before it sideways with a short lag, so the chain is close to a straight line at the head's x
// reaching `chainFront` units ahead. Everything on the track is therefore met first by the
// chain's front donut and last by the head: a thing at z is under the chain from the moment the
// head is `chainFront` short of it until the head is past it. Touching a donut or a pick-up at
// any moment in that window collects it; touching a hazard at any moment costs donuts. A sideways
// move sweeps the chain over every x between where it is and where it goes while the front donut
// catches up, so a hazard under the chain forbids crossing it, not only standing on it.
#include <vector>

namespace fl::app {

enum class ThingKind {
    Donut,    // a loose donut: joins the chain
    Cash,     // a bill: cash
    Magnet,   // the magnet: pulls donuts in
    Unicorn,  // the unicorn's button: the head (only the head) sets it off for four donuts
    Hazard,   // cuts the chain or takes donuts: blocks, crates, hammers, knife gates, thieves, stalls
    Seller,   // a sell gate: pays for a donut but takes it off the chain
};

struct TrackThing {
    ThingKind kind = ThingKind::Donut;
    // Its box on the floor (world x and z), including how far it moves sideways.
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

struct SteerView {
    float headX = 0, headZ = 0;
    // Sideways distance already dragged for and not yet travelled.
    float pendingX = 0;
    // How far ahead of the head the front donut runs; 0 with an empty chain.
    float chainFront = 0;
    int chainCount = 0;
    float xLimit = 5;   // the head's sideways limit
    float speed = 20;   // forward, units per second
    std::vector<TrackThing> things;
};

struct SteerChoice {
    float x = 0;
    float risk = 0;  // weighted hazards the chain would touch
    float gain = 0;  // weighted things it would collect
};

// The x to head for now. `lastTarget` is the previous choice: moving away from it costs a little,
// so the head does not dither between two lanes worth the same.
SteerChoice ChooseLane(const SteerView& view, float lastTarget);

}  // namespace fl::app
