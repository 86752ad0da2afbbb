#include "platform/scene_render.h"

#include <algorithm>
#include <cmath>

#include "platform/render_components.h"
#include "platform/time.h"
#include "platform/world.h"

namespace fl {
namespace {

glm::vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

void AddMesh(RenderList& out, const Renderer& r, MeshKind kind, const std::string& name, const float* weights) {
    MeshDraw d;
    d.kind = kind;
    if (kind == MeshKind::Named) d.name = name;
    d.model = r.transform().localToWorldMatrix();
    const Material* m = r.drawMaterial();
    d.color = m ? ToVec4(m->color) : glm::vec4(1.0f);
    d.glossiness = m ? m->glossiness : 0.0f;
    if (weights)
        for (int i = 0; i < 3; ++i) d.blendWeights[static_cast<std::size_t>(i)] = weights[i];
    out.meshes.push_back(std::move(d));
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
    if (n == 0 || trail.time <= 0.0f) return;
    Color c = trail.color();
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
            float step = std::max(0.02f, trail.startWidth * 0.4f);
            int extra = std::min(16, static_cast<int>(gap / step));
            for (int k = 1; k <= extra; ++k) {
                float t = static_cast<float>(k) / static_cast<float>(extra + 1);
                dotAt(p.position + (q.position - p.position) * t, p.born + (q.born - p.born) * t);
            }
        }
    }
}

// The widgets' traversal is not linked in yet; until it is, frames carry 3D only.
void AppendUi(World&, const SceneRenderOptions&, RenderList&) {}

}  // namespace

void BuildRenderList(World& world, const SceneRenderOptions& options, RenderList& out) {
    out.Clear();
    out.camera = RenderCamera{};
    if (Camera* cam = Camera::main(world)) {
        const Transform& t = cam->transform();
        out.camera.position = t.position();
        out.camera.rotation = glm::normalize(t.rotation());
        out.camera.fovYDegrees = cam->fieldOfView;
        out.camera.nearClip = cam->nearClipPlane;
        out.camera.farClip = cam->farClipPlane;
        out.camera.clearColor = ToVec4(cam->backgroundColor);
    }

    const float now = Time::time();
    for (const auto& o : world.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            Component* comp = c.get();
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                if (mr->enabled()) AddMesh(out, *mr, mr->mesh, mr->meshName, nullptr);
            } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(comp)) {
                if (sk->enabled()) AddMesh(out, *sk, sk->mesh, sk->meshName, sk->blendShapeWeights());
            } else if (auto* tm = dynamic_cast<TextMesh*>(comp)) {
                if (!tm->enabled() || tm->text.empty()) continue;
                WorldTextDraw d;
                d.position = tm->transform().position();
                d.text = tm->text;
                d.color = ToVec4(tm->color);
                d.size = tm->characterSize * tm->transform().lossyScale().y;
                d.bold = tm->bold;
                d.billboard = tm->billboard;
                d.rotation = tm->transform().rotation();
                out.worldTexts.push_back(std::move(d));
            } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                if (ps->enabled()) AddParticles(out, *ps);
            } else if (auto* tr = dynamic_cast<TrailRenderer*>(comp)) {
                if (tr->enabled()) AddTrail(out, *tr, now);
            }
        }
    }

    if (options.includeUi) AppendUi(world, options, out);
}

}  // namespace fl
