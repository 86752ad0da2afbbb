#include "content/track_scenery.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "content/templates.h"
#include "platform/render_components.h"
#include "platform/world.h"

namespace fl {
namespace {

// The ground beside the track (the backdrop's ground: keep in step with SkyLook::groundY).
constexpr float kGround = -0.6f;

// A fixed scramble of an index: the same scenery on every run and in every level of that length.
float Hash01(std::uint32_t i, std::uint32_t salt) {
    std::uint32_t x = i * 0x9E3779B1u + salt * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return static_cast<float>(x & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

const Color kCandy[] = {Color(1.0f, 0.45f, 0.62f), Color(0.45f, 0.75f, 1.0f), Color(1.0f, 0.85f, 0.3f),
                        Color(0.55f, 0.9f, 0.55f), Color(0.78f, 0.55f, 1.0f), Color(1.0f, 0.6f, 0.3f)};
const Color kStick(0.98f, 0.96f, 0.93f);
const Color kWafer(0.9f, 0.68f, 0.42f);

Color Pick(float h) { return kCandy[static_cast<int>(h * 5.999f)]; }

// One sweet with its foot at (x, kGround, z), `s` its size.
void AddSweet(MeshBatch& b, int kind, float x, float z, float s, float h) {
    const Color c = Pick(h), c2 = Pick(1.0f - h);
    switch (kind) {
        case 0:  // lollipop: a stick and a swirl disc facing the track
            b.Add(MeshKind::Cylinder, {x, kGround + 1.5f * s, z}, {0.18f * s, 1.5f * s, 0.18f * s}, kStick, 0.3f);
            b.Add(MeshKind::Torus, {x, kGround + 3.4f * s, z}, {2.0f * s, 1.6f * s, 2.0f * s}, c, 0.7f, {90, 0, 0});
            b.Add(MeshKind::Sphere, {x, kGround + 3.4f * s, z}, {0.8f * s, 0.8f * s, 0.5f * s}, c2, 0.7f);
            break;
        case 1:  // gumdrop tree: a wafer trunk and two cones of icing
            b.Add(MeshKind::Cylinder, {x, kGround + 0.8f * s, z}, {0.45f * s, 0.8f * s, 0.45f * s}, kWafer, 0.1f);
            b.Add(MeshKind::Cone, {x, kGround + 2.4f * s, z}, {2.4f * s, 2.0f * s, 2.4f * s}, c, 0.4f);
            b.Add(MeshKind::Cone, {x, kGround + 3.5f * s, z}, {1.7f * s, 1.6f * s, 1.7f * s}, c, 0.4f);
            break;
        case 2:  // cupcake: a paper cup, a frosting dome and a cherry
            b.Add(MeshKind::Cylinder, {x, kGround + 0.6f * s, z}, {1.8f * s, 0.6f * s, 1.8f * s}, c2, 0.2f);
            b.Add(MeshKind::Sphere, {x, kGround + 1.4f * s, z}, {2.1f * s, 1.4f * s, 2.1f * s}, kStick, 0.6f);
            b.Add(MeshKind::Sphere, {x, kGround + 2.2f * s, z}, {0.5f * s, 0.5f * s, 0.5f * s}, Color(0.9f, 0.1f, 0.2f), 0.9f);
            break;
        case 3:  // candy cane pole: three bands
            for (int k = 0; k < 3; ++k)
                b.Add(MeshKind::Cylinder, {x, kGround + (0.5f + 1.0f * static_cast<float>(k)) * s, z},
                      {0.45f * s, 0.5f * s, 0.45f * s}, k % 2 ? kStick : Color(0.95f, 0.25f, 0.35f), 0.6f);
            b.Add(MeshKind::Sphere, {x, kGround + 3.1f * s, z}, {0.6f * s, 0.6f * s, 0.6f * s}, kStick, 0.6f);
            break;
        default:  // a giant donut lying on the ground
            b.Add(MeshKind::Torus, {x, kGround + 0.4f * s, z}, {3.2f * s, 2.2f * s, 3.2f * s}, kWafer, 0.2f);
            b.Add(MeshKind::Torus, {x, kGround + 0.62f * s, z}, {3.1f * s, 1.0f * s, 3.1f * s}, c, 0.8f);
            break;
    }
}

}  // namespace

void BuildTrackScenery(GameObject& floor, float start, float length, float width, const std::vector<Vec3>& keepClear) {
    World& w = floor.world();
    const float len = length - start, mid = (start + length) * 0.5f, half = width * 0.5f;

    // The rim: a cream kerb along each edge, whole, so it is never culled away mid-track.
    const auto rimMaterial = Templates::SharedMaterial("track_rim", Color(1.0f, 0.97f, 0.92f), 0.5f);
    const auto sideMaterial = Templates::SharedMaterial("track_side", Color(0.86f, 0.5f, 0.66f), 0.2f);
    for (float side : {-1.0f, 1.0f}) {
        GameObject* rim = w.CreateGameObject(side < 0 ? "RimLeft" : "RimRight", &floor.transform());
        rim->transform().localPosition = Vec3(side * (half + 0.3f), 0.12f, mid);
        rim->transform().localScale = Vec3(0.6f, 0.5f, len);
        rim->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(rimMaterial);
    }
    // The track's sides, a shade darker than its top, down to the ground.
    GameObject* skirt = w.CreateGameObject("Skirt", &floor.transform());
    skirt->transform().localPosition = Vec3(0, -0.55f, mid);
    skirt->transform().localScale = Vec3(width + 1.4f, 0.9f, len);
    skirt->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(sideMaterial);

    // Stripes on the rim and across the lane: what moves past under the chain shows its speed.
    GameObject* marks = w.CreateGameObject("TrackMarks", &floor.transform());
    auto* mb = marks->AddComponent<MeshBatch>();
    mb->cullAhead = 130.0f;
    const Color stripe(0.95f, 0.3f, 0.42f), lane(1.0f, 0.93f, 0.96f);
    int n = 0;
    for (float z = start + 1.5f; z < length; z += 3.0f, ++n) {
        for (float side : {-1.0f, 1.0f})
            mb->Add(MeshKind::Box, {side * (half + 0.3f), 0.13f, z}, {0.64f, 0.52f, 1.2f}, stripe, 0.5f);
        if (n % 3 == 0) mb->Add(MeshKind::Box, {0, 0.004f, z}, {width, 0.01f, 0.9f}, lane, 0.1f);
    }

    // Sweets on the ground: a near row every 7 units and a far row of big ones every 16.
    GameObject* scenery = w.CreateGameObject("Scenery", &floor.transform());
    auto* sb = scenery->AddComponent<MeshBatch>();
    sb->cullAhead = 150.0f;
    sb->lowDetail = true;
    auto clear = [&](float x, float z, float room) {
        for (const Vec3& p : keepClear)
            if (std::abs(p.x - x) < room && std::abs(p.z - z) < room) return false;
        return true;
    };
    std::uint32_t i = 0;
    for (float z = start - 10.0f; z < length + 60.0f; z += 7.0f) {
        for (float side : {-1.0f, 1.0f}) {
            ++i;
            const float h = Hash01(i, 1);
            const float x = side * (half + 2.6f + 5.0f * Hash01(i, 2)), at = z + 3.0f * Hash01(i, 4);
            if (clear(x, at, 4.5f)) AddSweet(*sb, static_cast<int>(Hash01(i, 3) * 4.999f), x, at, 0.8f + 0.4f * h, h);
        }
    }
    for (float z = start; z < length + 80.0f; z += 16.0f) {
        for (float side : {-1.0f, 1.0f}) {
            ++i;
            const float h = Hash01(i, 5);
            const float x = side * (half + 13.0f + 9.0f * Hash01(i, 6)), at = z + 6.0f * Hash01(i, 8);
            if (clear(x, at, 6.0f)) AddSweet(*sb, static_cast<int>(Hash01(i, 7) * 3.999f), x, at, 1.6f + 0.8f * h, h);
        }
    }
}

}  // namespace fl
