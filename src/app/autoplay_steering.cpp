#include "app/autoplay_steering.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fl::app {
namespace {

// A donut's and the head's box is 1.6 wide and deep.
constexpr float kDonutHalf = 0.8f;
// Room kept between the chain and a hazard, sideways and along the track: the chain's lag on a
// move and the rounding of the lanes below eat into it.
constexpr float kSideRoom = 0.35f;
constexpr float kAlongRoom = 1.0f;
// Candidate lanes, this far apart.
constexpr float kLaneStep = 0.25f;
// Things whose window opens further ahead than this do not count yet.
constexpr float kHorizon = 45.0f;
// A hazard whose window opens within this much more than a move's settling distance is one the
// chain can no longer be steered round later: standing in it costs in full. Further away it only
// tips the choice, since there is time to move off before it arrives.
constexpr float kCommit = 8.0f;
constexpr float kHazardCost = 1000.0f;
constexpr float kFarHazardCost = 4.0f;

float Value(ThingKind k) {
    switch (k) {
        case ThingKind::Donut: return 10.0f;
        case ThingKind::Cash: return 6.0f;
        case ThingKind::Magnet: return 8.0f;
        case ThingKind::Unicorn: return 25.0f;
        case ThingKind::Hazard: return 0.0f;
        case ThingKind::Seller: return 0.0f;
    }
    return 0.0f;
}

bool Harmful(ThingKind k) { return k == ThingKind::Hazard || k == ThingKind::Seller; }

}  // namespace

SteerChoice ChooseLane(const SteerView& v, float lastTarget) {
    const float limit = std::max(v.xLimit, 0.0f);
    const float cur = std::clamp(v.headX + v.pendingX, -limit, limit);
    const float front = std::max(v.chainFront, 0.0f);
    const int n = std::max(v.chainCount, 0);
    // How far the head runs while a move settles: the drag's easing (about a quarter second) and
    // the chain's lag (about 0.03 s a donut) before the front donut is in its new lane.
    const float settle = std::max(v.speed, 1.0f) * (0.25f + 0.03f * static_cast<float>(n)) + 1.0f;

    // What does not depend on the lane is worked out once per thing, not once per lane and thing:
    // the bot asks every frame, and the 41 lanes times a long level's few hundred things were an
    // eighth of a sim run. The sums below take the same terms in the same order as before.
    struct Near {
        float x0, x1;          // the box widened by the room kept
        bool harmful, duringMove, afterMove;
        float cost;            // a hazard's cost per hit (the seller's share in), or a thing's worth
        float weight;          // what a hit or a catch counts for, by how soon it comes
        float mid, half;       // where a thing is surest to be caught
    };
    thread_local std::vector<Near> near;  // kept, so a steady frame allocates nothing
    near.clear();
    for (const TrackThing& t : v.things) {
        const bool harmful = Harmful(t.kind);
        // The head itself passes hazards unharmed: with no donut there is nothing to lose.
        if (harmful && n == 0) continue;
        // Only the head sets the unicorn off; everything else meets the whole chain.
        const float reach = t.kind == ThingKind::Unicorn ? 0.0f : front;
        const float side = harmful ? kDonutHalf + kSideRoom : kDonutHalf - 0.1f;
        const float along = harmful ? kDonutHalf + kAlongRoom : kDonutHalf;
        const float x0 = t.x0 - side, x1 = t.x1 + side;
        const float w0 = t.z0 - reach - along, w1 = t.z1 + along;
        if (w1 < v.headZ || w0 > v.headZ + kHorizon) continue;
        Near k{x0, x1, harmful, w0 <= v.headZ + settle, w1 >= v.headZ + settle, 0, 0, 0, 0};
        const float soon = std::max(0.0f, w0 - v.headZ);
        if (harmful) {
            k.cost = t.kind == ThingKind::Seller ? 0.05f : 1.0f;
            k.weight = soon <= settle + kCommit ? kHazardCost : kFarHazardCost / (1.0f + soon / 20.0f);
        } else {
            k.cost = Value(t.kind);
            k.weight = 1.0f + soon / 25.0f;
            k.mid = 0.5f * (x0 + x1);
            k.half = std::max(0.5f * (x1 - x0), 0.01f);
        }
        near.push_back(k);
    }

    SteerChoice best;
    bool have = false;
    float bestScore = 0.0f;
    const int lanes = static_cast<int>(std::floor(2.0f * limit / kLaneStep + 1e-4f));
    for (int i = 0; i <= lanes; ++i) {
        const float x = -limit + kLaneStep * static_cast<float>(i);
        const float lo = std::min(cur, x), hi = std::max(cur, x);
        float risk = 0.0f, gain = 0.0f;
        for (const Near& t : near) {
            const bool swept = t.duringMove && lo <= t.x1 && hi >= t.x0;
            const bool held = t.afterMove && x >= t.x0 && x <= t.x1;
            if (!swept && !held) continue;
            if (t.harmful) {
                // Crossing a hazard on the way and then standing in it are two hits: a chain already
                // touching one still does better to leave it than to stay.
                const float cost = t.cost * ((swept ? 1.0f : 0.0f) + (held ? 1.0f : 0.0f));
                risk += cost * t.weight;
            } else {
                // The middle of a thing is a surer catch than its edge.
                const float centred = 1.0f + 0.2f * std::max(0.0f, 1.0f - std::abs(x - t.mid) / t.half);
                gain += t.cost * centred / t.weight;
            }
        }
        const float score = gain - risk - 0.4f * std::abs(x - lastTarget) - 0.05f * std::abs(x);
        if (!have || score > bestScore) {
            have = true;
            bestScore = score;
            best = {x, risk, gain};
        }
    }
    return best;
}

}  // namespace fl::app
