#include "platform/gl/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>

#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/gl/gl_meshes.h"
#include "platform/gl/gl_shaders.h"
#include "platform/gl/gl_text_cache.h"
#include "platform/log.h"

namespace fl {
namespace {

// One mesh instance as the mesh shader reads it (locations 7..15).
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float params[4];  // weight0, weight1, glossiness, weight2
};
static_assert(sizeof(Instance) == 33 * sizeof(float));

struct ShadowInstance {
    float centerRadius[4];
    float strength;
};

struct ParticleInstance {
    float positionSize[4];
    float color[4];
};

// One UI vertex (see kUiVertexShader).
struct UiVertex {
    float x, y;
    float u, v;
    float w, h;
    float r, g, b, a;
    float radius, fill, method, sprite;
    float kind;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    int vertexCount = 0;
    float radius = 0.0f;  // of a sphere about the origin holding every vertex of every blend shape
};

// A coarser copy of a mesh, for draws too small on screen to tell them apart: used while the
// mesh's bounding sphere covers at most `maxPixels` of radius on screen. Each limit is where the
// copy's facets stray at most half a pixel from the round surface (the sagitta R (1 - cos(pi/n))
// of its coarsest circle, against the bounding radius), so a far donut keeps its outline and
// costs a fifth of the vertices.
struct CoarserMesh {
    int mesh;
    float maxPixels;
    bool lowDetailOnly = false;  // the copy lowDetail draws start at, skipped by the others
};

// The mesh program's uniforms.
struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, toLight = -1, lightColor = -1, ambient = -1, sky = -1, camera = -1;
    GLint fogColor = -1, fogRange = -1;

    void FindUniforms() {
        viewProjection = glGetUniformLocation(id, "uViewProjection");
        toLight = glGetUniformLocation(id, "uToLight");
        lightColor = glGetUniformLocation(id, "uLightColor");
        ambient = glGetUniformLocation(id, "uAmbient");
        sky = glGetUniformLocation(id, "uSkyColor");
        camera = glGetUniformLocation(id, "uCameraPosition");
        fogColor = glGetUniformLocation(id, "uFogColor");
        fogRange = glGetUniformLocation(id, "uFogRange");
    }
};

constexpr int kBuiltInMeshes = 6;  // Box, Torus, Sphere, Cylinder, Cone, Quad: mesh index = kind
// Text in the world (labels, world canvases) changes its size on screen from frame to frame, as
// the camera follows and as a pop-up rises; rasterising every size anew was a new texture every
// frame for every such label. It is rasterised at the smallest of these sizes, a quarter apart,
// at or above the size it shows at, and drawn scaled down to it (by at most a fifth: linear
// filtering keeps it smooth). A label growing on screen from 24 to 100 pixels is eight textures.
int WorldTextPixels(float onScreen) {
    static constexpr std::array<int, 17> kSteps = {8, 10, 12, 15, 19, 24, 30, 37, 46, 58, 72, 90, 112, 140, 175, 219, 274};
    for (int step : kSteps)
        if (static_cast<float>(step) >= onScreen) return step;
    return kSteps.back();
}

int SpriteIndex(const std::string& name) {
    if (name.empty()) return 0;
    static const char* const kNames[] = {"coin", "circle", "heart", "star", "icon_sound", "icon_music", "icon_haptic"};
    for (int i = 0; i < 7; ++i)
        if (name == kNames[i]) return i + 1;
    return 0;
}

}  // namespace

struct GlRenderer::Impl {
    MeshProgram meshProgram, plainMeshProgram;  // with blend shapes; without, for weights all 0
    GLuint particleProgram = 0, textProgram = 0, uiProgram = 0, skyProgram = 0, shadowProgram = 0;
    GLint skyInverse = -1, skyCamera = -1, skyZenith = -1, skyHorizon = -1, skyHills = -1, skyGround = -1,
          skyGroundDots = -1, skyGroundY = -1, skyFogRange = -1;
    GLint shadowViewProjection = -1;
    GLuint skyVao = 0;
    GLuint shadowVao = 0, shadowVbo = 0;
    std::vector<ShadowInstance> shadowInstances;
    GLint particleViewProjection = -1, particleRight = -1, particleUp = -1;
    GLint textViewProjection = -1, textOrigin = -1, textAxisX = -1, textAxisY = -1, textColor = -1, textTexture = -1;
    GLint uiScreen = -1, uiTexture = -1;

    std::vector<GpuMesh> meshes;              // built-ins first, then named ones
    std::vector<std::vector<CoarserMesh>> coarser;  // by mesh index, finer first
    std::vector<int> lowDetailLevel;         // by mesh index: the entry of `coarser` a lowDetail draw starts at (-1: none)
    struct Family {
        int full;   // the full-detail mesh this one is a copy of (itself for a full one)
        int level;  // 0 full, then 1, 2, ... coarser
    };
    std::vector<Family> family;  // by mesh index
    bool levelOfDetail = true;
    std::map<std::string, int> namedMeshes;  // name -> index in meshes (-1: unknown, drawn as a box)
    GLuint instanceVbo = 0;
    GLuint quadVao = 0, quadVbo = 0;      // unit quad corners for particles and labels
    GLuint particleVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint whiteTexture = 0;

    std::unique_ptr<gl::TextCache> text;

