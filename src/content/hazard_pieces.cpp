#include "content/hazard_pieces.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chain/hazard_contact.h"
#include "chain/side_mover.h"
#include "chain/unicorn_script.h"
#include "content/templates.h"
#include "movement/rotate_model.h"
#include "movement/trampoline.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render_components.h"

namespace fl {

namespace {

GameObject* Mesh(GameObject& parent, const char* name, MeshShape shape, const char* look, Color c, Vec3 pos, Vec3 scale,
                 const char* meshName = "") {
    GameObject* g = parent.world().CreateGameObject(name, &parent.transform());
    g->transform().localPosition = pos;
    g->transform().localScale = scale;
    g->AddComponent<MeshRenderer>(shape, meshName)->SetSharedMaterial(Templates::SharedMaterial(look, c, 0.4f));
    return g;
}

BoxCollider* Trigger(GameObject& g, Vec3 size, Vec3 center = Vec3(0)) {
    auto* box = g.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = center;
    return box;
}

// Static decoration of a piece: one batch on a child "Decor" appended after every child the game
// uses, so indices stay put, drawn without an object per part.
MeshBatch& Decor(GameObject& parent) {
    GameObject* g = parent.world().CreateGameObject("Decor", &parent.transform());
    return *g->AddComponent<MeshBatch>();
}

// A band of warning stripes across `width` on the floor, `depth` deep: what a player learns
// means "this hurts".
void WarningStripes(MeshBatch& b, float width, float depth, Color a, Color c, float z = 0.0f) {
    const int n = std::max(2, static_cast<int>(width / 0.8f));
    const float w = width / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        b.Add(MeshKind::Box, {-width / 2 + w * (static_cast<float>(i) + 0.5f), 0.012f, z}, {w, 0.02f, depth}, i % 2 ? c : a, 0.2f);
}

// Sparkles round a pick-up, drawn from the clock: a pick-up still has one behaviour (its turn).
void AddSparkles(GameObject& root, Color c) {
    auto* s = root.AddComponent<Sparkles>();
    s->color = c;
}

const Color kRed(0.85f, 0.2f, 0.25f, 1);
const Color kWhite(0.98f, 0.97f, 0.95f, 1);
const Color kYellow(1.0f, 0.82f, 0.15f, 1);
const Color kInk(0.16f, 0.15f, 0.2f, 1);
const Color kSteel(0.75f, 0.78f, 0.82f, 1);
const Color kWood(0.62f, 0.42f, 0.25f, 1);

// A block that stays where it is. The name says "Cube": a shield stops it instead of breaking it.
void BuildCubeBlock(GameObject& root) {
    root.tag = "Obstacle";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2, 1.6f, 1), Vec3(0, 0.8f, 0));
    root.transform().localScale = Vec3(1);
    root.AddComponent<BlobShadow>(1.5f, 0.3f);
    // A red block with a white band, the size of its volume.
    MeshBatch& d = Decor(root);
    d.Add(MeshKind::Box, {0, 0.8f, 0}, {2, 1.6f, 1}, kRed, 0.3f);
    d.Add(MeshKind::Box, {0, 0.85f, 0}, {2.04f, 0.35f, 1.04f}, kWhite, 0.3f);
    d.Add(MeshKind::Box, {0, 1.62f, 0}, {1.7f, 0.06f, 0.7f}, Color(0.95f, 0.4f, 0.42f, 1), 0.3f);
}

