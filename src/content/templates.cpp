/*
 * Builds the game's scene objects in code: donuts, stacked pieces, gates, a billboard and small UI
 * prefabs. Each prefab pairs a name with a builder that fills an empty root object, and a
 * catalogue constructed on first use keeps most of them along with the tags and component names
 * that lookups answer from. Builders take their materials by name from one shared cache, so the
 * first colour given for a name is the one that stays. After a gate copy has its level settings,
 * ShowWhatTheGateAdds finds the sign and arch parts by child name and changes them to match.
 */
#include "content/templates.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "chain/pickup_movement.h"
#include "chain/snake_body.h"
#include "chain/trigger_script.h"
#include "content/finish_pieces.h"
#include "content/hazard_pieces.h"
#include "platform/animator.h"
#include "content/ui_builders.h"
#include "game_flow/in_game_ads.h"
#include "platform/physics.h"
#include "platform/render_components.h"
#include "platform/ui.h"

namespace fl {

namespace {

using MaterialPtr = std::shared_ptr<Material>;

// The name alone picks the material: once a name is in the cache, a later call with another colour
// or gloss gets the first material back. A new colour therefore needs a new name.
MaterialPtr Mat(const std::string& name, Color c, float gloss = 0.0f) { return Templates::SharedMaterial(name, c, gloss); }

// Position and scale are local to the parent, so a parent's scale also applies to its parts. A
// part that is not shown is still created in full and only switched off at the end, which keeps
// child indexes the same for every variant and lets scripts hold pointers to parts that appear
// later.
GameObject* Part(GameObject& parent, const char* name, MeshShape shape, const MaterialPtr& m, Vec3 pos, Vec3 scale,
                 bool shown, const char* meshName = "") {
    GameObject* g = parent.world().CreateGameObject(name, &parent.transform());
    g->transform().localPosition = pos;
    g->transform().localScale = scale;
    auto* r = g->AddComponent<MeshRenderer>(shape, meshName);
    r->SetSharedMaterial(m);
    g->SetActive(shown);
    return g;
}

// The two mesh fields describe both the body and the icing top, which is the same shape squashed
// and raised. The struct is copied into the prefab's builder, but bodyMesh is only a pointer, so
// it has to point to text that outlives the catalogue, such as a string literal.
struct DonutLook {
    MeshShape bodyShape;
    const char* bodyMesh;
    Color dough;
    Color icing;
    bool dough_only;  // the raw-dough shape: no icing, a pale ball
};

// The donut layout every shape shares; the children by index are listed in the catalogue.
void BuildDonut(GameObject& root, const DonutLook& look) {
    root.tag = "Coin";
    auto* box = root.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(1.6f, 0.8f, 1.6f);
    auto* rb = root.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* body = root.AddComponent<SnakeBody>();
    root.AddComponent<PickupMovement>();
    // A component, not a child: a donut's value counts its shown children.
    root.AddComponent<BlobShadow>(0.85f, 0.32f);

    // Common width of the donut parts, equal to the trigger box's 1.6 in x and z. The icing top,
    // for example, comes out 1.6 * 0.98 = 1.568 wide with a height scale of 1.6 * 0.45 = 0.72.
    const float s = 1.6f;
    // The key includes the root's name, so all copies of one template share a material while
    // differently coloured templates stay apart. The root must already carry the template name
    // here, because BuildDonutPreview composes the same keys from it.
    const MaterialPtr dough = Mat(std::string("dough_") + root.name, look.dough, 0.2f);
    const MaterialPtr icing = Mat(std::string("icing_") + root.name, look.icing, 0.8f);
    // 0: the unfried overlay, 1: the top with the fork mark, 2: the body, 3: the glaze pair.
    body->m_frame = Part(root, "Frame", MeshShape::Torus, Mat("frame", Color(1, 0.93f, 0.82f, 1), 0.1f),
                         Vec3(0, 0.02f, 0), Vec3(s * 1.02f, s * 0.3f, s * 1.02f), !look.dough_only);
    // Raw dough gets its Frame and Top too, merely switched off. Leaving them out would move Body
    // and the glaze pair from indexes 2 and 3 down to 0 and 1.
    GameObject* top = Part(root, "Top", look.bodyShape, icing, Vec3(0, 0.12f, 0), Vec3(s * 0.98f, s * 0.45f, s * 0.98f),
                           !look.dough_only, look.bodyMesh);
    Part(*top, "ForkMark", MeshShape::Box, Mat("fork", Color(0.6f, 0.6f, 0.65f, 1)), Vec3(0, 0.6f, 0.3f),
         Vec3(0.1f, 0.05f, 0.5f), false);
    // Raw dough is a flattened ball, 1.44 wide and 0.88 high in scale; the other looks use their
    // own mesh at the full 1.6. Both branches name the part Body and fill the same child slot.
    if (look.dough_only)
        Part(root, "Body", MeshShape::Sphere, dough, Vec3(0, 0, 0), Vec3(s * 0.9f, s * 0.55f, s * 0.9f), true);
    else
        Part(root, "Body", look.bodyShape, dough, Vec3(0, 0, 0), Vec3(s, s, s), true, look.bodyMesh);
    // An empty parent with no renderer groups the two rings, so they take up one child index and
    // can be switched together. The rings are see-through and differ slightly in height and width,
    // so they do not share a surface.
    GameObject* glaze = root.world().CreateGameObject("Glaze", &root.transform());
    Part(*glaze, "GlazeInner", MeshShape::Torus, Mat("glaze_inner", Color(1, 1, 1, 0.35f), 1.0f), Vec3(0, 0.2f, 0),
         Vec3(s * 0.7f, s * 0.2f, s * 0.7f), true);
    Part(*glaze, "GlazeOuter", MeshShape::Torus, Mat("glaze_outer", Color(1, 1, 1, 0.25f), 1.0f), Vec3(0, 0.22f, 0),
         Vec3(s * 1.0f, s * 0.2f, s * 1.0f), true);

    // From here on the parts start hidden and are handed to SnakeBody by pointer, so their order
    // matters less than that of the first four. Anything new belongs after those four and should
    // start hidden, since a shown child would count towards the donut's value.
    GameObject* bottom = Part(root, "BottomJuice", MeshShape::Torus, Mat("juice_bottom", Color(0.93f, 0.35f, 0.5f, 1), 0.9f),
                              Vec3(0, 0.15f, 0), Vec3(s * 1.03f, s * 0.4f, s * 1.03f), false);
    body->m_bottom_juice = bottom;
    body->m_bottom_mesh = bottom->GetComponent<MeshRenderer>();
    GameObject* topJuice = Part(root, "TopJuice", MeshShape::Torus, Mat("juice_top", Color(0.98f, 0.55f, 0.7f, 1), 0.9f),
                                Vec3(0, 0.3f, 0), Vec3(s * 0.95f, s * 0.3f, s * 0.95f), false);
    body->m_top_juice = topJuice;
    body->m_top_mesh = topJuice->GetComponent<MeshRenderer>();
    body->donutPlate = Part(root, "Plate", MeshShape::Cylinder, Mat("plate", Color(0.97f, 0.97f, 1, 1), 0.5f),
                            Vec3(0, -0.3f, 0), Vec3(s * 1.5f, 0.05f, s * 1.5f), false);
    body->m_cream = Part(root, "Cream", MeshShape::Sphere, Mat("cream_pink", Color(1, 0.7f, 0.8f, 1)), Vec3(0, 0.45f, 0),
                         Vec3(0.7f, 0.35f, 0.7f), false);
    body->m_cream2 = Part(root, "Cream2", MeshShape::Cone, Mat("cream_white", Color(1, 0.98f, 0.95f, 1)), Vec3(0, 0.5f, 0),
                          Vec3(0.6f, 0.45f, 0.6f), false);
    body->m_cream3 = Part(root, "Cream3", MeshShape::Sphere, Mat("cream_choc", Color(0.45f, 0.27f, 0.18f, 1)),
                          Vec3(0, 0.45f, 0), Vec3(0.8f, 0.3f, 0.8f), false);
    body->m_banana = Part(root, "Banana", MeshShape::Cylinder, Mat("banana", Color(1, 0.92f, 0.45f, 1)), Vec3(0.4f, 0.45f, 0),
                          Vec3(0.3f, 0.05f, 0.3f), false);
    body->m_cherry = Part(root, "Cherry", MeshShape::Sphere, Mat("cherry", Color(0.85f, 0.05f, 0.15f, 1), 0.9f),
                          Vec3(0, 0.6f, 0), Vec3(0.3f, 0.3f, 0.3f), false);
    body->m_pine = Part(root, "Pine", MeshShape::Box, Mat("pine", Color(1, 0.8f, 0.2f, 1)), Vec3(-0.4f, 0.45f, 0),
                        Vec3(0.25f, 0.12f, 0.25f), false);
    body->m_bunties = Part(root, "Bunties", MeshShape::Sphere, Mat("bunties", Color(0.4f, 0.8f, 1, 1)), Vec3(0, 0.42f, 0.4f),
                           Vec3(0.15f, 0.08f, 0.15f), false);
    body->m_chocobar = Part(root, "Chocobar", MeshShape::Box, Mat("choco", Color(0.35f, 0.2f, 0.12f, 1)),
                            Vec3(0, 0.42f, -0.4f), Vec3(0.4f, 0.08f, 0.12f), false);
    body->m_strawberry = Part(root, "Strawberry", MeshShape::Cone, Mat("strawberry", Color(0.95f, 0.2f, 0.3f, 1)),
                              Vec3(0.3f, 0.5f, 0.3f), Vec3(0.25f, 0.3f, 0.25f), false);
    body->m_sprinkles = Part(root, "Sprinkles", MeshShape::Torus, Mat("sprinkles", Color(1, 1, 0.6f, 1)), Vec3(0, 0.38f, 0),
                             Vec3(s * 0.9f, s * 0.1f, s * 0.9f), false);

    // Both particle systems sit on the root as components, for the same reason as the shadow: they
    // must not add children. The body keeps a pointer to each, because a lookup by type could not
    // tell the two apart.
    auto* juice = root.AddComponent<ParticleSystem>();
    juice->startColor = Color(0.93f, 0.35f, 0.5f, 1);
    body->juiceParticle = juice;
    auto* drip = root.AddComponent<ParticleSystem>();
    drip->startColor = Color(0.98f, 0.55f, 0.7f, 1);
    drip->burstCount = 8;
    body->drippingParticle = drip;
}

Prefab DonutTemplate(std::string name, DonutLook look) {
    // The look is captured by value because the catalogue passes a temporary that is gone by the
    // time a copy is built.
    return Prefab(std::move(name), [look](GameObject& root) { BuildDonut(root, look); });
}

// A stacked piece: a mesh and its name (the end line counts pieces by name).
Prefab PieceTemplate(std::string name, MeshShape shape, Color c, Vec3 scale) {
    // The name is copied into the builder as well as passed to the prefab, since it is needed
    // again for the material key. The mesh sits on the root itself, so the piece has no children
    // and its size is the root's own scale.
    return Prefab(name, [name, shape, c, scale](GameObject& root) {
        auto* r = root.AddComponent<MeshRenderer>(shape);
        r->SetSharedMaterial(Mat("piece_" + name, c, 0.3f));
        root.transform().localScale = scale;
    });
}


// ---- gates and the stacking volume ----
// Every gate is an arch across the track: two posts, a beam and a see-through curtain in the
// gate's colour, with the trigger volume (12 wide, 3 high, 1 deep) where the curtain hangs.
// What the gate does sits on its root (the TriggerScript), so a level file sets it there.
constexpr float kGateWidth = 12.0f;

void BuildArch(GameObject& root, const std::string& look, Color c) {
    auto* box = root.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->center = Vec3(0, 1.5f, 0);
    box->size = Vec3(kGateWidth, 3, 1);
    // The post material has no look in its key, so every arch shares it; the beam and curtain keys
    // carry the look because their colour differs from gate to gate.
    const MaterialPtr post = Mat("gate_post", Color(0.96f, 0.96f, 0.98f, 1), 0.4f);
    for (float side : {-1.0f, 1.0f})
        Part(root, side < 0 ? "PostLeft" : "PostRight", MeshShape::Box, post, Vec3(side * (kGateWidth / 2 + 0.3f), 1.6f, 0),
             Vec3(0.5f, 3.2f, 0.5f), true);
    Part(root, "Beam", MeshShape::Box, Mat("gate_beam_" + look, c, 0.5f), Vec3(0, 3.3f, 0), Vec3(kGateWidth + 1.1f, 0.5f, 0.6f),
         true);
    Part(root, "Curtain", MeshShape::Box, Mat("gate_curtain_" + look, Color(c.r, c.g, c.b, 0.3f), 0.2f), Vec3(0, 1.5f, 0),
         Vec3(kGateWidth, 3, 0.05f), true);
}

// The system gets an object of its own so that it has its own position below the parent. That
// object owns it; the returned pointer lets the caller store it in a script or adjust it further,
// as the fryer does for its smoke.
ParticleSystem* Burst(GameObject& parent, const char* name, Vec3 at, Color c, int count) {
    GameObject* g = parent.world().CreateGameObject(name, &parent.transform());
    g->transform().localPosition = at;
    auto* p = g->AddComponent<ParticleSystem>();
    p->startColor = c;
    p->burstCount = count;
    return p;
}

// The thing over the lane that tells gates apart at a glance.
struct Ornament {
    // The gate functions fill this by position, so the field order matters. The mesh name is last
    // and may be left out; it is given with MeshShape::Named, as the shape gate does.
    const char* name;
    MeshShape shape;
    Color colour;
    Vec3 position, scale;
    const char* meshName = "";
};

constexpr float kSignWidth = 4.8f;

// The sign's text at the largest size that keeps it on the board (bold capitals run about 0.66 of
// their height wide).
void SetSignText(TextMesh& t, const std::string& text) {
    t.text = text;
    // The board leaves 4.8 - 0.4 = 4.4 for the text. The 12 characters of "+ STRAWBERRY" need 4.4
    // / (0.66 * 12), about 0.56, while the 7 of "+ JUICE" would allow 0.95 and are capped at 0.72.
    // Counting at least one character avoids a division by zero for empty text.
    const float fits = (kSignWidth - 0.4f) / (0.66f * static_cast<float>(std::max<std::size_t>(1, text.size())));
    t.characterSize = std::min(0.72f, fits);
}

// What tells a gate's kind from far down the track, added after everything the gate uses: a
// band of its colour across the lane, coloured caps on its posts and a sign over the beam, tilted
// towards the camera, saying what it adds.
void AddGateSigns(GameObject& root, const std::string& look, Color c, const char* label, float postX, float postTop) {
    // The names Band, CapLeft, CapRight, Banner, Board and Label are looked up again by TintGate
    // and ShowWhatTheGateAdds. A part renamed only here would no longer be found, and the gate
    // would keep its default look without any error.
    const MaterialPtr colour = Mat("gate_band_" + look, c, 0.5f);
    // The band reaches from 0.002 to 0.022 above the root's ground level, so it does not lie in
    // the same plane as a surface at height zero.
    Part(root, "Band", MeshShape::Box, colour, Vec3(0, 0.012f, 0), Vec3(kGateWidth, 0.02f, 1.6f), true);
    for (float side : {-1.0f, 1.0f})
        Part(root, side < 0 ? "CapLeft" : "CapRight", MeshShape::Sphere, colour, Vec3(side * postX, postTop, 0), Vec3(0.85f),
             true);
    // Board and text hang under one tilted parent, so a single rotation turns both and the text
    // stays flat against the board.
    GameObject* sign = root.world().CreateGameObject("Banner", &root.transform());
    sign->transform().localPosition = Vec3(0, postTop + 1.2f, 0);
    sign->transform().SetLocalEulerAngles(Vec3(30, 0, 0));
    // The board takes the gate's colour at 70 percent so the white text stands out. TintGate
    // repeats this factor and the curtain's 0.3 alpha; change them in both places or recoloured
    // gates will look different in kind.
    const Color deep(c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1);
    Part(*sign, "Board", MeshShape::Box, Mat("gate_sign_" + look, deep, 0.3f), Vec3(0), Vec3(kSignWidth, 1.05f, 0.2f), true);
    GameObject* text = root.world().CreateGameObject("Label", &sign->transform());
    // The board is 0.2 deep, so its front face is at -0.1; the text stands 0.05 in front of it and
    // would be buried in the board at zero.
    text->transform().localPosition = Vec3(0, 0, -0.15f);
    auto* t = text->AddComponent<TextMesh>();
    SetSignText(*t, label);
    t->color = Color(1, 1, 1, 1);
}

// An arch tagged "Gate" with its ornament; `fill` adds what the gate does.
Prefab GateTemplate(const char* name, const char* look, Color colour, const char* label, Ornament o,
                    std::function<void(GameObject&)> fill) {
    // Everything is copied into the builder, but look, label and the ornament's names are bare
    // pointers and must be literals. The order fixes the children: four from the arch, the
    // ornament as number 4, then whatever fill adds, and the signs last so that they shift none of
    // the earlier indexes.
    return Prefab(name, [=](GameObject& root) {
        root.tag = "Gate";
        BuildArch(root, look, colour);
        Part(root, o.name, o.shape, Mat(std::string("gate_") + o.name, o.colour, 0.5f), o.position, o.scale, true, o.meshName);
        fill(root);
        AddGateSigns(root, look, colour, label, kGateWidth / 2 + 0.3f, 3.4f);
    });
}

Prefab JuiceGate() {
    return GateTemplate("JuiceGate", "juice", Color(0.93f, 0.35f, 0.5f, 1), "+ JUICE",
                        {"Spout", MeshShape::Cylinder, Color(0.8f, 0.8f, 0.85f, 1), Vec3(0, 2.8f, 0), Vec3(0.5f, 0.6f, 0.5f)},
                        [](GameObject& root) {
                            auto* g = root.AddComponent<TriggerJuice>();
                            // These are defaults that a level may replace. On a donut built here,
                            // child 3 is the glaze pair; material 0 is the first entry of
                            // DonutMaterials, whose colour is the one this gate's arch already
                            // has.
                            g->childIndex = 3;
                            g->materialIndex = 0;
                        });
}

Prefab CreamGate() {
    // The negative y scale turns the cone upside down, so the nozzle points the other way from a
    // plain cone.
    return GateTemplate("CreamGate", "cream", Color(1, 0.6f, 0.78f, 1), "+ CREAM",
                        {"Nozzle", MeshShape::Cone, Color(1, 0.7f, 0.8f, 1), Vec3(0, 2.7f, 0), Vec3(0.6f, -0.8f, 0.6f)},
                        [](GameObject& root) { root.AddComponent<TriggerCream>(); });
}

Prefab ToppingGate() {
    return GateTemplate("ToppingGate", "topping", Color(0.45f, 0.8f, 1, 1), "+ TOPPING",
                        {"Shaker", MeshShape::Cylinder, Color(1, 1, 0.7f, 1), Vec3(0, 2.6f, 0), Vec3(0.7f, 0.9f, 0.7f)},
                        [](GameObject& root) { root.AddComponent<TriggerToppings>(); });
}

// The oil bath under the curtain, and its smoke.
Prefab FryerGate() {
    // The ornament slot is used for the oil itself, a slab on the lane that is 2 deep and so
    // reaches half a unit beyond the 1 deep trigger volume on both sides.
    return GateTemplate("FryerGate", "fryer", Color(0.95f, 0.55f, 0.15f, 1), "FRY IT",
                        {"Oil", MeshShape::Box, Color(0.85f, 0.6f, 0.1f, 0.8f), Vec3(0, 0.02f, 0), Vec3(kGateWidth, 0.04f, 2)},
                        [](GameObject& root) {
                            auto* g = root.AddComponent<TriggerFry>();
                            ParticleSystem* smoke = Burst(root, "SmokeBurst", Vec3(0, 1, 0), Color(0.85f, 0.85f, 0.85f, 0.8f), 30);
                            smoke->startSpeed = 2.5f;
                            smoke->gravityModifier = -0.3f;
                            smoke->startLifetime = 1.0f;
                            g->SmokeBurst = smoke;
                        });
}

// A stack of plates on the beam; "Plate" drops the top one down to the lane and back.
Prefab PlateGate() {
    return GateTemplate(
        "PlateGate", "plate", Color(0.6f, 0.65f, 0.95f, 1), "+ PLATE",
        {"Rack", MeshShape::Box, Color(0.8f, 0.8f, 0.9f, 1), Vec3(0, 3.6f, 0), Vec3(2, 0.1f, 2)}, [](GameObject& root) {
            auto* g = root.AddComponent<TriggerPlate>();
            GameObject* plates = root.world().CreateGameObject("Plates", &root.transform());
            plates->transform().localPosition = Vec3(0, 3.7f, 0);
            const MaterialPtr m = Mat("plate", Color(0.97f, 0.97f, 1, 1), 0.5f);
            // The plates lie 0.08 apart, which puts the top one at 0.16, the resting height both
            // clips use. Only that plate is called TopPlate, since the clips find their target by
            // name; the step and the clip heights must be changed together.
            for (int i = 0; i < 3; ++i)
                Part(*plates, i == 2 ? "TopPlate" : "Plate", MeshShape::Cylinder, m,
                     Vec3(0, 0.08f * static_cast<float>(i), 0), Vec3(1.6f, 0.05f, 1.6f), true);
            // The animator runs only while it serves: the gate switches it on with the trigger,
            // and the serve switches it off once the plate is back on the stack, so a gate
            // waiting for donuts costs the frame nothing.
            auto* anim = plates->AddComponent<Animator>();
            anim->AddClip(AnimationClip("Idle").Position("TopPlate", {{0, {0, 0.16f, 0}}}));
            // Heights are relative to the stack at 3.7, so -2.6 brings the plate to 1.1 above the
            // lane at 0.15 seconds, and it is back by 0.4. The event comes later, at 0.45;
            // switching the animator off before 0.4 would leave the plate hanging on its way up.
            anim->AddClip(AnimationClip("Serve")
                              .Position("TopPlate", {{0, {0, 0.16f, 0}}, {0.15f, {0, -2.6f, 0}}, {0.4f, {0, 0.16f, 0}}})
                              .Event(0.45f, [](Animator& a) { a.SetEnabled(false); }));
            anim->SetController(ClipRules().OnTrigger("Plate", "Serve"));
            anim->SetEnabled(false);
            g->Plates = plates;
            g->plateAnim = anim;
        });
}

// The particle is moved to each donut it turns, so it is a child: moving the gate itself would
// move the volume.
Prefab ShapeGate() {
    return GateTemplate("ShapeGate", "shape", Color(0.75f, 0.5f, 1, 1), "NEW SHAPE",
                        {"Sign", MeshShape::Named, Color(1, 0.9f, 0.4f, 1), Vec3(0, 2.7f, 0), Vec3(1.2f, 0.3f, 1.2f),
                         "donut_star"},
                        [](GameObject& root) {
                            auto* g = root.AddComponent<TriggerShapeChange>();
                            g->shapeIndex = 0;
                            g->shapeParticle = Burst(root, "ShapeParticle", Vec3(0, 0.5f, 0), Color(0.9f, 0.7f, 1, 1), 24);
                        });
}

// Built without GateTemplate because it has no beam or curtain, a lower volume (2 high) and a tag
// of its own. It still gets the signs and is listed among the gates, and AddGate gives it its
// different tag by checking for this name.
Prefab StackVolume() {
    return Prefab("StackVolume", [](GameObject& root) {
        root.tag = "ToppinOG";
        auto* box = root.AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->center = Vec3(0, 1, 0);
        box->size = Vec3(kGateWidth, 2, 1);
        auto* t = root.AddComponent<TrggerIndex>();
        t->indexval = 8;
        t->_fx = Burst(root, "Fx", Vec3(0, 2, 0), Color(1, 0.95f, 0.6f, 1), 16);
        // A chute over the lane that drops the piece.
        const MaterialPtr chute = Mat("stack_chute", Color(0.55f, 0.85f, 0.55f, 1), 0.3f);
        for (float side : {-1.0f, 1.0f})
            Part(root, side < 0 ? "PostLeft" : "PostRight", MeshShape::Box, chute, Vec3(side * (kGateWidth / 2 + 0.3f), 1.4f, 0),
                 Vec3(0.4f, 2.8f, 0.4f), true);
        Part(root, "Chute", MeshShape::Cylinder, chute, Vec3(0, 3, 0), Vec3(1.4f, 0.8f, 1.4f), true);
        AddGateSigns(root, "stack", Color(0.45f, 0.78f, 0.45f, 1), "+ STACK", kGateWidth / 2 + 0.3f, 2.9f);
    });
}

// Everything is keyed by template name. The transparent comparison std::less<> lets the lookups
// search with a string_view without building a string first.
struct Catalogue {
    std::vector<std::string> names;
    std::map<std::string, Prefab, std::less<>> byName;
    std::vector<std::string> changePrefab;  // by index
    std::map<std::string, DonutLook, std::less<>> looks;
    // Kept outside names and byName, so Find does not return it; PricePopup is the way to reach
    // it.
    Prefab popup;