    // Per-frame scratch kept between frames so steady frames do not allocate.
    std::vector<std::vector<Instance>> groups;        // by mesh index, blend-shape weights all 0
    std::vector<std::vector<Instance>> shapedGroups;  // by mesh index, some weight above 0
    std::vector<Instance> uploads;
    struct Blended {
        float depth;
        int mesh;
        bool shaped;
        Instance instance;
    };
    std::vector<Blended> blended;
    std::vector<ParticleInstance> particles;
    std::vector<UiVertex> uiVertices;
    struct UiBatch {
        std::size_t first, count;
        GLuint texture;
        bool text;
    };
    std::vector<UiBatch> uiBatches;

    ~Impl() {
        for (auto& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        GLuint buffers[] = {instanceVbo, quadVbo, particleVbo, uiVbo, shadowVbo};
        glDeleteBuffers(5, buffers);
        GLuint arrays[] = {quadVao, uiVao, skyVao, shadowVao};
        glDeleteVertexArrays(4, arrays);
        glDeleteTextures(1, &whiteTexture);
        text.reset();
        for (GLuint p : {meshProgram.id, plainMeshProgram.id, particleProgram, textProgram, uiProgram, skyProgram, shadowProgram})
            if (p) glDeleteProgram(p);
    }

    int Upload(const gl::MeshData& data) {
        GpuMesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ebo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(gl::MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(gl::MeshVertex);
        const std::size_t offsets[] = {offsetof(gl::MeshVertex, position),       offsetof(gl::MeshVertex, normal),
                                       offsetof(gl::MeshVertex, shape0Position), offsetof(gl::MeshVertex, shape0Normal),
                                       offsetof(gl::MeshVertex, shape1Position), offsetof(gl::MeshVertex, shape1Normal),
                                       offsetof(gl::MeshVertex, shape2Position)};
        for (GLuint i = 0; i < 7; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribPointer(i, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsets[i]));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        m.vertexCount = static_cast<int>(data.vertices.size());
        for (const gl::MeshVertex& v : data.vertices)
            for (const glm::vec3& p : {v.position, v.position + v.shape0Position, v.position + v.shape1Position,
                                       v.position + v.shape2Position})
                m.radius = std::max(m.radius, glm::length(p));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 7; i < 16; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
        meshes.push_back(m);
        groups.emplace_back();
        shapedGroups.emplace_back();
        coarser.emplace_back();
        lowDetailLevel.push_back(-1);
        family.push_back({static_cast<int>(meshes.size()) - 1, 0});
        return static_cast<int>(meshes.size()) - 1;
    }

    // Uploads `data` as the next coarser copy of `mesh`; with `forLowDetail`, draws marked
    // lowDetail start from it.
    enum class LowDetail { No, StartsHere, StartsHereOnly };
    void AddCoarser(int mesh, const gl::MeshData& data, float maxPixels, LowDetail low = LowDetail::No) {
        const int copy = Upload(data);
        auto& levels = coarser[static_cast<std::size_t>(mesh)];
        if (low != LowDetail::No) lowDetailLevel[static_cast<std::size_t>(mesh)] = static_cast<int>(levels.size());
        levels.push_back({copy, maxPixels, low == LowDetail::StartsHereOnly});
        family[static_cast<std::size_t>(copy)] = {mesh, static_cast<int>(levels.size())};
    }

    // Points the instance attributes of the bound VAO at `first` instances into instanceVbo.
    void PointInstances(std::size_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(Instance);
        auto at = [&](std::size_t floats) {
            return reinterpret_cast<const void*>(first * sizeof(Instance) + floats * sizeof(float));
        };
        for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(7 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
        for (GLuint c = 0; c < 3; ++c) glVertexAttribPointer(11 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
        glVertexAttribPointer(14, 4, GL_FLOAT, GL_FALSE, stride, at(25));
        glVertexAttribPointer(15, 4, GL_FLOAT, GL_FALSE, stride, at(29));
    }

    // The full-detail mesh of a draw.
    int MeshIndex(const MeshDraw& d) {
        if (d.kind != MeshKind::Named) return std::clamp(static_cast<int>(d.kind), 0, kBuiltInMeshes - 1);
        auto it = namedMeshes.find(d.name);
        if (it != namedMeshes.end()) return it->second < 0 ? 0 : it->second;
        gl::MeshData data;
        int index = -1;
        if (gl::BuildNamedMesh(d.name, data)) {
            index = Upload(data);
            for (gl::CoarseMesh& c : gl::BuildCoarserNamedMeshes(d.name)) AddCoarser(index, c.data, c.maxPixels);
        } else {
            Log::Errorf("unknown mesh name \"{}\": drawn as a box", d.name);
        }
        namedMeshes[d.name] = index;
        return index < 0 ? 0 : index;
    }

    static Instance MakeInstance(const MeshDraw& d) {
        Instance in;
        const float* m = &d.model[0][0];
        std::copy(m, m + 16, in.model);
        glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d.model)));
        const float* nf = &n[0][0];
        std::copy(nf, nf + 9, in.normal);
        in.color[0] = d.color.r;
        in.color[1] = d.color.g;
        in.color[2] = d.color.b;
        in.color[3] = d.color.a;
        in.params[0] = d.blendWeights[0];
        in.params[1] = d.blendWeights[1];
        in.params[2] = d.glossiness;
        in.params[3] = d.blendWeights[2];
        return in;
    }

    void AddUiQuad(float x, float y, float w, float h, const glm::vec4& color, float radius, float fill, float method,
                   float sprite, float kind, GLuint texture) {
        if (w <= 0.0f || h <= 0.0f || color.a <= 0.0f) return;
        bool isText = kind > 0.5f;
        if (uiBatches.empty() || uiBatches.back().text != isText || (isText && uiBatches.back().texture != texture))
            uiBatches.push_back({uiVertices.size(), 0, texture, isText});
        const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            uiVertices.push_back({x + c[0] * w, y + c[1] * h, c[0], c[1], w, h, color.r, color.g, color.b, color.a,
                                  radius, fill, method, sprite, kind});
        }
        uiBatches.back().count += 6;
    }