// The hazard's root carries the animator; its child 0 "Cube" is the tagged collider it moves,
// so a shield switches the root's animator off and the block stops where it is.
void BuildMovingCube(GameObject& root) {
    root.AddComponent<Animator>();
    root.AddComponent<SideMover>();
    GameObject* cube = Mesh(root, "Cube", MeshShape::Box, "obstacle_moving", Color(0.95f, 0.45f, 0.2f, 1), Vec3(0, 0.5f, 0),
                            Vec3(1.8f, 1.2f, 1));
    cube->tag = "Obstacle";
    cube->AddComponent<HazardContact>();
    Trigger(*cube, Vec3(1, 1, 1));
    cube->AddComponent<BlobShadow>(1.3f, 0.3f);
    // Yellow and black stripes and an arrow each way: this one slides.
    MeshBatch& d = Decor(*cube);
    for (int i = 0; i < 4; ++i)
        d.Add(MeshKind::Box, {-0.375f + 0.25f * static_cast<float>(i), 0.0f, 0}, {0.125f, 1.02f, 1.02f}, i % 2 ? kInk : kYellow, 0.3f);
    for (float side : {-1.0f, 1.0f})
        d.Add(MeshKind::Cone, {side * 0.66f, 0.0f, 0}, {0.2f, 0.28f, 0.5f}, kYellow, 0.3f, {0, 0, -90 * side});
}

// A stack of crates: the tagged root has no "Cube" in its name, so a shield breaks it. Each
// direct child is a piece with a kinematic body and a solid box; once the shield frees them
// they fall and land on the floor.
void BuildCrate(GameObject& root) {
    root.tag = "Obstacle";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2.4f, 2, 1.2f), Vec3(0, 1, 0));
    const Vec3 at[] = {{-0.6f, 0.4f, 0}, {0.6f, 0.4f, 0}, {0, 1.2f, 0}};
    for (const Vec3& p : at) {
        GameObject* piece = Mesh(root, "Piece", MeshShape::Box, "crate", kWood, p, Vec3(1.1f, 0.75f, 1));
        piece->AddComponent<Rigidbody>()->isKinematic = true;
        piece->AddComponent<BoxCollider>()->size = Vec3(1);
        // Darker slats, on the piece so they fall with it.
        MeshBatch& d = Decor(*piece);
        const Color slat(0.45f, 0.28f, 0.15f, 1);
        d.Add(MeshKind::Box, {0, 0.32f, 0}, {1.03f, 0.14f, 1.03f}, slat, 0.2f);
        d.Add(MeshKind::Box, {0, -0.32f, 0}, {1.03f, 0.14f, 1.03f}, slat, 0.2f);
        d.Add(MeshKind::Box, {0, 0, 0}, {0.12f, 1.0f, 1.04f}, slat, 0.2f, {0, 0, 35});
    }
    root.AddComponent<BlobShadow>(1.7f, 0.3f);
}

// A wall of blades across the track: the head jumps it, a donut that touches it is cut.
void BuildKnifeGate(GameObject& root) {
    root.tag = "Drop";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(12, 1.6f, 0.6f), Vec3(0, 0.8f, 0));
    for (int i = 0; i < 5; ++i)
        Mesh(root, "Blade", MeshShape::Box, "blade", kSteel, Vec3(-4.8f + 2.4f * static_cast<float>(i), 0.8f, 0),
             Vec3(0.15f, 1.6f, 0.5f));
    // A red rail holding a row of blades over a striped floor: a wall that cuts.
    MeshBatch& d = Decor(root);
    d.Add(MeshKind::Box, {0, 1.7f, 0}, {12.4f, 0.3f, 0.4f}, kRed, 0.4f);
    for (int i = 0; i < 12; ++i) {
        const float x = -5.5f + static_cast<float>(i);
        d.Add(MeshKind::Box, {x, 0.85f, 0}, {0.08f, 1.5f, 0.55f}, Color(0.86f, 0.88f, 0.92f, 1), 0.9f, {0, 0, 8});
        d.Add(MeshKind::Cone, {x, 0.05f, 0}, {0.2f, 0.3f, 0.55f}, Color(0.86f, 0.88f, 0.92f, 1), 0.9f, {180, 0, 0});
    }
    WarningStripes(d, 12, 1.2f, kRed, kWhite);
}