    // What the level loader checks without building a copy: the root's tag and the components
    // a level file may set on it.
    struct Info {
        std::string tag;
        std::vector<std::string> components;
    };
    std::map<std::string, Info, std::less<>> info;
    std::vector<std::string> gates;

    // Names must be unique. For a repeated name the list would hold it twice, byName would keep
    // the first prefab and info would take the second entry. The tag is written here separately
    // from the one the builder sets on the root, so the two have to be kept equal by hand.
    void Add(const Prefab& p, std::string tag = "Untagged", std::vector<std::string> components = {}) {
        names.push_back(p.name());
        byName.emplace(p.name(), p);
        info[p.name()] = Info{std::move(tag), std::move(components)};
    }
    // The component text must match the script's spelling in the code, including TrggerIndex,
    // because HasComponent compares it letter by letter. BoxCollider is listed as well so that a
    // level can adjust the volume.
    void AddGate(const Prefab& p, const char* component) {
        Add(p, p.name() == "StackVolume" ? "ToppinOG" : "Gate", {component, "BoxCollider"});
        gates.push_back(p.name());
    }
    // The look is kept beside the prefab so that BuildDonutPreview can read colours and mesh
    // without building a whole donut.
    void AddDonut(const char* name, const DonutLook& look) {
        Add(DonutTemplate(name, look));
        looks.emplace(name, look);
    }