    // What every pass of one frame shares.
    struct FrameView {
        glm::mat4 viewProjection;
        glm::vec3 cameraPosition;
        glm::vec3 cameraForward;
        int width, height;
        // Screen pixels one world unit covers at depth 1 (0: no level of detail, as in the
        // flat mesh views).
        float pixelsAtDepthOne = 0.0f;
        // The view volume's six planes (xyz inward normal, w offset; not normalised).
        std::array<glm::vec4, 6> planes{};

        FrameView(const glm::mat4& vp, const glm::vec3& position, const glm::vec3& forward, int w, int h, float pixels)
            : viewProjection(vp), cameraPosition(position), cameraForward(forward), width(w), height(h),
              pixelsAtDepthOne(pixels) {
            const glm::mat4 m = glm::transpose(vp);  // rows of the matrix
            for (int i = 0; i < 3; ++i) {
                planes[static_cast<std::size_t>(2 * i)] = m[3] + m[i];
                planes[static_cast<std::size_t>(2 * i + 1)] = m[3] - m[i];
            }
        }
        // Whether a sphere lies wholly outside the view volume.
        bool Outside(const glm::vec3& center, float radius) const {
            for (const glm::vec4& p : planes)
                if (glm::dot(glm::vec3(p), center) + p.w < -radius * glm::length(glm::vec3(p))) return true;
            return false;
        }
    };
    // The haze meshes fade into (none when far <= near).
    struct Fog {
        glm::vec3 color{1.0f};
        float nearDistance = 0.0f, farDistance = 0.0f;
    };
    // The passes, in the order a frame runs them.
    FrameView BeginFrame(const RenderCamera& camera, int width, int height);
    void DrawSky(const SkyLook& look, const FrameView& view, RenderStats& stats);
    void DrawMeshes(const std::vector<MeshDraw>& list, const DirectionalLight& light, const glm::vec3& sky,
                    const FrameView& view, RenderStats& stats, const Fog& fog,
                    const std::vector<ShadowDraw>* shadows, const SkyLook* backdrop);
    void DrawShadows(const std::vector<ShadowDraw>& list, const FrameView& view, RenderStats& stats);
    void BeginOverlays();
    void DrawParticles(const RenderList& list, const FrameView& view, RenderStats& stats);
    void DrawWorldLabels(const RenderList& list, const FrameView& view, RenderStats& stats);
    void DrawUi(const RenderList& list, const FrameView& view, RenderStats& stats);
    void EndFrame(RenderStats& stats);

    void GatherMeshes(const std::vector<MeshDraw>& list, const FrameView& view, const Fog& fog, RenderStats& stats);
    // Whether `a` is a finer copy of the same mesh as `b`.
    bool Finer(int a, int b) const {
        const auto& x = family[static_cast<std::size_t>(a)];
        const auto& y = family[static_cast<std::size_t>(b)];
        return x.full == y.full && x.level < y.level;
    }
    // The copy of `mesh` to draw for a bounding sphere of `radius` at `center`: the coarsest whose
    // limit the sphere's size on screen is within, never finer than lowDetail asks for.
    int Detail(int mesh, bool lowDetail, const glm::vec3& center, float radius, const FrameView& view) const;
    void FlushUi(const FrameView& view, RenderStats& stats);
    void DrawMeshView(const UiMeshViewDraw& mv, const DirectionalLight& light, const UiCanvas& canvas,
                      const FrameView& view, RenderStats& stats);
    void AddUiRect(const UiRectDraw& r, const UiCanvas& canvas);
    void AddUiText(const UiTextDraw& t, const UiCanvas& canvas);
};