void BuildFork(GameObject& root) {
    root.tag = "Fork";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.2f, 1.5f, 1.2f), Vec3(0, 0.75f, 0));
    Mesh(root, "Handle", MeshShape::Cylinder, "fork", kSteel, Vec3(0, 1.2f, 0), Vec3(0.15f, 1.2f, 0.15f));
    for (int i = 0; i < 3; ++i)
        Mesh(root, "Tine", MeshShape::Cylinder, "fork", kSteel, Vec3(-0.25f + 0.25f * static_cast<float>(i), 0.35f, 0),
             Vec3(0.06f, 0.6f, 0.06f));
    // A giant fork stuck in the track, a red ring where it pricks.
    MeshBatch& d = Decor(root);
    d.Add(MeshKind::Box, {0, 0.98f, 0}, {0.7f, 0.16f, 0.12f}, kSteel, 0.9f);
    d.Add(MeshKind::Sphere, {0, 2.45f, 0}, {0.42f, 0.42f, 0.42f}, kRed, 0.6f);
    d.Add(MeshKind::Torus, {0, 0.02f, 0}, {2.0f, 0.25f, 2.0f}, kRed, 0.3f);
    root.AddComponent<BlobShadow>(0.8f, 0.3f);
}

void BuildFire(GameObject& root) {
    root.tag = "Redfire";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2, 1.2f, 1.5f), Vec3(0, 0.6f, 0));
    Mesh(root, "Grill", MeshShape::Box, "grill", Color(0.25f, 0.25f, 0.28f, 1), Vec3(0, 0.05f, 0), Vec3(2, 0.1f, 1.5f));
    Mesh(root, "Flame", MeshShape::Cone, "flame", Color(1, 0.32f, 0.08f, 1), Vec3(0, 0.5f, 0), Vec3(1.2f, 0.9f, 1));
    // Tongues of flame round the big one and glowing coals on the grill.
    MeshBatch& d = Decor(root);
    const Color tongue[] = {Color(1, 0.55f, 0.1f, 1), Color(1, 0.85f, 0.2f, 1), Color(1, 0.45f, 0.05f, 1)};
    const float tx[] = {-0.6f, 0.0f, 0.6f}, th[] = {0.9f, 1.3f, 0.8f};
    for (int i = 0; i < 3; ++i)
        d.Add(MeshKind::Cone, {tx[i], 0.1f + th[i] / 2, -0.35f}, {0.5f, th[i], 0.5f}, tongue[i], 0.8f);
    for (int i = 0; i < 4; ++i)
        d.Add(MeshKind::Sphere, {-0.75f + 0.5f * static_cast<float>(i), 0.12f, 0.45f}, {0.4f, 0.15f, 0.3f},
              Color(0.75f, 0.12f, 0.05f, 1), 0.5f);
    WarningStripes(d, 2.4f, 0.3f, kRed, Color(1, 0.6f, 0.1f, 1), -0.9f);
    root.AddComponent<BlobShadow>(1.3f, 0.25f);
    auto* fire = root.AddComponent<ParticleSystem>();
    fire->startColor = Color(1, 0.5f, 0.1f, 1);
    fire->loop = true;
    fire->playOnAwake = true;
    fire->rateOverTime = 12;
}