    Catalogue() {
        const Color dough(0.93f, 0.72f, 0.45f, 1);
        AddDonut("Dounut_Round", {MeshShape::Torus, "", dough, Color(1, 0.6f, 0.75f, 1), false});
        AddDonut("Dounut_Octa", {MeshShape::Named, "donut_octa", dough, Color(0.6f, 0.8f, 1, 1), false});
        AddDonut("Dounut_Heart", {MeshShape::Named, "donut_heart", dough, Color(1, 0.45f, 0.55f, 1), false});
        AddDonut("Dounut_Star", {MeshShape::Named, "donut_star", dough, Color(1, 0.9f, 0.4f, 1), false});
        AddDonut("Dounut_Mint", {MeshShape::Torus, "", dough, Color(0.6f, 0.95f, 0.8f, 1), false});
        AddDonut("Dounut_Choco", {MeshShape::Torus, "", dough, Color(0.45f, 0.28f, 0.2f, 1), false});
        AddDonut("Dounut_Glazed", {MeshShape::Torus, "", dough, Color(1, 0.97f, 0.9f, 1), false});
        AddDonut("Dounut_Unicorn", {MeshShape::Torus, "", dough, Color(0.8f, 0.6f, 1, 1), false});
        AddDonut("Dough_Raw", {MeshShape::Sphere, "", Color(0.98f, 0.9f, 0.75f, 1), Color(1, 1, 1, 1), true});
        // This has to stay directly after the donuts: at this point names holds nothing else, so
        // only they get the Coin tag. Templates added above it would be tagged as well.
        for (const std::string& n : names) info[n].tag = "Coin";

        Add(PieceTemplate("Onion", MeshShape::Torus, Color(0.85f, 0.75f, 0.95f, 1), Vec3(1.2f, 0.8f, 1.2f)));
        Add(PieceTemplate("Pattie", MeshShape::Cylinder, Color(0.45f, 0.25f, 0.15f, 1), Vec3(1.3f, 0.12f, 1.3f)));
        Add(PieceTemplate("Lettuce", MeshShape::Cylinder, Color(0.45f, 0.85f, 0.35f, 1), Vec3(1.4f, 0.05f, 1.4f)));
        Add(PieceTemplate("Tomato", MeshShape::Cylinder, Color(0.95f, 0.25f, 0.2f, 1), Vec3(1.1f, 0.08f, 1.1f)));
        Add(PieceTemplate("Beacon", MeshShape::Box, Color(0.9f, 0.45f, 0.4f, 1), Vec3(1.4f, 0.08f, 0.35f)));
        Add(PieceTemplate("Cheese", MeshShape::Box, Color(1, 0.85f, 0.3f, 1), Vec3(1.3f, 0.05f, 1.3f)));
        Add(PieceTemplate("Cucumber", MeshShape::Cylinder, Color(0.3f, 0.65f, 0.3f, 1), Vec3(0.8f, 0.06f, 0.8f)));
        Add(PieceTemplate("Chilli", MeshShape::Cone, Color(0.9f, 0.1f, 0.1f, 1), Vec3(0.3f, 0.9f, 0.3f)));
        Add(PieceTemplate("Poop", MeshShape::Cone, Color(0.45f, 0.3f, 0.2f, 1), Vec3(0.9f, 0.8f, 0.9f)));
        Add(PieceTemplate("Candy1", MeshShape::Sphere, Color(1, 0.4f, 0.6f, 1), Vec3(0.6f)));
        Add(PieceTemplate("Candy2", MeshShape::Sphere, Color(0.4f, 0.7f, 1, 1), Vec3(0.6f)));
        Add(PieceTemplate("Candy3", MeshShape::Sphere, Color(0.5f, 0.95f, 0.5f, 1), Vec3(0.6f)));
        Add(PieceTemplate("Candy4", MeshShape::Sphere, Color(1, 0.9f, 0.3f, 1), Vec3(0.6f)));
        Add(PieceTemplate("Candy5", MeshShape::Sphere, Color(0.75f, 0.5f, 1, 1), Vec3(0.6f)));

        AddGate(JuiceGate(), "TriggerJuice");
        AddGate(CreamGate(), "TriggerCream");
        AddGate(ToppingGate(), "TriggerToppings");
        AddGate(FryerGate(), "TriggerFry");
        AddGate(PlateGate(), "TriggerPlate");
        AddGate(ShapeGate(), "TriggerShapeChange");
        AddGate(StackVolume(), "TrggerIndex");

        Add(Prefab("Empty", [](GameObject&) {}));
        Add(Prefab("Cube", [](GameObject& root) {
            root.AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Mat("cube", Color(1, 1, 1, 1)));
        }));