std::unique_ptr<GlRenderer> GlRenderer::Create(const GlRendererOptions& options, std::string& error) {
    int version = epoxy_gl_version();
    if (version < 33 || !epoxy_is_desktop_gl()) {
        error = fmt::format("OpenGL 3.3 core is needed, the context offers {}.{}{}", version / 10, version % 10,
                            epoxy_is_desktop_gl() ? "" : " ES");
        return nullptr;
    }
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl_ = std::make_unique<Impl>();
    Impl& im = *r->impl_;

    im.meshProgram.id = gl::CompileProgram("mesh", gl::kMeshVertexShader.c_str(), gl::kMeshFragmentShader, error);
    if (!im.meshProgram.id) return nullptr;
    im.plainMeshProgram.id = gl::CompileProgram("plain mesh", gl::kMeshPlainVertexShader.c_str(), gl::kMeshFragmentShader, error);
    if (!im.plainMeshProgram.id) return nullptr;
    im.particleProgram = gl::CompileProgram("particle", gl::kParticleVertexShader, gl::kParticleFragmentShader, error);
    if (!im.particleProgram) return nullptr;
    im.textProgram = gl::CompileProgram("world text", gl::kBillboardTextVertexShader, gl::kBillboardTextFragmentShader, error);
    if (!im.textProgram) return nullptr;
    im.uiProgram = gl::CompileProgram("ui", gl::kUiVertexShader, gl::kUiFragmentShader, error);
    if (!im.uiProgram) return nullptr;
    im.skyProgram = gl::CompileProgram("sky", gl::kSkyVertexShader, gl::kSkyFragmentShader, error);
    if (!im.skyProgram) return nullptr;
    im.shadowProgram = gl::CompileProgram("shadow", gl::kShadowVertexShader, gl::kShadowFragmentShader, error);
    if (!im.shadowProgram) return nullptr;

    im.meshProgram.FindUniforms();
    im.plainMeshProgram.FindUniforms();
    im.skyInverse = glGetUniformLocation(im.skyProgram, "uInverseViewProjection");
    im.skyCamera = glGetUniformLocation(im.skyProgram, "uCameraPosition");
    im.skyZenith = glGetUniformLocation(im.skyProgram, "uZenith");
    im.skyHorizon = glGetUniformLocation(im.skyProgram, "uHorizon");
    im.skyHills = glGetUniformLocation(im.skyProgram, "uHills");
    im.skyGround = glGetUniformLocation(im.skyProgram, "uGround");
    im.skyGroundDots = glGetUniformLocation(im.skyProgram, "uGroundDots");
    im.skyGroundY = glGetUniformLocation(im.skyProgram, "uGroundY");
    im.skyFogRange = glGetUniformLocation(im.skyProgram, "uFogRange");
    im.shadowViewProjection = glGetUniformLocation(im.shadowProgram, "uViewProjection");
    im.particleViewProjection = glGetUniformLocation(im.particleProgram, "uViewProjection");
    im.particleRight = glGetUniformLocation(im.particleProgram, "uCameraRight");
    im.particleUp = glGetUniformLocation(im.particleProgram, "uCameraUp");
    im.textViewProjection = glGetUniformLocation(im.textProgram, "uViewProjection");
    im.textOrigin = glGetUniformLocation(im.textProgram, "uOrigin");
    im.textAxisX = glGetUniformLocation(im.textProgram, "uAxisX");
    im.textAxisY = glGetUniformLocation(im.textProgram, "uAxisY");
    im.textColor = glGetUniformLocation(im.textProgram, "uColor");
    im.textTexture = glGetUniformLocation(im.textProgram, "uTexture");
    im.uiScreen = glGetUniformLocation(im.uiProgram, "uScreenSize");
    im.uiTexture = glGetUniformLocation(im.uiProgram, "uTexture");

    glGenBuffers(1, &im.instanceVbo);
    im.levelOfDetail = options.levelOfDetail;
    im.Upload(gl::BuildBox());
    const int torus = im.Upload(gl::BuildTorus());
    const int sphere = im.Upload(gl::BuildSphere());
    const int cylinder = im.Upload(gl::BuildCylinder());
    const int cone = im.Upload(gl::BuildCone());
    im.Upload(gl::BuildQuad());
    // The limits of CoarserMesh: bounding radii 0.6 (torus, its shapes included), 0.65 (sphere),
    // 1.12 (cylinder) and 0.71 (cone); lowDetail draws (scenery to the side) start at the copy
    // they always had. A box and a quad have nothing to spare.
    //
    // A donut is tori inside tori: the icing, the glazes and the unfried rim show only where they
    // stick out of the body, by about a hundredth of a unit. Facets round the tube move that edge
    // by more than that, so the first coarser torus keeps the full one's twelve sides (the layers'
    // edges stay where they were) and saves only round the ring, where every layer is cut at the
    // same angles; fewer sides come only where the layers' edges are well under a pixel. Loose
    // donuts lie close to the camera before the pick-up, where a copy of twenty segments round
    // the ring keeps within half a pixel up to 48 pixels.
    using Low = Impl::LowDetail;
    im.AddCoarser(torus, gl::BuildTorus(20, 12), 48.0f);
    im.AddCoarser(torus, gl::BuildTorus(14, 12), 24.0f);
    im.AddCoarser(torus, gl::BuildTorus(14, 8), 22.0f, Low::StartsHereOnly);
    im.AddCoarser(torus, gl::BuildTorus(10, 8), 12.0f);
    im.AddCoarser(torus, gl::BuildTorus(8, 6), 6.0f);
    im.AddCoarser(sphere, gl::BuildSphere(16, 10), 34.0f);
    im.AddCoarser(sphere, gl::BuildSphere(12, 8), 19.0f, Low::StartsHere);
    im.AddCoarser(sphere, gl::BuildSphere(8, 6), 8.0f);
    im.AddCoarser(cylinder, gl::BuildCylinder(12), 33.0f, Low::StartsHere);
    im.AddCoarser(cylinder, gl::BuildCylinder(8), 14.0f);
    im.AddCoarser(cone, gl::BuildCone(12), 21.0f, Low::StartsHere);
    im.AddCoarser(cone, gl::BuildCone(8), 9.0f);

    // Unit quad, corners at +-0.5, for particles and world labels.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenBuffers(1, &im.quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, im.quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    // A vertex array of the unit quad (attribute 0) with two per-instance attributes from
    // `instances`: 1 of four floats, 2 of `secondFloats` right after it.
    auto quadInstances = [&](GLuint& vao, GLuint& instances, GLsizei stride, GLint secondFloats) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &instances);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, im.quadVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, secondFloats, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
        glVertexAttribDivisor(2, 1);
    };
    quadInstances(im.quadVao, im.particleVbo, sizeof(ParticleInstance), 4);
    // Shadows: centre and radius, then strength.
    quadInstances(im.shadowVao, im.shadowVbo, sizeof(ShadowInstance), 1);

    glGenVertexArrays(1, &im.uiVao);
    glGenBuffers(1, &im.uiVbo);
    glBindVertexArray(im.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, im.uiVbo);
    const GLsizei uiStride = sizeof(UiVertex);
    auto uiAt = [](std::size_t floats) { return reinterpret_cast<const void*>(floats * sizeof(float)); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, uiAt(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, uiAt(2));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, uiStride, uiAt(4));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, uiStride, uiAt(6));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, uiStride, uiAt(10));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, uiStride, uiAt(14));
    glBindVertexArray(0);

    // The sky makes its triangle from gl_VertexID; core GL still wants a vertex array bound.
    glGenVertexArrays(1, &im.skyVao);

    // Shapes sample a texture too; a white texel keeps the sampler valid.
    const std::uint8_t white = 255;
    glGenTextures(1, &im.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, im.whiteTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    im.text = std::make_unique<gl::TextCache>(options.fontPath, options.boldFontPath, options.textCacheCapacity);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = fmt::format("OpenGL error 0x{:x} while setting up the renderer", err);
        return nullptr;
    }
    return r;
}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::TextAvailable() const { return impl_->text && impl_->text->Available(); }

