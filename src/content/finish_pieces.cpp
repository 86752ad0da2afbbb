/*
 * Assembles the level-end templates from primitive shapes, triggers, animators and empty marker
 * objects. Small helpers create each child under a given parent, and one build function per
 * template fills its root. FinishTemplates pairs those functions with the names they are placed
 * by. Child order is part of the contract, because children are looked up by index:
 * CakeGoal::OnEnable, for one, takes children 0 and 2 of its own root. Add new children at the
 * end, or update the lookups too.
 */
#include "content/finish_pieces.h"

#include <map>
#include <memory>
#include <string>

#include "content/templates.h"
#include "level_end/end_level_part.h"
#include "movement/snake_controller.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/ui.h"

namespace fl {

namespace {

using MaterialPtr = std::shared_ptr<Material>;

// The name identifies the shared material, so calls that repeat a name, such as the two for
// "flash" or "eye", pass the same colour and gloss.
MaterialPtr Mat(const std::string& name, Color c, float gloss = 0.2f) { return Templates::SharedMaterial(name, c, gloss); }

// The new object becomes the parent's last child, so the order of calls sets the child indices. A
// hidden child still takes an index.
GameObject* Child(GameObject& parent, const char* name, Vec3 pos = Vec3(0), bool shown = true) {
    GameObject* g = parent.world().CreateGameObject(name, &parent.transform());
    g->transform().localPosition = pos;
    g->SetActive(shown);
    return g;
}

// The scale sits on the object itself, so anything later parented to it would be stretched too;
// group pieces under a plain Child instead.
GameObject* Mesh(GameObject& parent, const char* name, MeshShape shape, const MaterialPtr& m, Vec3 pos, Vec3 scale,
                 bool shown = true) {
    GameObject* g = Child(parent, name, pos, shown);
    g->transform().localScale = scale;
    g->AddComponent<MeshRenderer>(shape)->SetSharedMaterial(m);
    return g;
}

// Returns the box so that callers can lift its centre: a height of 2 centred at y = 1 reaches from
// the ground to 2, instead of half below it.
BoxCollider* Trigger(GameObject& g, Vec3 size) {
    auto* box = g.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return box;
}

// The track is centred on x = 0, so its edge is at 12 / 2 = 6. A counter at 7.5, 2.5 wide, spans
// 6.25 to 8.75 and stands just clear of it.
constexpr float kTrackWidth = 12.0f;

// A customer figure: body and head; it droops when its station got no donut.
GameObject* Customer(GameObject& station) {
    GameObject* c = Child(station, "Customer");
    Mesh(*c, "Body", MeshShape::Cylinder, Mat("customer_body", Color(0.35f, 0.55f, 0.95f, 1)), Vec3(0, 1.2f, 0),
         Vec3(1.0f, 1.2f, 1.0f));
    Mesh(*c, "Head", MeshShape::Sphere, Mat("customer_head", Color(1, 0.85f, 0.7f, 1)), Vec3(0, 2.6f, 0), Vec3(0.9f));
    auto* anim = c->AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    anim->AddClip(AnimationClip("NoDonut").Rotation("", {{0, {0, 0, 0}}, {0.4f, {25, 0, 0}}}));
    anim->SetController(ClipRules().OnBool("NoDonut", true, "NoDonut"));
    anim->SetEnabled(false);  // holds no pose until the flag asks for the droop
    return c;
}

// One station spanning the track. Before the finish is shown its children are
// 0 Counter, 1 Customer, 2 FlashA, 3 FlashB, 4 Sign, 5 DropB; showing puts the first drop point
// in as child 1. The first hand-over moves that drop point under the customer, so for the
// second one child 2 is FlashA (the second drop point's holder) and child 3 is FlashB.
GameObject* Station(GameObject& finish, const char* name, float z) {
    GameObject* s = Child(finish, name, Vec3(0, 0, z));
    Trigger(*s, Vec3(kTrackWidth, 2, 1.5f))->center = Vec3(0, 1, 0);
    Mesh(*s, "Counter", MeshShape::Box, Mat("counter", Color(0.95f, 0.75f, 0.45f, 1)), Vec3(kTrackWidth / 2 + 1.5f, 0.5f, 0),
         Vec3(2.5f, 1, 2));
    Customer(*s);
    Mesh(*s, "FlashA", MeshShape::Sphere, Mat("flash", Color(1, 1, 0.6f, 0.8f), 1.0f), Vec3(kTrackWidth / 2 + 1.5f, 2, 0),
         Vec3(1.5f), false);
    Mesh(*s, "FlashB", MeshShape::Sphere, Mat("flash", Color(1, 1, 0.6f, 0.8f), 1.0f), Vec3(kTrackWidth / 2 + 1.5f, 2, 0),
         Vec3(1.8f), false);
    Mesh(*s, "Sign", MeshShape::Box, Mat("sign", Color(1, 0.4f, 0.55f, 1)), Vec3(kTrackWidth / 2 + 1.5f, 3.6f, 0.8f),
         Vec3(2.4f, 0.8f, 0.1f));
    Child(*s, "DropB", Vec3(kTrackWidth / 2 + 2.0f, 1.3f, -0.4f));
    return s;
}

// The stations and the end line lie 10 apart, so their triggers cannot overlap: they cover z from
// -0.75 to 0.75, 9.25 to 10.75 and 19.5 to 20.5.
void BuildFinish(GameObject& root) {
    auto* part = root.AddComponent<EndLevelPart>();
    GameObject* s1 = Station(root, "Station1", 0);
    GameObject* s2 = Station(root, "Station2", 10);
    GameObject* line = Child(root, "EndLine", Vec3(0, 0, 20));
    Trigger(*line, Vec3(kTrackWidth, 2, 1))->center = Vec3(0, 1, 0);
    Mesh(*line, "Line", MeshShape::Box, Mat("end_line", Color(1, 1, 1, 1)), Vec3(0, 0.02f, 0), Vec3(kTrackWidth, 0.05f, 1));
    Mesh(*line, "Flash", MeshShape::Box, Mat("end_flash", Color(1, 0.95f, 0.4f, 0.9f), 1.0f), Vec3(0, 0.1f, 0),
         Vec3(kTrackWidth, 0.2f, 1.4f), false);
    GameObject* d1 = Child(root, "DropA1");
    GameObject* d2 = Child(root, "DropA2");
    // Both lists run in station order; keep them the same length and order when adding a station.
    part->targets = {d1, d2};
    part->finish = {s1, s2};
    part->endline = line;
    // In a station's space this is (7, 1.3, 0.4), above the counter's top at y = 1. DropB is at
    // (8, 1.3, -0.4), so the two donuts of a station land side by side.
    part->targetPos = Vec3(kTrackWidth / 2 + 1.0f, 1.3f, 0.4f);
    part->characterPos = Vec3(kTrackWidth / 2 + 3.0f, 0, 0);
    part->characterRot = Vec3(0, -90, 0);
}

void BuildSellGate(GameObject& root) {
    // The tag and the trigger share the root, so whatever touches the trigger finds the tag on the
    // object it touched.
    root.tag = "Sell";
    Trigger(root, Vec3(4, 2, 1))->center = Vec3(0, 1, 0);
    Child(root, "FlingPoint", Vec3(3, 1, 1));  // the donut is flung this way
    const MaterialPtr m = Mat("sell_gate", Color(0.2f, 0.8f, 0.35f, 1));
    Mesh(root, "PostLeft", MeshShape::Box, m, Vec3(-2, 1.5f, 0), Vec3(0.3f, 3, 0.3f));
    Mesh(root, "PostRight", MeshShape::Box, m, Vec3(2, 1.5f, 0), Vec3(0.3f, 3, 0.3f));
    // The posts' centres are 4 apart and each is 0.3 thick, so a width of 4.3 ends flush with
    // their outer faces.
    Mesh(root, "Bar", MeshShape::Box, Mat("sell_bar", Color(1, 0.85f, 0.2f, 1)), Vec3(0, 3, 0), Vec3(4.3f, 0.5f, 0.3f));
}

// The item size must suit the blocks stacked here: 1.0 for the cake, 0.3 for the face, whose base
// is 0.3 high as well.
GameObject* Tower(GameObject& parent, Vec3 at, float item) {
    GameObject* t = Child(parent, "BlockTower", at);
    auto* layout = t->AddComponent<LayoutGroup>();
    layout->direction = LayoutDirection::BottomToTop;
    layout->itemSize = item;
    layout->spacing = 0.1f;
    return t;
}

void BuildCakeGoal(GameObject& root) {
    root.AddComponent<CakeGoal>();
    Child(root, "TestCube", Vec3(0, 2.5f, 0));  // where the donuts land: childless
    // The tiers hang under one holder so that they take a single index. Placed directly on the
    // root they would push the tower from child 2 to child 3, and CakeGoal would hand the head the
    // wrong object.
    GameObject* cake = Child(root, "Cake");
    Mesh(*cake, "Tier1", MeshShape::Cylinder, Mat("cake1", Color(1, 0.8f, 0.85f, 1)), Vec3(0, 0.6f, 0), Vec3(6, 1.2f, 6));
    Mesh(*cake, "Tier2", MeshShape::Cylinder, Mat("cake2", Color(1, 0.95f, 0.9f, 1)), Vec3(0, 1.6f, 0), Vec3(4, 0.8f, 4));
    Tower(root, Vec3(5, 0, 0), 1.0f);
}

// A face that eats: its mouth opens on blend shape 2; 0 and 1 are the hot and happy looks.
void BuildFace(GameObject& root) {
    GameObject* face = Child(root, "Face", Vec3(0, 4, 2));
    face->tag = "Face1";
    face->transform().localScale = Vec3(8, 8, 4);
    // The Mesh helper adds a plain MeshRenderer; the face needs the skinned kind for its blend
    // shapes.
    face->AddComponent<SkinnedMeshRenderer>(MeshShape::Sphere)->SetSharedMaterial(Mat("face", Color(1, 0.8f, 0.6f, 1)));
    auto* anim = face->AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    // The keys hold full scales, not factors, so the first and last must match the face's own (8,
    // 8, 4); change one without the other and the face jumps in size when the clip starts.
    anim->AddClip(AnimationClip("Hot", true).Scale("", {{0, {8, 8, 4}}, {0.15f, {8.4f, 7.8f, 4}}, {0.3f, {8, 8, 4}}}));
    anim->SetController(ClipRules().OnBool("Hot", true, "Hot"));
    anim->SetEnabled(false);
    // Offsets and sizes are multiplied by the face's scale: x = -0.2 becomes -1.6, z = -0.45
    // becomes -1.8, and a 0.1 eye comes out 0.8 wide and 0.4 deep.
    Mesh(*face, "EyeLeft", MeshShape::Sphere, Mat("eye", Color(0.1f, 0.1f, 0.1f, 1)), Vec3(-0.2f, 0.2f, -0.45f), Vec3(0.1f));
    Mesh(*face, "EyeRight", MeshShape::Sphere, Mat("eye", Color(0.1f, 0.1f, 0.1f, 1)), Vec3(0.2f, 0.2f, -0.45f), Vec3(0.1f));
    auto* hot = Child(*face, "HotSteam", Vec3(0, 0.5f, 0))->AddComponent<ParticleSystem>();
    hot->startColor = Color(1, 0.3f, 0.1f, 1);
    auto* happy = Child(*face, "HappyStars", Vec3(0, 0.5f, 0))->AddComponent<ParticleSystem>();
    happy->startColor = Color(1, 0.9f, 0.3f, 1);
}

void BuildFaceEnd(GameObject& root) {
    auto* anim = root.AddComponent<Animator>();
    anim->AddClip(AnimationClip("Idle"));
    anim->AddClip(AnimationClip("End").Position("", {{0, {0, 0, 0}}, {0.5f, {0, 0.5f, 0}}, {1, {0, 0, 0}}}));
    anim->SetController(ClipRules().OnBool("End", true, "End"));
    anim->SetEnabled(false);
    Child(root, "TestCube", Vec3(0, 3, 0));  // the mouth
    Child(root, "CamTarget", Vec3(0, 3, -4));
    GameObject* tower = Tower(root, Vec3(-7, 0, 0), 0.3f);
    // As the tower's first child the base is the lowest item of the bottom-to-top layout, with
    // later blocks above it.
    Mesh(*tower, "Base", MeshShape::Box, Mat("tower_base", Color(0.9f, 0.9f, 0.95f, 1)), Vec3(0), Vec3(1.5f, 0.3f, 1.5f));
    BuildFace(root);
}

}  // namespace

// Runs each time the goal is enabled, so the goal shown last is the one the head uses. Without a
// head in the world nothing is set, and a missing child leaves the head's earlier value alone.
void CakeGoal::OnEnable() {
    SnakeController* head = gameObject().world().FindObjectOfType<SnakeController>();
    if (!head) return;
    if (Transform* goal = transform().GetChild(0)) head->mouth = &goal->gameObject();
    if (Transform* tower = transform().GetChild(2)) head->blockLayout = &tower->gameObject();
}

std::vector<Prefab> FinishTemplates() {
    return {Prefab("Finish", BuildFinish), Prefab("SellGate", BuildSellGate), Prefab("CakeGoal", BuildCakeGoal),
            Prefab("FaceEnd", BuildFaceEnd)};
}

}  // namespace fl
