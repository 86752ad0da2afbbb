#include "platform/gl/gl_warmup.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gl/gl_renderer.h"

namespace fl {
namespace {

// Everything sits a few units in front of the default camera (at the origin, looking along +z),
// small, so the rasteriser has little to fill: the point is the compiles, not the pixels.
MeshDraw Mesh(MeshKind kind, int slot, float alpha = 1.0f) {
    MeshDraw d;
    d.kind = kind;
    d.model =
        glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f + 0.5f * static_cast<float>(slot % 9), 0.0f, 6.0f)),
                   glm::vec3(0.4f));
    d.color = {0.9f, 0.6f, 0.7f, alpha};
    d.glossiness = 0.6f;
    return d;
}

MeshDraw Named(const char* name, int slot, float alpha = 1.0f) {
    MeshDraw d = Mesh(MeshKind::Named, slot, alpha);
    d.name = name;
    return d;
}

// The built-in kinds, full and coarse, with their blend shapes moving and still (a draw whose
// weights are all 0 goes through the renderer's program without the shapes).
std::vector<MeshDraw> BuiltInMeshes(float alpha) {
    std::vector<MeshDraw> out;
    const MeshKind kinds[] = {MeshKind::Box,      MeshKind::Torus, MeshKind::Sphere,
                              MeshKind::Cylinder, MeshKind::Cone,  MeshKind::Quad};
    int slot = 0;
    for (MeshKind k : kinds) {
        MeshDraw d = Mesh(k, slot++, alpha);
        out.push_back(d);
        d.blendWeights = {30.0f, 20.0f, 40.0f};
        out.push_back(d);
        if (k != MeshKind::Box && k != MeshKind::Quad) {
            d.lowDetail = true;
            out.push_back(d);
        }
    }
    return out;
}

std::vector<MeshDraw> NamedMeshes(float alpha) {
    std::vector<MeshDraw> out;
    int slot = 0;
    for (const char* name : {"capsule", "plane", "donut_star", "donut_heart", "donut_octa"})
        out.push_back(Named(name, slot++, alpha));
    return out;
}

void Append(std::vector<MeshDraw>& to, const std::vector<MeshDraw>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

RenderList SkyFrame() {
    RenderList l;
    l.camera.sky = true;
    l.meshes = BuiltInMeshes(1.0f);
    Append(l.meshes, BuiltInMeshes(0.6f));
    l.shadows.push_back({{0.0f, -0.6f, 6.0f}, 0.5f, 0.35f});
    return l;
}

RenderList OverlayFrame() {
    RenderList l;
    l.particles.push_back({{0.0f, 0.0f, 6.0f}, 0.3f, {1.0f, 1.0f, 1.0f, 0.8f}});
    WorldTextDraw label;
    label.position = {0.0f, 0.5f, 6.0f};
    label.text = "+10";
    l.worldTexts.push_back(label);
    label.billboard = false;
    label.bold = false;
    l.worldTexts.push_back(label);
    return l;
}

// Shapes with every sprite and fill, then text in each way the UI sets it.
std::vector<UiDraw> UiItems() {
    std::vector<UiDraw> out;
    float y = 100.0f;
    for (const char* sprite : {"", "coin", "circle", "heart", "star", "icon_sound", "icon_music", "icon_haptic"}) {
        UiRectDraw r;
        r.rect = {100.0f, y, 120.0f, 80.0f};
        r.cornerRadius = 20.0f;
        r.sprite = sprite;
        out.push_back(r);
        y += 90.0f;
    }
    UiRectDraw radial;
    radial.rect = {300.0f, 100.0f, 120.0f, 120.0f};
    radial.fillAmount = 0.6f;
    radial.fillMethod = UiFillMethod::Radial;
    out.push_back(radial);
    UiTextDraw plain;
    plain.rect = {300.0f, 300.0f, 500.0f, 100.0f};
    plain.text = "Level 1";
    plain.bold = false;
    out.push_back(plain);
    UiTextDraw bold = plain;
    bold.bold = true;
    bold.alignH = TextAlignH::Left;
    bold.outlineColor = {0.0f, 0.0f, 0.0f, 1.0f};
    bold.outlineWidth = 4.0f;
    out.push_back(bold);
    UiTextDraw wrapped = plain;
    wrapped.text = "Tap and drag to steer the donuts";
    wrapped.wrap = true;
    wrapped.alignH = TextAlignH::Right;
    out.push_back(wrapped);
    return out;
}

UiMeshViewDraw MeshView() {
    UiMeshViewDraw v;
    v.rect = {600.0f, 600.0f, 300.0f, 300.0f};
    v.viewHeight = 3.0f;
    MeshDraw opaque = Mesh(MeshKind::Torus, 4);
    opaque.model = glm::mat4(1.0f);
    v.meshes.push_back(opaque);
    MeshDraw clear = opaque;
    clear.color.a = 0.6f;
    v.meshes.push_back(clear);
    return v;
}

RenderList UiFrame() {
    RenderList l;
    l.ui = UiItems();
    l.ui.push_back(MeshView());
    UiRectDraw over;  // UI after a mesh view goes on over it, with the overlay states back
    over.rect = {620.0f, 620.0f, 60.0f, 60.0f};
    l.ui.push_back(over);
    return l;
}

}  // namespace

GlWarmup::GlWarmup() {
    RenderList opaque;
    opaque.meshes = BuiltInMeshes(1.0f);
    steps_.push_back(opaque);

    RenderList named;
    named.meshes = NamedMeshes(1.0f);
    Append(named.meshes, NamedMeshes(0.6f));
    steps_.push_back(named);

    steps_.push_back(SkyFrame());
    steps_.push_back(OverlayFrame());
    steps_.push_back(UiFrame());

    // Last, all of it in one frame, so every pass also meets the states the passes before it
    // leave behind, as in a gameplay frame.
    RenderList all = SkyFrame();
    Append(all.meshes, NamedMeshes(1.0f));
    Append(all.meshes, NamedMeshes(0.6f));
    const RenderList overlays = OverlayFrame();
    all.particles = overlays.particles;
    all.worldTexts = overlays.worldTexts;
    all.ui = UiFrame().ui;
    steps_.push_back(all);
}

void GlWarmup::Step(GlRenderer& renderer, int width, int height) {
    if (Done()) return;
    renderer.Render(steps_[next_++], width, height);
    if (Done()) {  // what the lists held is in the renderer now; the lists themselves can go
        steps_.clear();
        steps_.shrink_to_fit();
        next_ = 0;
    }
}

}  // namespace fl
