#pragma once
// Procedural meshes for the renderer, built on the CPU once. Sizes follow render_list.h.
// Each vertex carries three blend-shape targets as deltas, so the vertex shader can morph any
// mesh by its per-draw weights; meshes without shapes leave the deltas at zero.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace fl::gl {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 shape0Position{0.0f};  // deltas at weight 100
    glm::vec3 shape0Normal{0.0f};
    glm::vec3 shape1Position{0.0f};
    glm::vec3 shape1Normal{0.0f};
    glm::vec3 shape2Position{0.0f};  // position only: the shader keeps the base normal for it
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
};

MeshData BuildBox();
MeshData BuildQuad();
MeshData BuildSphere(int segments = 32, int rings = 20);
// Tessellation is kept modest: a chain of fifty donuts must stay cheap on software GL too.
MeshData BuildTorus(int segments = 28, int sides = 12);
MeshData BuildCylinder(int segments = 32);
MeshData BuildCone(int segments = 32);
MeshData BuildCapsule(int segments = 24, int rings = 8);
MeshData BuildPlane();  // 10 x 10 in xz, facing +y
// Donuts of other outlines: "donut_star", "donut_heart", "donut_octa".
MeshData BuildShapedDonut(std::string_view outline, int segments = 64, int sides = 14);

// The Named meshes: "capsule", "plane", "donut_star", "donut_heart", "donut_octa" (any case).
// Returns false for an unknown name.
bool BuildNamedMesh(std::string_view name, MeshData& out);

// Coarser copies of a Named mesh, finer first, each with the largest radius on screen (pixels,
// of the mesh's bounding sphere) at which it stays within half a pixel of the full one. None for
// a mesh that has nothing to spare (the plane) or an unknown name.
struct CoarseMesh {
    MeshData data;
    float maxPixels;
};
std::vector<CoarseMesh> BuildCoarserNamedMeshes(std::string_view name);

}  // namespace fl::gl
