/*
 * Turns the world's current state into flat draw lists in one pass. BuildRenderList fills in the
 * camera first, because batch culling and the projection of world-space UI both read it back from
 * the list. It then visits the components of shown objects, lets RoleOf choose a role from the
 * dynamic type, and hands over to the small Add helpers, which append meshes, particles and trail
 * dots. AppendUi runs last and converts widgets from screen pixels to canvas reference units.
 * Meshes under a shown mesh view leave the scene walk and travel inside that view's UI draw
 * instead.
 */
#include "platform/scene_render.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "platform/render_components.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {
namespace {

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Takes the pose as given: AddMesh passes a world matrix, MeshViewDraw one relative to the view. A
// renderer without a material comes out white with no gloss. The name is copied for Named meshes
// alone, and non-null weights must point to at least three floats.
MeshDraw MakeMesh(const Renderer& r, MeshKind kind, const std::string& name, const float* weights, const Mat4& model) {
    MeshDraw d;
    d.kind = kind;
    if (kind == MeshKind::Named) d.name = name;
    d.model = model;
    const Material* m = r.drawMaterial();
    d.color = m ? ToVec4(m->color) : glm::vec4(1.0f);
    d.glossiness = m ? m->glossiness : 0.0f;
    if (weights)
        for (int i = 0; i < 3; ++i) d.blendWeights[static_cast<std::size_t>(i)] = weights[i];
    return d;
}

void AddMesh(RenderList& out, const Renderer& r, MeshKind kind, const std::string& name, const float* weights) {
    out.meshes.push_back(MakeMesh(r, kind, name, weights, r.transform().localToWorldMatrix()));
}

// Whether the object sits under a shown mesh view: the view draws it, the scene does not.
bool UnderMeshView(const GameObject& g) {
    // Starts at the parent, so an object that carries a view itself does not count as being under
    // it. A view that is inactive or switched off does not count either, and the climb goes on
    // past it to the root.
    for (const Transform* t = g.transform().parent(); t; t = t->parent())
        if (const auto* v = t->gameObject().GetComponent<UiMeshView>(); v && v->isActiveAndEnabled()) return true;
    return false;
}

// The shown meshes under a mesh view, posed relative to it.
UiMeshViewDraw MeshViewDraw(const UiMeshView& view, const UiRectF& rect) {
    UiMeshViewDraw d;
    d.rect = rect;
    d.viewHeight = view.viewHeight;
    // Multiplying by the inverse cancels the view's own position, rotation and scale, so moving or
    // resizing the widget in the world does not shift the meshes inside it.
    const Mat4 toView = glm::inverse(view.transform().localToWorldMatrix());
    for (const MeshRenderer* mr : view.gameObject().GetComponentsInChildren<MeshRenderer>())
        if (mr->enabled()) d.meshes.push_back(MakeMesh(*mr, mr->mesh, mr->meshName, nullptr, toView * mr->transform().localToWorldMatrix()));
    for (const SkinnedMeshRenderer* sk : view.gameObject().GetComponentsInChildren<SkinnedMeshRenderer>())
        if (sk->enabled())
            d.meshes.push_back(MakeMesh(*sk, sk->mesh, sk->meshName, sk->blendShapeWeights(),
                                        toView * sk->transform().localToWorldMatrix()));
    return d;
}

void AddParticles(RenderList& out, const ParticleSystem& ps) {
    for (int i = 0; i < ps.particleCount(); ++i) {
        const auto& p = ps.particle(i);
        out.particles.push_back({p.position, ParticleSystem::CurrentSize(p), ToVec4(ParticleSystem::CurrentColor(p))});
    }
}

// A trail as overlapping soft dots, thinning and fading towards its old end. Dots are filled in
// between recorded points so a fast hand still leaves an unbroken streak.
void AddTrail(RenderList& out, const TrailRenderer& trail, float now) {
    int n = trail.count();
    // The time test also protects the division by trail.time in dotAt.
    if (n == 0 || trail.time <= 0.0f) return;
    Color c = trail.color();
    // Age runs from 0 at birth to 1 at the end of the trail's time, and drives both width and
    // alpha. With time 0.5, startWidth 0.1 and endWidth 0, a point born 0.2 s ago has age 0.4, so
    // its dot is 0.06 wide and keeps 60% of the alpha. Dots of 0.001 or thinner are dropped.
    auto dotAt = [&](const Vec3& p, float born) {
        float age = std::clamp((now - born) / trail.time, 0.0f, 1.0f);
        float width = trail.startWidth + (trail.endWidth - trail.startWidth) * age;
        if (width <= 0.001f) return;
        out.particles.push_back({p, width, {c.r, c.g, c.b, c.a * (1.0f - age)}});
    };
    for (int i = 0; i < n; ++i) {
        const auto& p = trail.point(i);
        dotAt(p.position, p.born);
        if (i + 1 < n) {
            const auto& q = trail.point(i + 1);
            float gap = glm::length(q.position - p.position);
            // Dots sit about 0.4 of the start width apart so that they overlap. The 0.02 floor
            // keeps the division below valid for a zero width and limits the dots of very thin
            // trails.
            float step = std::max(0.02f, trail.startWidth * 0.4f);
            // A start width of 0.1 gives a step of 0.04, so a gap of 0.3 gets 7 extra dots. The
            // cap of 16 bounds the cost of a sudden jump, whose dots are then spread further
            // apart.
            int extra = std::min(16, static_cast<int>(gap / step));
            for (int k = 1; k <= extra; ++k) {
                // Dividing by extra + 1 leaves out both ends, which get their own dots from the
                // outer loop. Birth time is interpolated along with position, so fading runs
                // smoothly between recorded points.
                float t = static_cast<float>(k) / static_cast<float>(extra + 1);
                dotAt(p.position + (q.position - p.position) * t, p.born + (q.born - p.born) * t);
            }
        }
    }
}

// The batch's items near enough to the camera along its view; the rest stay unlisted, so a long
// track's scenery costs only what is on screen.
void AddBatch(RenderList& out, const MeshBatch& batch, const glm::vec3& cameraAt, const glm::vec3& forward) {
    const Mat4 toWorld = batch.transform().localToWorldMatrix();
    for (const MeshBatch::Item& item : batch.items) {
        const Mat4 model = toWorld * item.local;
        // Signed distance of the item's origin along the view direction, negative behind the
        // camera. With cullBehind 2, an item at depth -3 is skipped and one at -1.5 is kept. The
        // item's size plays no part, so the batch's margins have to allow for large items.
        const float depth = glm::dot(glm::vec3(model[3]) - cameraAt, forward);
        if (depth < -batch.cullBehind || depth > batch.cullAhead) continue;
        MeshDraw& d = out.meshes.emplace_back();
        d.kind = item.kind;
        d.model = model;
        d.color = ToVec4(item.color);
        d.glossiness = item.glossiness;
        d.lowDetail = batch.lowDetail;
    }
}

// The match is exact and case-sensitive. A name that is not listed here loses its sprite in
// AppendUi and is drawn as a rounded rectangle.
bool IsProceduralSprite(const std::string& s) {
    return s == "coin" || s == "circle" || s == "heart" || s == "star" || s == "icon_sound" || s == "icon_music" ||
           s == "icon_haptic";
}

// Left and right are matched by name and the centre column falls to the default; AlignV treats the
// middle row the same way.
TextAlignH AlignH(TextAlignment a) {
    switch (a) {
    case TextAlignment::UpperLeft: case TextAlignment::MiddleLeft: case TextAlignment::LowerLeft: return TextAlignH::Left;
    case TextAlignment::UpperRight: case TextAlignment::MiddleRight: case TextAlignment::LowerRight: return TextAlignH::Right;
    default: return TextAlignH::Center;
    }
}

TextAlignV AlignV(TextAlignment a) {
    switch (a) {
    case TextAlignment::UpperLeft: case TextAlignment::UpperCenter: case TextAlignment::UpperRight: return TextAlignV::Top;
    case TextAlignment::LowerLeft: case TextAlignment::LowerCenter: case TextAlignment::LowerRight: return TextAlignV::Bottom;
    default: return TextAlignV::Middle;
    }
}

// What the walk draws of a component, by its dynamic type: worked out with dynamic_cast the first
// time a type comes by and kept, because the walk meets every component of every shown object in
// every frame and most of them (colliders, bodies, behaviours) draw nothing. The chain of failed
// casts for each of those was a tenth of the main thread's frame with a long chain.
enum class DrawRole : unsigned char { None, Mesh, SkinnedMesh, Text, Particles, Trail, Shadow, Batch, Sparkles };

// The first matching cast wins, so the order decides for a type that fits more than one role.
// Subclasses take the role of their base. The table is shared between calls and has no lock, so
// calls must not overlap on different threads.
DrawRole RoleOf(const Component& c) {
    static std::unordered_map<const std::type_info*, DrawRole> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    DrawRole role = DrawRole::None;
    if (dynamic_cast<const MeshRenderer*>(&c)) role = DrawRole::Mesh;
    else if (dynamic_cast<const SkinnedMeshRenderer*>(&c)) role = DrawRole::SkinnedMesh;
    else if (dynamic_cast<const TextMesh*>(&c)) role = DrawRole::Text;
    else if (dynamic_cast<const ParticleSystem*>(&c)) role = DrawRole::Particles;
    else if (dynamic_cast<const TrailRenderer*>(&c)) role = DrawRole::Trail;
    else if (dynamic_cast<const BlobShadow*>(&c)) role = DrawRole::Shadow;
    else if (dynamic_cast<const MeshBatch*>(&c)) role = DrawRole::Batch;
    else if (dynamic_cast<const Sparkles*>(&c)) role = DrawRole::Sparkles;
    // None is stored as well; that entry is what spares non-drawing types the whole chain of casts
    // next time.
    known.emplace(type, role);
    return role;
}

// Multiplies channel by channel, alpha included, so a tint with alpha 0.5 halves the widget's
// opacity and a white one changes nothing.
Color Tinted(const Color& c, const Color& tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

// Widgets to UI draws: world canvases (projected through the camera) first, then the screen
// canvases in their sort order, each parent before its children.
void AppendUi(World& world, const SceneRenderOptions& options, RenderList& out) {
    // Raises a zero or negative window size to 1, so the canvas is not laid out for an empty
    // window.
    const int w = std::max(1, options.screenWidth), h = std::max(1, options.screenHeight);
    const UiCanvas canvas = UiCanvas::ForWindow(w, h);
    const RenderCamera& cam = out.camera;
    // A point the camera cannot see becomes NaN rather than a misleading position; the isfinite
    // tests below then drop whatever was measured from it.
    auto projectPoint = [&](const Vec3& p) -> Vec2 {
        bool visible = false;
        glm::vec2 s = cam.WorldToScreen(p, w, h, &visible);
        return visible ? Vec2(s) : Vec2(NAN, NAN);
    };
    // Both callbacks go in by reference: a std::function holding a lambda with this many captures
    // would allocate every frame.
    const UiProjector project = std::ref(projectPoint);
    // The corner goes through the canvas mapping while the size is just divided by the scale: at
    // scale 2, a widget 100 pixels wide becomes 50 units wide.
    auto toReference = [&](const UiRect& r) {
        glm::vec2 a = canvas.ToReference({r.x, r.y});
        return UiRectF{a.x, a.y, r.width / canvas.scale, r.height / canvas.scale};
    };
    auto visit = [&](const UiElement& e) {
        if (!e.hasScreenRect || !std::isfinite(e.screenRect.x) || !std::isfinite(e.screenRect.y) ||
            !std::isfinite(e.screenRect.width) || !std::isfinite(e.screenRect.height))
            return;
        UiRectF rect = toReference(e.screenRect);
        // One element can add a mesh view, an image and a text, listed in that order.
        if (!e.worldSpace)
            if (const auto* view = e.object->GetComponent<UiMeshView>(); view && view->isActiveAndEnabled())
                out.ui.emplace_back(MeshViewDraw(*view, rect));
        if (const Image* img = e.image) {
            UiRectDraw d;
            d.rect = rect;
            Color c = Tinted(img->color, e.tint);
            d.color = {c.r, c.g, c.b, c.a};
            d.sprite = IsProceduralSprite(img->sprite) ? img->sprite : std::string();
            // Named panel and button art we do not have becomes a soft rounded rectangle.
            if (!img->sprite.empty() && d.sprite.empty())
                d.cornerRadius = std::min(48.0f, 0.2f * std::min(rect.width, rect.height));
            d.fillAmount = img->fillAmount;
            // For the straight fills, origin 1 means filling from the far end. For the radial fill
            // the same flag carries the direction instead, and the origin is passed on unchanged.
            switch (img->fillMethod) {
            case FillMethod::Horizontal: d.fillMethod = UiFillMethod::Horizontal; d.fillFromEnd = img->fillOrigin == 1; break;
            case FillMethod::Vertical: d.fillMethod = UiFillMethod::Vertical; d.fillFromEnd = img->fillOrigin == 1; break;
            case FillMethod::Radial360:
                d.fillMethod = UiFillMethod::Radial;
                d.fillFromEnd = !img->fillClockwise;
                d.fillOrigin = img->fillOrigin;
                break;
            }
            out.ui.emplace_back(std::move(d));
        }
        if (const Text* t = e.text; t && !t->text.empty()) {
            float pixelsPerUnit = e.scale;
            if (e.worldSpace) {
                // World canvases: measure how many screen pixels one canvas unit covers here.
                Vec2 a = project(e.worldCorners[0]), b = project(e.worldCorners[1]);
                float world = glm::length(e.worldCorners[1] - e.worldCorners[0]);
                // Drops just the text, since the image is already listed. A corner out of view has
                // no usable position, and a near-zero edge would blow up the division below.
                if (!std::isfinite(a.x) || !std::isfinite(b.x) || world <= 1e-6f) return;
                // If the edge is 2 world units long and covers 300 pixels, that is 150 pixels per
                // world unit; an element scale of 0.01 makes it 1.5 pixels per canvas unit.
                pixelsPerUnit = glm::length(b - a) / world * e.scale;
            }
            UiTextDraw d;
            d.rect = rect;
            d.text = t->text;
            Color c = Tinted(t->color, e.tint);
            d.color = {c.r, c.g, c.b, c.a};
            // Font size goes to pixels and then to reference units, so it matches the rectangle;
            // the outline width below takes the same route.
            d.size = t->fontSize * pixelsPerUnit / canvas.scale;
            d.alignH = AlignH(t->alignment);
            d.alignV = AlignV(t->alignment);
            d.bold = t->bold;
            d.wrap = t->wrap;
            d.inWorld = e.worldSpace;
            if (t->outlineColor.a > 0.0f && t->outlineWidth > 0.0f) {
                Color oc = Tinted(t->outlineColor, e.tint);
                d.outlineColor = {oc.r, oc.g, oc.b, oc.a};
                d.outlineWidth = t->outlineWidth * pixelsPerUnit / canvas.scale;
            }
            out.ui.emplace_back(std::move(d));
        }
    };
    ForEachUiElement(world, w, h, UiPass::All, std::ref(visit), project);
}

}  // namespace

void BuildRenderList(World& world, const SceneRenderOptions& options, RenderList& out) {
    out.Clear();
    // Resets the camera so that a world without a main camera gets the defaults.
    out.camera = RenderCamera{};
    if (Camera* cam = Camera::main(world)) {
        const Transform& t = cam->transform();
        out.camera.position = t.position();
        // Culling measures depth along this rotation's forward vector, so it has to be of unit
        // length.
        out.camera.rotation = glm::normalize(t.rotation());
        out.camera.fovYDegrees = cam->fieldOfView;
        out.camera.nearClip = cam->nearClipPlane;
        out.camera.farClip = cam->farClipPlane;
        out.camera.clearColor = ToVec4(cam->backgroundColor);
        out.camera.sky = cam->clearFlags == CameraClearFlags::Sky;
        // Derived from the clear colour, which must therefore be set first.
        if (out.camera.sky) out.skyLook = SkyLook::FromBackground(glm::vec3(out.camera.clearColor));
    }
    const glm::vec3 cameraAt = out.camera.position, cameraForward = out.camera.Forward();

    // Read once, so that trails and sparkles in this list share the same moment.
    const float now = Time::time();
    // When no mesh view is shown, this spares every object the climb through its parents.
    const bool meshViews = UiMeshView::shownCount() > 0;
    for (const auto& o : world.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        // Skips the whole object, so under a view just the mesh and skinned renderers gathered by
        // MeshViewDraw are drawn, and those need includeUi.
        if (meshViews && UnderMeshView(*o)) continue;
        for (const auto& c : o->components()) {
            Component* comp = c.get();
            // RoleOf has already proved the type with dynamic_cast, which is what makes the
            // static_casts below valid. A new role needs both a cast there and a case here.
            switch (RoleOf(*comp)) {
            case DrawRole::None: break;
            case DrawRole::Mesh: {
                auto* mr = static_cast<MeshRenderer*>(comp);
                if (mr->enabled()) AddMesh(out, *mr, mr->mesh, mr->meshName, nullptr);
                break;
            }
            case DrawRole::SkinnedMesh: {
                auto* sk = static_cast<SkinnedMeshRenderer*>(comp);
                if (sk->enabled()) AddMesh(out, *sk, sk->mesh, sk->meshName, sk->blendShapeWeights());
                break;
            }
            case DrawRole::Text: {
                auto* tm = static_cast<TextMesh*>(comp);
                if (!tm->enabled() || tm->text.empty()) break;
                WorldTextDraw d;
                d.position = tm->transform().position();
                d.text = tm->text;
                d.color = ToVec4(tm->color);
                // Only the vertical scale counts: characterSize 0.1 under a y scale of 3 gives
                // 0.3, and stretching the object sideways does not widen the text.
                d.size = tm->characterSize * tm->transform().lossyScale().y;
                d.bold = tm->bold;
                d.billboard = tm->billboard;
                d.rotation = tm->transform().rotation();
                out.worldTexts.push_back(std::move(d));
                break;
            }
            case DrawRole::Particles: {
                auto* ps = static_cast<ParticleSystem*>(comp);
                if (ps->enabled()) AddParticles(out, *ps);
                break;
            }
            case DrawRole::Trail: {
                auto* tr = static_cast<TrailRenderer*>(comp);
                if (tr->enabled()) AddTrail(out, *tr, now);
                break;
            }
            case DrawRole::Shadow: {
                ShadowDraw d;
                // ShadowAt both decides and fills in the draw; when it returns false, nothing is
                // listed.
                if (static_cast<BlobShadow*>(comp)->ShadowAt(o->transform().position(), d)) out.shadows.push_back(d);
                break;
            }
            case DrawRole::Batch: {
                auto* batch = static_cast<MeshBatch*>(comp);
                if (batch->enabled()) AddBatch(out, *batch, cameraAt, cameraForward);
                break;
            }
            case DrawRole::Sparkles: {
                auto* sparkles = static_cast<Sparkles*>(comp);
                if (!sparkles->enabled()) break;
                const Vec3 at = o->transform().position();
                // One draw is reused for the whole loop, so a field that SparkAt leaves unset
                // would carry over from the spark before.
                ParticleDraw d;
                for (int i = 0; i < sparkles->count; ++i)
                    if (sparkles->SparkAt(i, now, at, d)) out.particles.push_back(d);
                break;
            }
            }
        }
    }

    if (options.includeUi) AppendUi(world, options, out);
}

}  // namespace fl