        for (const HazardTemplate& h : HazardTemplates()) Add(h.prefab, h.tag, h.components);
        // Finish pieces are recorded with the default tag and no components, so HasComponent
        // answers false for what a level might try to set on them.
        for (const Prefab& p : FinishTemplates()) Add(p);

        // An ad board beside the track: a post and a board (children 0 and 1); InGameAds hides
        // it unless remote configuration allows in-game ads or the level fixes it in place.
        Add(Prefab("Billboard", [](GameObject& root) {
            GameObject* post = root.world().CreateGameObject("Post", &root.transform());
            post->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Mat("billboard_post", Color(0.4f, 0.4f, 0.45f, 1)));
            post->transform().localPosition = Vec3(0, 1.5f, 0);
            post->transform().localScale = Vec3(0.3f, 3, 0.3f);
            // The post is 3 high and ends at 3; the board is 2 high around 4, so its lower edge
            // rests on the top of the post. The post must be created first to keep index 0.
            GameObject* board = root.world().CreateGameObject("Board", &root.transform());
            board->AddComponent<MeshRenderer>(MeshShape::Box)->SetSharedMaterial(Mat("billboard_board", Color(1, 0.55f, 0.2f, 1), 0.4f));
            board->transform().localPosition = Vec3(0, 4, 0);
            board->transform().localScale = Vec3(4, 2, 0.2f);
            root.AddComponent<InGameAds>();
        }));