// The thief stands beside the lane with its arm out; its root is the tagged collider that the
// grab untags. The arm's end is the "ThiefHand" the donut is carried to; "up" lifts the arm.
void BuildThief(GameObject& root) {
    root.tag = "Thief";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2.5f, 2, 1.2f), Vec3(0, 1, 0));
    Mesh(root, "Body", MeshShape::Cylinder, "thief", Color(0.2f, 0.2f, 0.25f, 1), Vec3(0, 1, 0), Vec3(0.8f, 1, 0.8f));
    Mesh(root, "Mask", MeshShape::Sphere, "thief_mask", Color(0.1f, 0.1f, 0.1f, 1), Vec3(0, 2.3f, 0), Vec3(0.7f));
    GameObject* arm = root.world().CreateGameObject("Arm", &root.transform());
    arm->transform().localPosition = Vec3(0, 1.4f, 0);
    Mesh(*arm, "Sleeve", MeshShape::Box, "thief", Color(0.2f, 0.2f, 0.25f, 1), Vec3(0.8f, 0, 0), Vec3(1.6f, 0.25f, 0.25f));
    GameObject* hand = Mesh(*arm, "Hand", MeshShape::Sphere, "thief_glove", Color(0.9f, 0.9f, 0.9f, 1), Vec3(1.7f, 0, 0),
                            Vec3(0.35f));
    hand->tag = "ThiefHand";
    auto* anim = root.AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    anim->AddClip(AnimationClip("Lift").Rotation("Arm", {{0, Vec3(0)}, {0.4f, Vec3(0, 0, 70)}}, Ease::OutSine));
    anim->SetController(ClipRules().OnBool("up", true, "Lift"));
    // A burglar: striped jumper, eyes through the mask, a flat cap and a sack on the back.
    MeshBatch& d = Decor(root);
    for (float y : {0.55f, 1.05f, 1.55f})
        d.Add(MeshKind::Cylinder, {0, y, 0}, {0.84f, 0.1f, 0.84f}, kWhite, 0.2f);
    for (float side : {-1.0f, 1.0f}) {
        d.Add(MeshKind::Sphere, {side * 0.14f, 2.38f, -0.3f}, {0.18f, 0.14f, 0.1f}, kWhite, 0.5f);
        d.Add(MeshKind::Sphere, {side * 0.14f, 2.38f, -0.35f}, {0.07f, 0.07f, 0.05f}, kInk, 0.5f);
    }
    d.Add(MeshKind::Cylinder, {0, 2.62f, 0}, {0.9f, 0.04f, 0.9f}, kInk, 0.2f);
    d.Add(MeshKind::Cylinder, {0, 2.75f, 0}, {0.6f, 0.12f, 0.6f}, kInk, 0.2f);
    d.Add(MeshKind::Sphere, {-0.2f, 1.3f, 0.55f}, {0.9f, 1.0f, 0.7f}, Color(0.72f, 0.55f, 0.32f, 1), 0.1f);
    root.AddComponent<BlobShadow>(1.0f, 0.3f);
}

// A hammer that slams down on the lane: the root's animator lifts and drops its child 0, the
// head "HammerCube" (a moving obstacle), and puffs at each strike.
void BuildHammer(GameObject& root) {
    GameObject* headPart = Mesh(root, "HammerCube", MeshShape::Box, "hammer", Color(0.45f, 0.3f, 0.6f, 1),
                                Vec3(0, 0.6f, 0), Vec3(2.2f, 1.2f, 1.2f));
    headPart->tag = "Obstacle";
    headPart->AddComponent<HazardContact>();
    Trigger(*headPart, Vec3(1, 1, 1));
    Mesh(*headPart, "Handle", MeshShape::Cylinder, "hammer_handle", kWood, Vec3(0, 2.2f, 0), Vec3(0.12f, 3.5f, 0.12f));
    // Its shadow darkens as it drops: the warning before the blow.
    BlobShadow* shadow = headPart->AddComponent<BlobShadow>(1.6f, 0.45f);
    shadow->fadeHeight = 6.0f;
    MeshBatch& face = Decor(*headPart);
    face.Add(MeshKind::Box, {0, -0.45f, 0}, {1.04f, 0.14f, 1.04f}, kSteel, 0.9f);
    face.Add(MeshKind::Box, {0, 0.1f, 0}, {1.03f, 0.2f, 1.03f}, kYellow, 0.4f);
    auto* puff = root.AddComponent<ParticleSystem>();
    puff->startColor = Color(0.95f, 0.9f, 0.85f, 1);
    puff->burstCount = 16;
    auto* hammer = root.AddComponent<Hammer>();
    hammer->_Hammer = puff;
    auto* anim = root.AddComponent<Animator>();
    anim->AddClip(AnimationClip("Strike", true)
                      .Position("HammerCube", {{0, Vec3(0, 4, 0)}, {0.9f, Vec3(0, 4, 0)}, {1.1f, Vec3(0, 0.6f, 0)},
                                               {1.6f, Vec3(0, 0.6f, 0)}, {2.4f, Vec3(0, 4, 0)}})
                      .Event(1.1f, "playparticle")
                      .SetLength(2.4f));
    // A gantry over the lane and stripes where it lands.
    MeshBatch& d = Decor(root);
    for (float side : {-1.0f, 1.0f})
        d.Add(MeshKind::Box, {side * 2.0f, 3.5f, 0.9f}, {0.35f, 7.0f, 0.35f}, kInk, 0.3f);
    d.Add(MeshKind::Box, {0, 7.0f, 0.9f}, {4.4f, 0.4f, 0.4f}, kInk, 0.3f);
    WarningStripes(d, 3.2f, 1.6f, kYellow, kInk);
}

