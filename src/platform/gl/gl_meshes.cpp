#include "platform/gl/gl_meshes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace fl::gl {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// Fixes each triangle's winding against its vertex normals, so builders can emit triangles in
// whatever order their loops give them and culling still works.
void OrientTriangles(MeshData& m, std::size_t firstIndex = 0) {
    for (std::size_t i = firstIndex; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// A (u, v) grid of vertices from a surface function; a direction that goes once round (2 pi)
// wraps, its last row of vertices being its first: every vertex is shaded once per instance, and
// a seam of copies was an eighth of a torus's vertices for nothing (the meshes have no texture
// coordinates that would need them). `surface(u, v, shape)` gives the point for the base
// (shape -1) and each blend shape.
// Normals are the surface's, by central differences, oriented like `outward(u, v)`.
using Surface = std::function<glm::vec3(float u, float v, int shape)>;

glm::vec3 SurfaceNormal(const Surface& s, float u, float v, int shape, glm::vec3 outward, float du, float dv) {
    glm::vec3 tu = s(u + du, v, shape) - s(u - du, v, shape);
    glm::vec3 tv = s(u, v + dv, shape) - s(u, v - dv, shape);
    glm::vec3 n = glm::cross(tu, tv);
    float len = glm::length(n);
    if (len < 1e-9f) return outward;  // a pole: the surface's own direction is undefined
    n /= len;
    return glm::dot(n, outward) < 0.0f ? -n : n;
}

void AddGrid(MeshData& m, int nu, int nv, float uMax, float vMin, float vMax, int shapes,
             const Surface& s, const std::function<glm::vec3(float, float)>& outward) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    std::size_t firstIndex = m.indices.size();
    float du = uMax / static_cast<float>(nu) * 0.25f;
    float dv = (vMax - vMin) / static_cast<float>(nv) * 0.25f;
    const bool wrapU = uMax == kTwoPi, wrapV = vMax - vMin == kTwoPi;
    const int columns = wrapU ? nu : nu + 1, rows = wrapV ? nv : nv + 1;
    for (int j = 0; j < rows; ++j) {
        float v = vMin + (vMax - vMin) * static_cast<float>(j) / static_cast<float>(nv);
        for (int i = 0; i < columns; ++i) {
            float u = uMax * static_cast<float>(i) / static_cast<float>(nu);
            MeshVertex vert;
            glm::vec3 out = outward(u, v);
            vert.position = s(u, v, -1);
            vert.normal = SurfaceNormal(s, u, v, -1, out, du, dv);
            if (shapes > 0) {
                vert.shape0Position = s(u, v, 0) - vert.position;
                vert.shape0Normal = SurfaceNormal(s, u, v, 0, out, du, dv) - vert.normal;
            }
            if (shapes > 1) {
                vert.shape1Position = s(u, v, 1) - vert.position;
                vert.shape1Normal = SurfaceNormal(s, u, v, 1, out, du, dv) - vert.normal;
            }
            if (shapes > 2) vert.shape2Position = s(u, v, 2) - vert.position;
            m.vertices.push_back(vert);
        }
    }
    auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>((j % rows) * columns + i % columns); };
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.indices.insert(m.indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    // Degenerate pole triangles are harmless; orientation needs a real face.
    OrientTriangles(m, firstIndex);
}

// The two shared blend shapes of the round meshes, applied to a point of the base surface.
// Star: five soft lobes around the y axis; squash: flatter and wider.
glm::vec3 StarLobes(glm::vec3 p, float amount) {
    float angle = std::atan2(p.z, p.x);
    float k = 1.0f + amount * std::cos(5.0f * angle);
    return {p.x * k, p.y, p.z * k};
}
glm::vec3 Squash(glm::vec3 p) { return {p.x * 1.2f, p.y * 0.55f, p.z * 1.2f}; }
// A mouth on the -z side of a ball of radius 0.5: an oval below the middle pressed deep into it,
// so a face looking at the camera opens wide as the weight rises.
glm::vec3 MouthOpen(glm::vec3 p) {
    if (p.z >= 0.0f) return p;
    float dx = p.x / 0.28f, dy = (p.y + 0.12f) / 0.16f;
    float d = dx * dx + dy * dy;
    if (d >= 1.0f) return p;
    float k = (1.0f - d) * (1.0f - d);
    return {p.x, p.y, p.z + 0.55f * k * (-p.z / 0.5f)};
}

void AddFlatFace(MeshData& m, glm::vec3 normal, const std::vector<glm::vec3>& corners) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    std::size_t firstIndex = m.indices.size();
    for (auto c : corners) {
        MeshVertex v;
        v.position = c;
        v.normal = normal;
        m.vertices.push_back(v);
    }
    for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
    OrientTriangles(m, firstIndex);
}