// ---- the passes of a frame, in drawing order

GlRenderer::Impl::FrameView GlRenderer::Impl::BeginFrame(const RenderCamera& camera, int width, int height) {
    glViewport(0, 0, width, height);
    const glm::vec4& sky = camera.clearColor;
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float pixels = levelOfDetail ? 0.5f * static_cast<float>(height) /
                                             std::tan(glm::radians(camera.fovYDegrees) * 0.5f)
                                       : 0.0f;
    return {camera.ProjectionMatrix(aspect) * camera.ViewMatrix(), camera.position, camera.Forward(), width, height,
            pixels};
}

int GlRenderer::Impl::Detail(int mesh, bool lowDetail, const glm::vec3& center, float radius,
                             const FrameView& view) const {
    const auto& levels = coarser[static_cast<std::size_t>(mesh)];
    std::size_t next = 0;
    int chosen = mesh;
    if (const int low = lowDetailLevel[static_cast<std::size_t>(mesh)]; lowDetail && low >= 0) {
        chosen = levels[static_cast<std::size_t>(low)].mesh;
        next = static_cast<std::size_t>(low) + 1;
    }
    const float depth = glm::dot(center - view.cameraPosition, view.cameraForward);
    if (view.pixelsAtDepthOne <= 0.0f || depth <= radius) return chosen;
    const float pixels = radius * view.pixelsAtDepthOne / depth;
    for (; next < levels.size(); ++next) {
        if (levels[next].lowDetailOnly) continue;
        if (pixels > levels[next].maxPixels) break;
        chosen = levels[next].mesh;
    }
    return chosen;
}

// Opaque meshes go into one group per mesh kind; blended ones are sorted far to near. Both end up
// in one upload, opaque groups first. A mesh wholly outside the view, or wholly past the far end
// of the haze (where it would be drawn in the haze's colour over the haze), is left out; a small
// one on screen is drawn with a coarser copy of its mesh.
void GlRenderer::Impl::GatherMeshes(const std::vector<MeshDraw>& list, const FrameView& view, const Fog& fog,
                                    RenderStats& stats) {
    for (auto& g : groups) g.clear();
    for (auto& g : shapedGroups) g.clear();
    blended.clear();
    const bool hazeHides = fog.farDistance > fog.nearDistance;
    for (const MeshDraw& d : list) {
        if (d.color.a <= 0.0f) continue;
        const int full = MeshIndex(d);
        const glm::vec3 center(d.model[3]);
        const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                      glm::length(glm::vec3(d.model[2]))});
        const float radius = meshes[static_cast<std::size_t>(full)].radius * scale;
        if (view.Outside(center, radius) ||
            (hazeHides && glm::length(center - view.cameraPosition) - radius > fog.farDistance)) {
            ++stats.culledMeshes;
            continue;
        }
        const int mesh = Detail(full, d.lowDetail, center, radius, view);
        const bool shaped = d.blendWeights[0] > 0.0f || d.blendWeights[1] > 0.0f || d.blendWeights[2] > 0.0f;
        if (d.color.a < 1.0f) {
            blended.push_back({glm::dot(center - view.cameraPosition, view.cameraForward), mesh, shaped, MakeInstance(d)});
        } else {
            (shaped ? shapedGroups : groups)[static_cast<std::size_t>(mesh)].push_back(MakeInstance(d));
        }
    }
    std::sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
    // Two see-through parts of one object, sized apart, cross a detail limit at different depths,
    // so for a stretch the far-to-near order alternates between two copies of one mesh and every
    // draw would hold one instance. One that stands alone between two finer neighbours takes their
    // copy: finer never shows, and the stretch becomes one draw.
    for (std::size_t i = 1; i + 1 < blended.size(); ++i) {
        Blended& b = blended[i];
        const int around = blended[i - 1].mesh;
        if (b.mesh != around && blended[i + 1].mesh == around && b.shaped == blended[i - 1].shaped &&
            Finer(around, b.mesh))
            b.mesh = around;
    }
    uploads.clear();
    for (const auto& g : groups) uploads.insert(uploads.end(), g.begin(), g.end());
    for (const auto& g : shapedGroups) uploads.insert(uploads.end(), g.begin(), g.end());
    for (const auto& b : blended) uploads.push_back(b.instance);
}