        // The position in this list is the number by which a prefab is chosen: 0 is Dounut_Round,
        // 8 is Onion, 11 is Dough_Raw. Inserting or sorting would change what existing numbers
        // mean. Each name must match one added above, since ChangePrefabTable uses the result of
        // Find without a check.
        changePrefab = {"Dounut_Round", "Dounut_Octa", "Dounut_Heart", "Dounut_Star", "Dounut_Mint", "Dounut_Choco",
                        "Dounut_Glazed", "Dounut_Unicorn", "Onion", "Pattie", "Lettuce", "Dough_Raw",
                        "Tomato", "Beacon", "Cheese", "Cucumber", "Chilli", "Poop",
                        "Candy1", "Candy2", "Candy3", "Candy4", "Candy5"};

        // The canvas is in world space, so its 3 by 1 size and the 0.8 text size are scene units
        // rather than pixels. The text starts empty and is filled in by whoever shows the popup.
        popup = Prefab("PricePopup", [](GameObject& root) {
            auto* canvas = root.AddComponent<Canvas>();
            canvas->renderMode = RenderMode::WorldSpace;
            auto* rt = root.AddComponent<RectTransform>();
            rt->sizeDelta = Vec2(3, 1);
            Text* amount = AddText(Element(root.world(), root.transform(), "Amount", Vec2(3, 1), Vec2(0, 0)), "", 0.8f);
            // Green gains and red losses over a pink track, a blue sky or a white counter: a dark
            // rim keeps them readable on every one.
            amount->outlineColor = Color(0.08f, 0.1f, 0.14f, 0.9f);
            amount->outlineWidth = 0.05f;
        });
    }
};