// A disc cap of radius r at height y, facing `up` (+1) or down (-1).
void AddCap(MeshData& m, int segments, float r, float y, float up) {
    std::vector<glm::vec3> ring;
    for (int i = 0; i < segments; ++i) {
        float a = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
        ring.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    AddFlatFace(m, {0.0f, up, 0.0f}, ring);
}

// Closed outline in the xz plane, radius 1 on average, for the shaped donuts.
glm::vec2 Outline(std::string_view name, float u) {
    if (name == "donut_star") {
        float r = 1.0f + 0.22f * std::cos(5.0f * u);
        return {r * std::cos(u), r * std::sin(u)};
    }
    if (name == "donut_octa") {
        // Regular octagon in polar form, corners slightly softened so the tube does not fold.
        float sector = kTwoPi / 8.0f;
        float local = std::fmod(u, sector) - sector * 0.5f;
        float r = std::cos(sector * 0.5f) / std::cos(local * 0.92f);
        return {r * std::cos(u), r * std::sin(u)};
    }
    // Heart: the classic parametric curve, scaled to radius ~1 and centred, pointing to -z.
    float s = std::sin(u);
    float x = 16.0f * s * s * s;
    float z = 13.0f * std::cos(u) - 5.0f * std::cos(2.0f * u) - 2.0f * std::cos(3.0f * u) - std::cos(4.0f * u);
    return {x / 16.0f, (z + 5.5f) / 14.0f};
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

MeshData BuildBox() {
    MeshData m;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f);
            n[axis] = sign;
            int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            std::vector<glm::vec3> corners;
            for (auto [s1, s2] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                glm::vec3 c(0.0f);
                c[axis] = sign * h;
                c[a1] = s1 * h;
                c[a2] = s2 * h;
                corners.push_back(c);
            }
            AddFlatFace(m, n, corners);
        }
    }
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    std::vector<glm::vec3> corners{{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    AddFlatFace(m, {0.0f, 0.0f, -1.0f}, corners);
    AddFlatFace(m, {0.0f, 0.0f, 1.0f}, corners);
    return m;
}

MeshData BuildPlane() {
    MeshData m;
    AddFlatFace(m, {0.0f, 1.0f, 0.0f}, {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}});
    return m;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData m;
    auto base = [](float u, float v) {
        return glm::vec3(0.5f * std::sin(v) * std::cos(u), 0.5f * std::cos(v), 0.5f * std::sin(v) * std::sin(u));
    };
    Surface s = [&](float u, float v, int shape) {
        glm::vec3 p = base(u, v);
        if (shape == 0) return StarLobes(p, 0.3f);
        if (shape == 1) return Squash(p);
        if (shape == 2) return MouthOpen(p);
        return p;
    };
    AddGrid(m, segments, rings, kTwoPi, 0.0f, kPi, 3, s, [&](float u, float v) {
        glm::vec3 p = base(u, v);
        return glm::length(p) > 0.0f ? glm::normalize(p) : glm::vec3(0, 1, 0);
    });
    // At the poles the lobes vanish and the finite differences fall back to straight up/down.
    return m;
}

MeshData BuildTorus(int segments, int sides) {
    MeshData m;
    const float major = 0.32f, minor = 0.18f;
    auto center = [&](float u) { return glm::vec3(major * std::cos(u), 0.0f, major * std::sin(u)); };
    auto outward = [&](float u, float v) {
        glm::vec3 radial(std::cos(u), 0.0f, std::sin(u));
        return std::cos(v) * radial + std::sin(v) * glm::vec3(0.0f, 1.0f, 0.0f);
    };
    Surface s = [&](float u, float v, int shape) {
        glm::vec3 p = center(u) + minor * outward(u, v);
        if (shape == 0) {
            // Lobes move the ring, not the tube, so the donut keeps its thickness.
            glm::vec3 c = center(u);
            float k = 1.0f + 0.32f * std::cos(5.0f * u);
            return glm::vec3(c.x * k, 0.0f, c.z * k) + minor * outward(u, v);
        }
        if (shape == 1) return Squash(p);
        return p;
    };
    AddGrid(m, segments, sides, kTwoPi, 0.0f, kTwoPi, 2, s, outward);
    return m;
}