// Opaque meshes drawn instanced, one draw per mesh kind, then blended ones back to front
// without writing depth.
void GlRenderer::Impl::DrawMeshes(const std::vector<MeshDraw>& list, const DirectionalLight& light,
                                  const glm::vec3& sky, const FrameView& view, RenderStats& stats, const Fog& fog,
                                  const std::vector<ShadowDraw>* shadows, const SkyLook* backdrop) {
    GatherMeshes(list, view, fog, stats);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The view matrix mirrors z to go from the game's left-handed world to GL's right-handed eye
    // space; a mirror flips every triangle's winding, so outward faces arrive clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (uploads.empty()) {
        if (shadows) DrawShadows(*shadows, view, stats);
        if (backdrop) DrawSky(*backdrop, view, stats);
        return;
    }

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploads.size() * sizeof(Instance)), uploads.data(),
                 GL_STREAM_DRAW);
    const glm::vec3 toLight = -glm::normalize(light.direction);
    const glm::vec3 lightColor = light.color * light.intensity;
    for (const MeshProgram* p : {&plainMeshProgram, &meshProgram}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
        glUniform3fv(p->toLight, 1, &toLight[0]);
        glUniform3fv(p->lightColor, 1, &lightColor[0]);
        glUniform3fv(p->ambient, 1, &light.ambient[0]);
        glUniform3f(p->sky, sky.r, sky.g, sky.b);
        glUniform3fv(p->camera, 1, &view.cameraPosition[0]);
        glUniform3fv(p->fogColor, 1, &fog.color[0]);
        glUniform2f(p->fogRange, fog.nearDistance, fog.farDistance);
    }

    std::size_t first = 0;
    auto draw = [&](int m, std::size_t count) {
        const GpuMesh& mesh = meshes[static_cast<std::size_t>(m)];
        glBindVertexArray(mesh.vao);
        PointInstances(first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        first += count;
        ++stats.drawCalls;
        stats.meshInstances += static_cast<int>(count);
        stats.meshVertices += mesh.vertexCount * static_cast<int>(count);
    };
    for (const auto* set : {&groups, &shapedGroups}) {
        glUseProgram(set == &groups ? plainMeshProgram.id : meshProgram.id);
        for (std::size_t m = 0; m < set->size(); ++m)
            if (!(*set)[m].empty()) draw(static_cast<int>(m), (*set)[m].size());
    }
    // Shadows lie on the opaque ground; the backdrop fills what is left; see-through meshes go
    // over both.
    if (shadows && !shadows->empty()) DrawShadows(*shadows, view, stats);
    if (backdrop) DrawSky(*backdrop, view, stats);
    if (blended.empty()) return;
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    // A run of neighbours in the far-to-near order that share a mesh (a chain's glazes) is one
    // instanced draw: GL draws its instances in order, so the blending still goes back to front.
    for (std::size_t i = 0; i < blended.size();) {
        std::size_t end = i + 1;
        while (end < blended.size() && blended[end].mesh == blended[i].mesh && blended[end].shaped == blended[i].shaped)
            ++end;
        glUseProgram(blended[i].shaped ? meshProgram.id : plainMeshProgram.id);
        draw(blended[i].mesh, end - i);
        i = end;
    }
    glDepthMask(GL_TRUE);
}

// The backdrop on the far plane, after the opaque meshes: the depth test leaves it only the
// pixels nothing covered, and it writes no depth.
void GlRenderer::Impl::DrawSky(const SkyLook& look, const FrameView& view, RenderStats& stats) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram);
    const glm::mat4 inverse = glm::inverse(view.viewProjection);
    glUniformMatrix4fv(skyInverse, 1, GL_FALSE, &inverse[0][0]);
    glUniform3fv(skyCamera, 1, &view.cameraPosition[0]);
    glUniform3fv(skyZenith, 1, &look.zenith[0]);
    glUniform3fv(skyHorizon, 1, &look.horizon[0]);
    glUniform3fv(skyHills, 1, &look.hills[0]);
    glUniform3fv(skyGround, 1, &look.ground[0]);
    glUniform3fv(skyGroundDots, 1, &look.groundDots[0]);
    glUniform1f(skyGroundY, look.groundY);
    glUniform2f(skyFogRange, look.fogNear, look.fogFar);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// All blob shadows in one instanced draw: depth-tested against the ground they lie on, writing