const Catalogue& Cat() {
    // Built once, on the first call. The constructor must not get back here, not even through
    // HazardTemplates or FinishTemplates, because entering a static's initialization again on the
    // same thread is undefined. Builders may use the catalogue freely, as they run later.
    static const Catalogue c;
    return c;
}

}  // namespace

std::shared_ptr<Material> Templates::SharedMaterial(const std::string& name, Color c, float gloss) {
    // Materials stay here for the rest of the process and are shared by every object that asked
    // for the name, so editing one changes them all. To recolour a single object, give it another
    // material, as Recolour does. The map has no lock, so calls must not overlap between threads.
    static std::map<std::string, std::shared_ptr<Material>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    return cache[name] = Material::Create(name, c, gloss);
}

// Builds only the body and icing, with no collider, scripts or hidden parts. An unknown name
// leaves the root empty and reports nothing. Whichever of preview and template runs first creates
// the shared materials; both take the colours from the same look, so the order makes no
// difference.
void Templates::BuildDonutPreview(GameObject& root, std::string_view donutName) {
    const auto& looks = Cat().looks;
    const auto it = looks.find(donutName);
    if (it == looks.end()) return;
    const DonutLook& look = it->second;
    const float s = 1.6f;
    const std::string name(donutName);
    // The same materials as the template's, so the preview is the donut the chain will wear.
    Part(root, "Body", look.dough_only ? MeshShape::Sphere : look.bodyShape, Mat("dough_" + name, look.dough, 0.2f),
         Vec3(0, 0, 0), Vec3(s, s, s), true, look.dough_only ? "" : look.bodyMesh);
    if (!look.dough_only)
        Part(root, "Top", look.bodyShape, Mat("icing_" + name, look.icing, 0.8f), Vec3(0, 0.12f, 0),
             Vec3(s * 0.98f, s * 0.45f, s * 0.98f), true, look.bodyMesh);
}