MeshData BuildCylinder(int segments) {
    MeshData m;
    Surface s = [](float u, float v, int) { return glm::vec3(0.5f * std::cos(u), v, 0.5f * std::sin(u)); };
    AddGrid(m, segments, 1, kTwoPi, -1.0f, 1.0f, 0, s,
            [](float u, float) { return glm::vec3(std::cos(u), 0.0f, std::sin(u)); });
    AddCap(m, segments, 0.5f, 1.0f, 1.0f);
    AddCap(m, segments, 0.5f, -1.0f, -1.0f);
    return m;
}

MeshData BuildCone(int segments) {
    MeshData m;
    // v runs from the base (0) to the tip (1); the slant normal leans up by atan(0.5 / 1).
    Surface s = [](float u, float v, int) {
        float r = 0.5f * (1.0f - v);
        return glm::vec3(r * std::cos(u), -0.5f + v, r * std::sin(u));
    };
    AddGrid(m, segments, 1, kTwoPi, 0.0f, 1.0f, 0, s, [](float u, float) {
        return glm::normalize(glm::vec3(std::cos(u), 0.5f, std::sin(u)));
    });
    // The tip row collapses to a point; the normals there fall back to the slant direction.
    AddCap(m, segments, 0.5f, -0.5f, -1.0f);
    return m;
}

MeshData BuildCapsule(int segments, int rings) {
    MeshData m;
    // A sphere split at the equator with the halves pulled 0.5 apart: height 2, diameter 1.
    auto outward = [](float u, float v) {
        return glm::vec3(std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u));
    };
    for (float lift : {0.5f, -0.5f}) {
        Surface half = [&](float u, float v, int) { return 0.5f * outward(u, v) + glm::vec3(0.0f, lift, 0.0f); };
        float v0 = lift > 0.0f ? 0.0f : kPi * 0.5f;
        AddGrid(m, segments, rings, kTwoPi, v0, v0 + kPi * 0.5f, 0, half, outward);
    }
    Surface side = [](float u, float v, int) { return glm::vec3(0.5f * std::cos(u), v, 0.5f * std::sin(u)); };
    AddGrid(m, segments, 1, kTwoPi, -0.5f, 0.5f, 0, side,
            [](float u, float) { return glm::vec3(std::cos(u), 0.0f, std::sin(u)); });
    return m;
}

MeshData BuildShapedDonut(std::string_view outline, int segments, int sides) {
    MeshData m;
    const float scale = 0.32f, minor = 0.17f;
    std::string name(outline);
    auto center = [&](float u) {
        glm::vec2 c = Outline(name, u) * scale;
        return glm::vec3(c.x, 0.0f, c.y);
    };
    // The tube's cross-section turns with the outline: its side axis is the horizontal
    // perpendicular to the outline's tangent.
    auto side = [&](float u) {
        glm::vec3 t = center(u + 1e-3f) - center(u - 1e-3f);
        glm::vec3 n = glm::normalize(glm::vec3(t.z, 0.0f, -t.x));
        return n;
    };
    auto outward = [&](float u, float v) { return std::cos(v) * side(u) + std::sin(v) * glm::vec3(0, 1, 0); };
    Surface s = [&](float u, float v, int shape) {
        glm::vec3 p = center(u) + minor * outward(u, v);
        return shape == 1 ? Squash(p) : p;
    };
    AddGrid(m, segments, sides, kTwoPi, 0.0f, kTwoPi, 0, s, outward);
    return m;
}

bool BuildNamedMesh(std::string_view name, MeshData& out) {
    std::string n = Lower(name);
    if (n == "capsule") out = BuildCapsule();
    else if (n == "plane") out = BuildPlane();
    else if (n == "donut_star" || n == "donut_heart" || n == "donut_octa") out = BuildShapedDonut(n);
    else return false;
    return true;
}

std::vector<CoarseMesh> BuildCoarserNamedMeshes(std::string_view name) {
    std::string n = Lower(name);
    std::vector<CoarseMesh> out;
    // Bounding radius about 0.67 (the squash included). The star's lobes and the heart's dip bend
    // the ring harder than a circle, so these limits stay well inside the round torus's; the first
    // copy keeps the tube's sides, as the round torus's does, for the icing's edge on the body.
    if (n == "donut_star" || n == "donut_heart" || n == "donut_octa") {
        out.push_back({BuildShapedDonut(n, 32, 14), 14.0f});
        out.push_back({BuildShapedDonut(n, 20, 8), 7.0f});
    } else if (n == "capsule") {
        out.push_back({BuildCapsule(12, 4), 12.0f});
    }
    return out;
}

}  // namespace fl::gl
