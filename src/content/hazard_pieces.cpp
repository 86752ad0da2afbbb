#include "content/hazard_pieces.h"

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

const Color kRed(0.85f, 0.2f, 0.25f, 1);
const Color kSteel(0.75f, 0.78f, 0.82f, 1);
const Color kWood(0.62f, 0.42f, 0.25f, 1);

// A block that stays where it is. The name says "Cube": a shield stops it instead of breaking it.
void BuildCubeBlock(GameObject& root) {
    root.tag = "Obstacle";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2, 1.6f, 1), Vec3(0, 0.8f, 0));
    root.AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Templates::SharedMaterial("obstacle", kRed, 0.3f));
    root.transform().localScale = Vec3(1);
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
    }
}

// A wall of blades across the track: the head jumps it, a donut that touches it is cut.
void BuildKnifeGate(GameObject& root) {
    root.tag = "Drop";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(12, 1.6f, 0.6f), Vec3(0, 0.8f, 0));
    for (int i = 0; i < 5; ++i)
        Mesh(root, "Blade", MeshShape::Box, "blade", kSteel, Vec3(-4.8f + 2.4f * static_cast<float>(i), 0.8f, 0),
             Vec3(0.15f, 1.6f, 0.5f));
}

void BuildFork(GameObject& root) {
    root.tag = "Fork";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.2f, 1.5f, 1.2f), Vec3(0, 0.75f, 0));
    Mesh(root, "Handle", MeshShape::Cylinder, "fork", kSteel, Vec3(0, 1.2f, 0), Vec3(0.15f, 1.2f, 0.15f));
    for (int i = 0; i < 3; ++i)
        Mesh(root, "Tine", MeshShape::Cylinder, "fork", kSteel, Vec3(-0.25f + 0.25f * static_cast<float>(i), 0.35f, 0),
             Vec3(0.06f, 0.6f, 0.06f));
}

void BuildFire(GameObject& root) {
    root.tag = "Redfire";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2, 1.2f, 1.5f), Vec3(0, 0.6f, 0));
    Mesh(root, "Grill", MeshShape::Box, "grill", Color(0.25f, 0.25f, 0.28f, 1), Vec3(0, 0.05f, 0), Vec3(2, 0.1f, 1.5f));
    Mesh(root, "Flame", MeshShape::Cone, "flame", Color(1, 0.45f, 0.1f, 1), Vec3(0, 0.5f, 0), Vec3(1.2f, 0.9f, 1));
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
    Mesh(root, "Body", MeshShape::Cylinder, "thief", Color(0.2f, 0.2f, 0.25f, 1), Vec3(0, 1, 0), Vec3(0.8f, 2, 0.8f));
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
}

void BuildTrampoline(GameObject& root) {
    root.tag = "Trampoline";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(2.2f, 1, 2.2f), Vec3(0, 0.4f, 0));
    root.AddComponent<Trampoline>();
    root.AddComponent<MeshRenderer>(MeshShape::Cylinder)
        ->SetSharedMaterial(Templates::SharedMaterial("trampoline", Color(0.2f, 0.75f, 0.9f, 1), 0.5f));
    root.transform().localScale = Vec3(1);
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
}

void BuildCashPickup(GameObject& root) {
    root.tag = "Cash";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.2f, 1.2f, 1.2f), Vec3(0, 0, 0));
    root.AddComponent<RotateModel>()->rotaionAngles = Vec3(0, 1, 0);
    Mesh(root, "Bill", MeshShape::Box, "cash", Color(0.35f, 0.8f, 0.4f, 1), Vec3(0), Vec3(1, 0.5f, 0.08f));
}

void BuildMagnetPickup(GameObject& root) {
    root.tag = "Magnet";
    root.AddComponent<HazardContact>();
    Trigger(root, Vec3(1.4f, 1.4f, 1.4f), Vec3(0, 0, 0));
    root.AddComponent<RotateModel>()->rotaionAngles = Vec3(0, 1, 0);
    Mesh(root, "Horseshoe", MeshShape::Torus, "magnet", Color(0.9f, 0.15f, 0.2f, 1), Vec3(0), Vec3(1, 1, 0.4f));
    Mesh(root, "TipLeft", MeshShape::Box, "magnet_tip", kSteel, Vec3(-0.4f, -0.45f, 0), Vec3(0.2f, 0.25f, 0.25f));
    Mesh(root, "TipRight", MeshShape::Box, "magnet_tip", kSteel, Vec3(0.4f, -0.45f, 0), Vec3(0.2f, 0.25f, 0.25f));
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