namespace {

// Searches direct children only and returns the first match, which is why the sign's parts are
// reached in two steps, Banner first and then Board or Label.
GameObject* ChildNamed(GameObject& g, std::string_view name) {
    for (int i = 0; i < g.transform().childCount(); ++i)
        if (GameObject& c = g.transform().GetChild(i)->gameObject(); c.name == name) return &c;
    return nullptr;
}

// Takes null so that a failed ChildNamed lookup can be passed straight in, and leaves objects
// without a renderer alone. It swaps the material instead of editing its colour, since other gates
// share the old one.
void Recolour(GameObject* g, const MaterialPtr& m) {
    if (MeshRenderer* r = g ? g->GetComponent<MeshRenderer>() : nullptr) r->SetSharedMaterial(m);
}

// The band, caps, beam, curtain and sign board of a gate in colour `c`; `key` names the look.
void TintGate(GameObject& gate, const std::string& key, Color c) {
    // The key must be one that no other colour uses. Juice 2 gives "gate_band_juice_2", apart from
    // the template's "gate_band_juice"; reusing the latter would return the default colour from
    // the cache.
    const MaterialPtr solid = Mat("gate_band_" + key, c, 0.5f);
    for (const char* part : {"Band", "CapLeft", "CapRight"}) Recolour(ChildNamed(gate, part), solid);
    Recolour(ChildNamed(gate, "Beam"), Mat("gate_beam_" + key, c, 0.5f));
    Recolour(ChildNamed(gate, "Curtain"), Mat("gate_curtain_" + key, Color(c.r, c.g, c.b, 0.3f), 0.2f));
    if (GameObject* banner = ChildNamed(gate, "Banner"))
        Recolour(ChildNamed(*banner, "Board"), Mat("gate_sign_" + key, Color(c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1), 0.3f));
}

}  // namespace

// Reads the numbers stored in the gate's script, so it has to run after the level has set them. It
// expects a freshly built gate: default numbers leave juice and cream colours as they are and do
// not undo an earlier tint. A gate with none of these scripts is left unchanged.
void Templates::ShowWhatTheGateAdds(GameObject& gate) {
    if (const auto* juice = gate.GetComponent<TriggerJuice>()) {
        const auto& juices = DonutMaterials();
        // The range is checked before the list is indexed, so a number outside it keeps the
        // default look. Number 0 is skipped because the template already wears that colour; number
        // 2, for example, tints the gate in the colour of juice_orange.
        const int i = juice->materialIndex;
        if (i >= 0 && i < static_cast<int>(juices.size()) && i != 0)
            TintGate(gate, "juice_" + std::to_string(i), juices[static_cast<std::size_t>(i)]->color);
        return;
    }
    // Only 2 and 3 repaint the gate; 1 and other numbers keep the template's pink. The sign reads
    // "+ CREAM" in each case.
    if (const auto* cream = gate.GetComponent<TriggerCream>()) {
        // The cream each number shows on the donut: 1 pink, 2 white, 3 chocolate.
        if (cream->creamIndex == 2) TintGate(gate, "cream_white", Color(0.97f, 0.93f, 0.88f, 1));
        if (cream->creamIndex == 3) TintGate(gate, "cream_choc", Color(0.55f, 0.33f, 0.22f, 1));
        return;
    }
    // A shape gate with another number does not enter this block. It passes on to the topping
    // check, finds no such script and keeps "NEW SHAPE".
    if (const auto* shape = gate.GetComponent<TriggerShapeChange>(); shape && shape->shapeIndex == 6) {
        // Number 6 only glazes raw dough: it gives no new shape.
        if (GameObject* banner = ChildNamed(gate, "Banner"))
            if (GameObject* label = ChildNamed(*banner, "Label"))
                if (TextMesh* t = label->GetComponent<TextMesh>()) SetSignText(*t, "+ GLAZE");
        return;
    }
    if (const auto* topping = gate.GetComponent<TriggerToppings>()) {
        static const char* const kNames[] = {"+ TOPPING", "+ CANDIES", "+ NUTS", "+ STRAWBERRY", "+ SPRINKLES",
                                             "+ CHERRY",  "+ KIWI",    "+ PINEAPPLE"};
        // Numbers 1 to 7 pick their own name and everything else falls back to the general one: 3
        // gives "+ STRAWBERRY", 9 gives "+ TOPPING". The upper limit must follow the length of
        // kNames, or the index could run past its end.
        const int i = topping->childIndex >= 1 && topping->childIndex <= 7 ? topping->childIndex : 0;
        if (GameObject* banner = ChildNamed(gate, "Banner"))
            if (GameObject* label = ChildNamed(*banner, "Label"))
                if (TextMesh* t = label->GetComponent<TextMesh>()) SetSignText(*t, kNames[i]);
    }
}