void BuildTrampoline(GameObject& root) {
    root.tag = "Trampoline";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2.2f, 1, 2.2f), Vec3(0, 0.4f, 0));
    root.AddComponent<Trampoline>();
    root.transform().localScale = Vec3(1);
    // A round pad in a white ring on short legs, its volume's size.
    MeshBatch& d = Decor(root);
    d.Add(MeshKind::Cylinder, {0, 0.38f, 0}, {2.1f, 0.05f, 2.1f}, Color(0.2f, 0.75f, 0.9f, 1), 0.5f);
    d.Add(MeshKind::Torus, {0, 0.4f, 0}, {2.6f, 0.9f, 2.6f}, kWhite, 0.6f);
    for (int i = 0; i < 4; ++i) {
        const float a = 0.785f + 1.5708f * static_cast<float>(i);
        d.Add(MeshKind::Cylinder, {1.05f * std::cos(a), 0.18f, 1.05f * std::sin(a)}, {0.14f, 0.18f, 0.14f}, kInk, 0.2f);
    }
    root.AddComponent<BlobShadow>(1.4f, 0.3f);
}

// The unicorn on its button: "Hit" plays the blow, which calls UnicornHitEvent when the figure
// bursts and AnimCompletetEvent at its end. Children: 0 "UnicornRod", 1 "Unicorn" (the figure),
// 2 "UnicornParticle" (hidden until the blow), 3 "Stick".
void BuildUnicorn(GameObject& root) {
    root.tag = "Unicorn_Button";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.6f, 1, 1.6f), Vec3(0, 0.5f, 0));
    auto* script = root.AddComponent<UnicornScript>();
    script->UnicornRod = Mesh(root, "UnicornRod", MeshShape::Cylinder, "unicorn_rod", Color(1, 0.85f, 0.3f, 1),
                              Vec3(0, 1.5f, 0), Vec3(0.1f, 3, 0.1f));
    script->Unicorn = Mesh(root, "Unicorn", MeshShape::Sphere, "unicorn", Color(0.95f, 0.8f, 1, 1), Vec3(0, 3.2f, 0),
                           Vec3(1.4f, 1.1f, 1));
    GameObject* puff = root.world().CreateGameObject("UnicornParticle", &root.transform());
    puff->transform().localPosition = Vec3(0, 3.2f, 0);
    auto* burst = puff->AddComponent<ParticleSystem>();
    burst->startColor = Color(1, 0.6f, 0.9f, 1);
    burst->burstCount = 30;
    burst->playOnAwake = true;
    puff->SetActive(false);
    script->UnicornParticle = puff;
    script->Stick = Mesh(root, "Stick", MeshShape::Box, "unicorn_stick", Color(0.9f, 0.9f, 0.9f, 1), Vec3(0, 0.1f, 0),
                         Vec3(1.4f, 0.2f, 1.4f));
    auto* anim = root.AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    anim->AddClip(AnimationClip("Blow")
                      .Scale("Unicorn", {{0, Vec3(1.4f, 1.1f, 1)}, {0.3f, Vec3(2, 1.6f, 1.5f)}})
                      .Event(0.3f, "UnicornHitEvent")
                      .Event(0.8f, "AnimCompletetEvent"));
    anim->SetController(ClipRules().OnBool("Hit", true, "Blow"));
    root.AddComponent<BlobShadow>(1.0f, 0.3f);
}