// no depth, each darkening the colour under it.
void GlRenderer::Impl::DrawShadows(const std::vector<ShadowDraw>& list, const FrameView& view, RenderStats& stats) {
    if (list.empty()) return;
    shadowInstances.clear();
    for (const ShadowDraw& d : list) shadowInstances.push_back({{d.center.x, d.center.y, d.center.z, d.radius}, d.strength});
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glBindVertexArray(shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, shadowVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowInstances.size() * sizeof(ShadowInstance)),
                 shadowInstances.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(shadowInstances.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

// Everything after the meshes is blended and drawn from both sides.
void GlRenderer::Impl::BeginOverlays() {
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Soft billboards in one instanced draw, depth-tested but not writing depth.
void GlRenderer::Impl::DrawParticles(const RenderList& list, const FrameView& view, RenderStats& stats) {
    if (list.particles.empty()) return;
    particles.clear();
    for (const ParticleDraw& p : list.particles)
        particles.push_back({{p.position.x, p.position.y, p.position.z, p.size}, {p.color.r, p.color.g, p.color.b, p.color.a}});
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(particleViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glm::vec3 right = list.camera.Right(), up = list.camera.Up();
    glUniform3fv(particleRight, 1, &right[0]);
    glUniform3fv(particleUp, 1, &up[0]);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                 particles.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

// Labels in the world, one textured quad each; labels behind the near plane are skipped.
void GlRenderer::Impl::DrawWorldLabels(const RenderList& list, const FrameView& view, RenderStats& stats) {
    if (list.worldTexts.empty() || !text->Available()) return;
    glDepthMask(GL_FALSE);
    glUseProgram(textProgram);
    glUniformMatrix4fv(textViewProjection, 1, GL_FALSE, &view.viewProjection[0][0]);
    glUniform1i(textTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao);
    const float tanHalf = std::tan(glm::radians(list.camera.fovYDegrees) * 0.5f);
    for (const WorldTextDraw& t : list.worldTexts) {
        if (t.text.empty() || t.color.a <= 0.0f) continue;
        float depth = glm::dot(t.position - view.cameraPosition, view.cameraForward);
        if (depth <= list.camera.nearClip) continue;
        // Rasterise at about the size it shows on screen, so it stays crisp and cheap.
        float onScreen = t.size / (2.0f * depth * tanHalf) * static_cast<float>(view.height);
        int pixelSize = std::clamp(WorldTextPixels(onScreen), 12, 175);
        const gl::TextTexture* tex = text->Get(t.text, pixelSize, t.bold, 0, gl::TextAlign::Center);
        if (!tex) continue;
        float perPixel = t.size / static_cast<float>(pixelSize);
        glm::vec3 axisX = (t.billboard ? list.camera.Right() : t.rotation * glm::vec3(1, 0, 0)) * (static_cast<float>(tex->width) * perPixel);
        glm::vec3 axisY = (t.billboard ? list.camera.Up() : t.rotation * glm::vec3(0, 1, 0)) * (static_cast<float>(tex->height) * perPixel);
        glUniform3fv(textOrigin, 1, &t.position[0]);
        glUniform3fv(textAxisX, 1, &axisX[0]);
        glUniform3fv(textAxisY, 1, &axisY[0]);
        glUniform4fv(textColor, 1, &t.color[0]);
        glBindTexture(GL_TEXTURE_2D, tex->texture);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::AddUiRect(const UiRectDraw& r, const UiCanvas& canvas) {
    glm::vec2 p = canvas.ToScreen({r.rect.x, r.rect.y});
    float method = static_cast<float>(static_cast<int>(r.fillMethod) + (r.fillFromEnd ? 4 : 0) +
                                      8 * (std::clamp(r.fillOrigin, 0, 3)));
    AddUiQuad(p.x, p.y, r.rect.width * canvas.scale, r.rect.height * canvas.scale, r.color,
              r.cornerRadius * canvas.scale, std::clamp(r.fillAmount, 0.0f, 1.0f), method,
              static_cast<float>(SpriteIndex(r.sprite)), 0.0f, whiteTexture);
}

void GlRenderer::Impl::AddUiText(const UiTextDraw& t, const UiCanvas& canvas) {
    if (t.text.empty() || !text->Available()) return;
    const float wanted = std::max(4.0f, t.size * canvas.scale);
    // On a world canvas (the price pop-ups, the cash label) from a texture of a nearby size, as
    // the world's labels are.
    const int pixelSize = t.inWorld ? WorldTextPixels(wanted) : std::max(4, static_cast<int>(std::lround(wanted)));
    const float texelScale = t.inWorld ? wanted / static_cast<float>(pixelSize) : 1.0f;
    gl::TextAlign align = t.alignH == TextAlignH::Left    ? gl::TextAlign::Left
                          : t.alignH == TextAlignH::Right ? gl::TextAlign::Right
                                                          : gl::TextAlign::Center;
    int wrap = t.wrap ? std::max(1, static_cast<int>(t.rect.width * canvas.scale)) : 0;
    const gl::TextTexture* tex = text->Get(t.text, pixelSize, t.bold, wrap, align);
    if (!tex) return;
    glm::vec2 p = canvas.ToScreen({t.rect.x, t.rect.y});
    float rw = t.rect.width * canvas.scale, rh = t.rect.height * canvas.scale;
    float tw = static_cast<float>(tex->width) * texelScale, th = static_cast<float>(tex->height) * texelScale;
    float x = t.alignH == TextAlignH::Left ? p.x : t.alignH == TextAlignH::Right ? p.x + rw - tw : p.x + (rw - tw) * 0.5f;
    float y = t.alignV == TextAlignV::Top ? p.y : t.alignV == TextAlignV::Bottom ? p.y + rh - th : p.y + (rh - th) * 0.5f;
    // Whole pixels keep glyphs sharp where the texture maps texel to pixel.
    x = std::round(x);
    y = std::round(y);
    if (t.outlineColor.a > 0.0f && t.outlineWidth > 0.0f) {
        // The rim: the same glyphs in the outline colour, shifted eight ways round the text.
        const float w = std::max(1.0f, std::round(t.outlineWidth * canvas.scale));
        glm::vec4 rim = t.outlineColor;
        rim.a *= t.color.a;
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.78539816f;
            AddUiQuad(x + std::round(std::cos(a) * w), y + std::round(std::sin(a) * w), tw, th, rim, 0, 1, 0, 0, 1.0f,
                      tex->texture);
        }
    }
    AddUiQuad(x, y, tw, th, t.color, 0, 1, 0, 0, 1.0f, tex->texture);
}

// Screen-space UI on the reference canvas, in list order, over everything else: one vertex
// upload and one draw per run of shapes or per text texture, between the mesh views (each drawn
// where it stands in the list, so what comes before lies under it and what comes after on top).
void GlRenderer::Impl::DrawUi(const RenderList& list, const FrameView& view, RenderStats& stats) {
    if (list.ui.empty()) return;
    uiVertices.clear();
    uiBatches.clear();
    UiCanvas canvas = UiCanvas::ForWindow(view.width, view.height);
    for (const UiDraw& item : list.ui) {
        if (const auto* r = std::get_if<UiRectDraw>(&item)) {
            AddUiRect(*r, canvas);
        } else if (const auto* t = std::get_if<UiTextDraw>(&item)) {
            AddUiText(*t, canvas);
        } else if (const auto* mv = std::get_if<UiMeshViewDraw>(&item)) {
            FlushUi(view, stats);
            DrawMeshView(*mv, list.light, canvas, view, stats);
        }
    }
    FlushUi(view, stats);
}

void GlRenderer::Impl::FlushUi(const FrameView& view, RenderStats& stats) {
    if (uiVertices.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(uiProgram);
    glUniform2f(uiScreen, static_cast<float>(view.width), static_cast<float>(view.height));
    glUniform1i(uiTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
                 GL_STREAM_DRAW);
    for (const auto& b : uiBatches) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    uiVertices.clear();
    uiBatches.clear();
}

// The view's meshes in a viewport of its own over its rect, with the depth cleared there: a
// camera at the view's centre looking along +z, without perspective.
void GlRenderer::Impl::DrawMeshView(const UiMeshViewDraw& mv, const DirectionalLight& light, const UiCanvas& canvas,
                                    const FrameView& view, RenderStats& stats) {
    const glm::vec2 topLeft = canvas.ToScreen({mv.rect.x, mv.rect.y});
    const int x = static_cast<int>(std::lround(topLeft.x));
    const int w = static_cast<int>(std::lround(mv.rect.width * canvas.scale));
    const int h = static_cast<int>(std::lround(mv.rect.height * canvas.scale));
    const int y = view.height - static_cast<int>(std::lround(topLeft.y)) - h;  // GL rows run upwards
    if (w <= 0 || h <= 0 || mv.meshes.empty() || mv.viewHeight <= 0.0f) return;
    constexpr float kDistance = 50.0f;
    RenderCamera camera;
    camera.position = glm::vec3(0.0f, 0.0f, -kDistance);
    const float half = mv.viewHeight * 0.5f;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const glm::mat4 projection = glm::ortho(-half * aspect, half * aspect, -half, half, 0.1f, 2.0f * kDistance);
    const FrameView meshView{projection * camera.ViewMatrix(), camera.position, camera.Forward(), w, h, 0.0f};

    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    DrawMeshes(mv.meshes, light, glm::vec3(1.0f), meshView, stats, Fog{}, nullptr, nullptr);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, view.width, view.height);
    BeginOverlays();
}

void GlRenderer::Impl::EndFrame(RenderStats& stats) {
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    stats.textUploads = text->Uploads();
    text->EndFrame();
    stats.cachedTexts = static_cast<int>(text->Size());
}

void GlRenderer::Render(const RenderList& list, int width, int height) {
    Impl& im = *impl_;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    stats_ = {};
    const std::size_t meshesBefore = im.meshes.size();

    const Impl::FrameView view = im.BeginFrame(list.camera, width_, height_);
    Impl::Fog fog;
    if (list.camera.sky) fog = {list.skyLook.horizon, list.skyLook.fogNear, list.skyLook.fogFar};
    im.DrawMeshes(list.meshes, list.light, glm::vec3(list.camera.clearColor), view, stats_, fog, &list.shadows,
                  list.camera.sky ? &list.skyLook : nullptr);
    im.BeginOverlays();
    im.DrawParticles(list, view, stats_);
    im.DrawWorldLabels(list, view, stats_);
    im.DrawUi(list, view, stats_);
    im.EndFrame(stats_);
    stats_.meshUploads = static_cast<int>(im.meshes.size() - meshesBefore);
}

RgbaImage GlRenderer::ReadPixels() const {
    RgbaImage img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    std::vector<std::uint8_t> raw(img.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL's rows run bottom to top; images run top to bottom.
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height_ - 1 - y) * row),
                    row, img.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
    // The window is opaque whatever alpha the blending left behind.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

bool GlRenderer::SavePng(const std::string& path) const {
    RgbaImage img = ReadPixels();
    if (img.width <= 0 || img.height <= 0 ||
        !stbi_write_png(path.c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4)) {
        Log::Errorf("screenshot cannot be written: {}", path);
        return false;
    }
    return true;
}

}  // namespace fl