// Returns null for an unknown name. Otherwise the pointer leads into the catalogue, which is not
// changed after construction, so it stays valid and must not be deleted.
const Prefab* Templates::Find(std::string_view name) {
    const auto& m = Cat().byName;
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

const std::vector<std::string>& Templates::Names() { return Cat().names; }

const std::vector<std::string>& Templates::ChangePrefabNames() { return Cat().changePrefab; }

std::vector<Prefab> Templates::ChangePrefabTable() {
    std::vector<Prefab> out;
    // An empty name becomes a default Prefab, which keeps later entries at their numbers.
    for (const std::string& n : Cat().changePrefab) out.push_back(n.empty() ? Prefab() : *Find(n));
    return out;
}

const Prefab& Templates::PricePopup() { return Cat().popup; }

// Held in a static of its own, outside the catalogue, so Find does not know it. Unlike the price
// popup it adds no Canvas here, so it belongs under an existing one.
const Prefab& Templates::DailyCoinImage() {
    static const Prefab coin("DailyCoin", [](GameObject& root) {
        auto* rt = root.AddComponent<RectTransform>();
        rt->sizeDelta = Vec2(90, 90);
        AddImage(&root, Color(1, 0.8f, 0.2f, 1), false, "coin");
    });
    return coin;
}

// Billboard and the donuts are answered first because the catalogue records no components for
// them. Donuts are recognised by part of the name alone, so a name that contains "Dough" gets a
// donut's answers even if no such template exists; use Find to learn whether it does.
bool Templates::HasComponent(std::string_view templateName, std::string_view component) {
    if (templateName == "Billboard") return component == "InGameAds";
    const bool donut = templateName.find("Dounut") != std::string_view::npos ||
                       templateName.find("Dough") != std::string_view::npos;
    if (donut)
        return component == "SnakeBody" || component == "PickupMovement" || component == "BoxCollider" ||
               component == "Rigidbody";
    const auto& info = Cat().info;
    auto it = info.find(templateName);
    if (it == info.end()) return false;
    for (const std::string& c : it->second.components)
        if (c == component) return true;
    return false;
}

const std::string& Templates::Tag(std::string_view templateName) {
    // Static because the function returns a reference. An unknown template gives this empty
    // string, while a known one without a tag of its own gives "Untagged", so callers can tell
    // them apart.
    static const std::string none;
    const auto& info = Cat().info;
    auto it = info.find(templateName);
    return it == info.end() ? none : it->second.tag;
}

const std::vector<std::string>& Templates::GateNames() { return Cat().gates; }

// Goes by the list AddGate fills, not by tag, so StackVolume counts as a gate although it is
// tagged differently.
bool Templates::IsGate(std::string_view templateName) {
    for (const std::string& g : Cat().gates)
        if (g == templateName) return true;
    return false;
}

// Scripts and levels refer to these by position, so new juices go at the end. They are created
// directly and not through SharedMaterial, so asking the cache for "juice" would give a different
// material object.
const std::vector<std::shared_ptr<Material>>& Templates::DonutMaterials() {
    // 0 the strawberry juice every juice gate pours unless told otherwise, 1 the fried look (the
    // fryer and fried copies use it), then the other juices a gate's materialIndex may pick.
    static const std::vector<std::shared_ptr<Material>> materials = {
        Material::Create("juice", Color(0.93f, 0.35f, 0.5f, 1), 0.9f),
        Material::Create("fried", Color(0.62f, 0.38f, 0.18f, 1), 0.3f),
        Material::Create("juice_orange", Color(1.0f, 0.6f, 0.15f, 1), 0.9f),
        Material::Create("juice_lime", Color(0.55f, 0.85f, 0.25f, 1), 0.9f),
        Material::Create("juice_blueberry", Color(0.35f, 0.4f, 0.9f, 1), 0.9f),
        Material::Create("juice_chocolate", Color(0.4f, 0.22f, 0.12f, 1), 0.8f),
        Material::Create("juice_vanilla", Color(1.0f, 0.95f, 0.75f, 1), 0.9f),
        Material::Create("juice_grape", Color(0.6f, 0.25f, 0.7f, 1), 0.9f),
    };
    return materials;
}

// Entry 0 is plain dough and entry 1 is the very same object as the fried entry of DonutMaterials,
// so a change to that material shows through both lists.
const std::vector<std::shared_ptr<Material>>& Templates::DonutBodyMaterials() {
    static const std::vector<std::shared_ptr<Material>> materials = {
        Material::Create("dough_copy", Color(0.93f, 0.72f, 0.45f, 1), 0.2f), DonutMaterials()[1]};
    return materials;
}

}  // namespace fl