void BuildCashPickup(GameObject& root) {
    root.tag = "Cash";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.2f, 1.2f, 1.2f), Vec3(0, 0, 0));
    root.AddComponent<RotateModel>()->rotaionAngles = Vec3(0, 1, 0);
    Mesh(root, "Bill", MeshShape::Box, "cash", Color(0.35f, 0.8f, 0.4f, 1), Vec3(0), Vec3(1, 0.5f, 0.08f));
    AddSparkles(root, Color(1, 0.92f, 0.4f, 1));
    root.AddComponent<BlobShadow>(0.6f, 0.3f)->fadeHeight = 3.0f;
}

void BuildMagnetPickup(GameObject& root) {
    root.tag = "Magnet";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.4f, 1.4f, 1.4f), Vec3(0, 0, 0));
    root.AddComponent<RotateModel>()->rotaionAngles = Vec3(0, 1, 0);
    Mesh(root, "Horseshoe", MeshShape::Torus, "magnet", Color(0.9f, 0.15f, 0.2f, 1), Vec3(0), Vec3(1, 1, 0.4f));
    Mesh(root, "TipLeft", MeshShape::Box, "magnet_tip", kSteel, Vec3(-0.4f, -0.45f, 0), Vec3(0.2f, 0.25f, 0.25f));
    Mesh(root, "TipRight", MeshShape::Box, "magnet_tip", kSteel, Vec3(0.4f, -0.45f, 0), Vec3(0.2f, 0.25f, 0.25f));
    AddSparkles(root, Color(1, 0.55f, 0.6f, 1));
    root.AddComponent<BlobShadow>(0.7f, 0.3f)->fadeHeight = 3.0f;
}

// A stall beside the track: a donut that touches its counter is gone. Its sign turns.
void BuildShopStall(GameObject& root) {
    root.tag = "Shop";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(3, 2, 3), Vec3(0, 1, 0));
    Mesh(root, "Counter", MeshShape::Box, "stall", Color(1, 0.75f, 0.4f, 1), Vec3(0, 0.6f, 0), Vec3(3, 1.2f, 2.5f));
    Mesh(root, "Awning", MeshShape::Box, "stall_awning", Color(0.95f, 0.35f, 0.5f, 1), Vec3(0, 2.6f, 0), Vec3(3.4f, 0.2f, 3));
    GameObject* sign = Mesh(root, "Sign", MeshShape::Torus, "stall_sign", Color(1, 0.6f, 0.75f, 1), Vec3(0, 3.4f, 0),
                            Vec3(1, 1, 0.3f));
    sign->AddComponent<RotateSprite>()->speed = 60.0f;
    root.AddComponent<BlobShadow>(2.0f, 0.25f);
}

}  // namespace

std::vector<HazardTemplate> HazardTemplates() {
    // Every track template's trigger box may be sized by the level; on the moving block and the
    // hammer that box is the tagged child's.
    const std::string box = "BoxCollider";
    return {{Prefab("CubeBlock", BuildCubeBlock), "Obstacle", {box}},
            {Prefab("MovingCube", BuildMovingCube), "Untagged", {box, "SideMover"}},
            {Prefab("Crate", BuildCrate), "Obstacle", {box}},
            {Prefab("KnifeGate", BuildKnifeGate), "Drop", {box}},
            {Prefab("Fork", BuildFork), "Fork", {box}},
            {Prefab("Fire", BuildFire), "Redfire", {box}},
            {Prefab("Thief", BuildThief), "Thief", {box}},
            {Prefab("Hammer", BuildHammer), "Untagged", {box}},
            {Prefab("Trampoline", BuildTrampoline), "Trampoline", {box, "Trampoline"}},
            {Prefab("Unicorn", BuildUnicorn), "Unicorn_Button", {box}},
            {Prefab("CashPickup", BuildCashPickup), "Cash", {box, "RotateModel"}},
            {Prefab("MagnetPickup", BuildMagnetPickup), "Magnet", {box, "RotateModel"}},
            {Prefab("ShopStall", BuildShopStall), "Shop", {box, "RotateSprite"}}};
}

}  // namespace fl
