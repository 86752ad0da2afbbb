#pragma once
// One frame of the game as plain draw data: a camera, a light, meshes, particles, labels in the
// world and the screen-space UI. The scene graph fills a RenderList every frame and a backend
// (gl/gl_renderer.h) draws it; nothing in here knows about OpenGL or SDL.
//
// World axes are the game's: +z along the track, +x to the right, +y up, left-handed. A camera
// with identity rotation looks along +z with +x on the right of the screen and +y up. Rotations
// are plain glm quaternions; the backend does the mirroring onto OpenGL's right-handed eye space.
//
// Built-in meshes use the usual unit sizes, centred on the local origin:
//   Box      1 x 1 x 1 cube.
//   Sphere   diameter 1.
//   Cylinder diameter 1, height 2 along local y.
//   Cone     base diameter 1 at y = -0.5, tip at y = +0.5.
//   Quad     1 x 1 in the local xy plane, visible from both sides.
//   Torus    a donut lying flat (hole along local y), outer diameter 1, tube diameter 0.36.
//   Named    looked up by `name` (see the backend for the list); unknown names draw a Box.
// Blend-shape weights run 0..100 like the authoring tools'. Torus and Sphere carry two shapes:
//   weight 0: five soft star lobes around the y axis,
//   weight 1: squashed (flatter and wider),
// and the Sphere a third: weight 2 opens a mouth on its -z side (the eating face).
// Other meshes ignore the weights.
//
// UI coordinates are reference pixels of a portrait 1080 x 1920 canvas, origin at the top-left
// corner, y growing downwards. The backend scales the canvas uniformly by
// min(width / 1080, height / 1920) and centres it in the window, so the whole canvas is always
// visible and keeps its shape; the bars left over on a wider or taller window show the 3D scene.
// UiCanvas below does that mapping for input code too.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fl {

// ---------------------------------------------------------------------------------------------
// Camera and light

struct RenderCamera {
    glm::vec3 position{0.0f, 0.0f, 0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z: identity looks along +z
    float fovYDegrees = 60.0f;                     // vertical field of view
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 clearColor{0.62f, 0.84f, 0.98f, 1.0f};  // RGBA 0..1
    // With `sky` the frame starts with the backdrop below (sky, distant hills, the ground beside
    // the track) instead of the flat clear colour, and meshes fade into the haze with distance.
    bool sky = false;

    // World (left-handed) to OpenGL eye space (right-handed, looking down -z). The z flip lives
    // here so every consumer of the matrices agrees on which side +x lands.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    // World point to window pixels (origin top-left, y down). `visible` is false behind the
    // camera or outside the near/far range.
    glm::vec2 WorldToScreen(const glm::vec3& world, int width, int height, bool* visible = nullptr) const;
    glm::vec3 Forward() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 Right() const { return rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::vec3 Up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }
};

struct DirectionalLight {
    glm::vec3 direction{0.35f, -0.8f, 0.5f};  // the way the light travels (world), need not be unit
    glm::vec3 color{1.0f, 0.98f, 0.94f};
    // With the ambient below, a face turned up to the light lands just under full brightness,
    // so pastel materials keep their colour instead of washing out to white.
    float intensity = 0.6f;
    glm::vec3 ambient{0.42f, 0.44f, 0.5f};
};

// The backdrop a `sky` camera draws behind everything: a gradient from `zenith` down to `horizon`,
// two rows of soft hills on the horizon, and below it a flat ground at `groundY` dotted with
// `groundDots` that fades into the horizon haze. Meshes fade the same way from `fogNear` to
// `fogFar` (distance from the camera), so scenery melts into the horizon instead of popping.
struct SkyLook {
    glm::vec3 zenith{0.35f, 0.65f, 0.98f};
    glm::vec3 horizon{0.86f, 0.93f, 1.0f};
    glm::vec3 hills{0.62f, 0.8f, 0.95f};
    glm::vec3 ground{0.5f, 0.78f, 1.0f};
    glm::vec3 groundDots{0.6f, 0.85f, 1.0f};
    float groundY = -0.6f;
    float fogNear = 70.0f;
    float fogFar = 190.0f;

    // Everything from the level's one background colour, so a level that changes it changes the
    // whole backdrop: the ground keeps the colour itself (that is what players know the level
    // by), the sky above is a deeper shade of it and the horizon a pale one.
    static SkyLook FromBackground(const glm::vec3& bg) {
        auto mix = [](const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; };
        SkyLook s;
        s.ground = bg;
        s.groundDots = mix(bg, glm::vec3(1.0f), 0.22f);
        s.horizon = mix(bg, glm::vec3(1.0f), 0.72f);
        s.hills = mix(bg, glm::vec3(1.0f), 0.45f) * 0.92f;
        s.zenith = mix(bg * 0.82f, glm::vec3(0.3f, 0.55f, 1.0f), 0.35f);
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// 3D content

enum class MeshKind { Box, Torus, Sphere, Cylinder, Cone, Quad, Named };

struct MeshDraw {
    MeshKind kind = MeshKind::Box;
    std::string name;                  // used when kind == Named
    glm::mat4 model{1.0f};             // local to world
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // alpha < 1 draws blended after the opaque meshes
    std::array<float, 3> blendWeights{0.0f, 0.0f, 0.0f};  // 0..100 per shape
    float glossiness = 0.0f;           // 0 matte .. 1 shiny (the donuts' glaze)
    // A coarse mesh of the same shape will do (scenery far to the side): far fewer vertices.
    bool lowDetail = false;
};

// A soft round billboard, `size` world units across.
struct ParticleDraw {
    glm::vec3 position{0.0f};
    float size = 0.2f;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

// A soft dark disc on the ground under something (a blob shadow), `radius` world units, at
// `center` (its y is the ground's height). `strength` 0..1 is how dark its middle gets.
struct ShadowDraw {
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float strength = 0.35f;
};

// A text label in the world (the cash label above the head). `size` is the world height of one
// line of text; the label is centred on `position`. A billboard label always faces the camera;
// otherwise it is laid out along `rotation`'s +x (right) and +y (up) and read from the side its
// -z faces, like a Quad.
struct WorldTextDraw {
    glm::vec3 position{0.0f};
    std::string text;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 0.5f;
    bool bold = true;
    bool billboard = true;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// ---------------------------------------------------------------------------------------------
// Screen-space UI, in reference pixels (see the top of the file)

struct UiRectF {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // top-left corner and size
};

// (Named apart from the UI widgets' FillMethod so both headers can meet in one file.)
enum class UiFillMethod {
    Horizontal,  // grows from the left edge (from the right when fillFromEnd)
    Vertical,    // grows from the bottom edge (from the top when fillFromEnd)
    Radial,      // sweeps clockwise from `fillOrigin` (anticlockwise when fillFromEnd)
};

// A rounded rectangle, optionally drawn as a procedural sprite. Sprites keep their aspect and
// sit centred in the rect; their own colours (the coin's gold) are multiplied by `color`.
// Known sprites: "coin", "circle", "heart", "star", "icon_sound", "icon_music", "icon_haptic".
// An empty or unknown sprite name draws the plain rounded rectangle.
struct UiRectDraw {
    UiRectF rect;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float cornerRadius = 0.0f;  // reference pixels, clamped to half the shorter side
    float fillAmount = 1.0f;    // 0..1
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    bool fillFromEnd = false;
    int fillOrigin = 0;         // radial start: 0 at 12 o'clock, 1 at 3, 2 at 6, 3 at 9
    std::string sprite;
};

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

// Text laid out inside `rect`. `size` is the font size in reference pixels. With `wrap` long
// lines break at the rect's width; explicit '\n' always breaks. Text is not clipped to the rect.
struct UiTextDraw {
    UiRectF rect;
    std::string text;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 48.0f;
    TextAlignH alignH = TextAlignH::Center;
    TextAlignV alignV = TextAlignV::Middle;
    bool bold = true;
    bool wrap = false;
    // A rim around the glyphs, `outlineWidth` reference pixels wide, so the text reads over any
    // background; none while the colour's alpha is 0.
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 0.0f;
    // On a world canvas: its size on screen changes with the camera and as the label moves, so
    // it is drawn from a texture of a nearby size, scaled, rather than rasterised every frame.
    bool inWorld = false;
};

// Meshes drawn over the UI inside `rect` (a preview of a shape on a panel). Each mesh's model
// matrix is in the view's own space: world units, x right, y up, +z away from the viewer (the
// world's handedness), origin at the rect's centre. The view looks along +z without perspective,
// `viewHeight` units spanning the rect's height, with a depth of its own, so nothing of the 3D
// scene or of the UI below cuts into it; UI drawn after it covers it.
struct UiMeshViewDraw {
    UiRectF rect;
    float viewHeight = 3.0f;
    std::vector<MeshDraw> meshes;
};

// UI items draw in list order, so a full-screen overlay is just a rect added late.
using UiDraw = std::variant<UiRectDraw, UiTextDraw, UiMeshViewDraw>;

// ---------------------------------------------------------------------------------------------
// The frame

struct RenderList {
    RenderCamera camera;
    DirectionalLight light;
    SkyLook skyLook;  // read when camera.sky
    std::vector<MeshDraw> meshes;
    std::vector<ShadowDraw> shadows;
    std::vector<ParticleDraw> particles;
    std::vector<WorldTextDraw> worldTexts;
    std::vector<UiDraw> ui;

    // Keeps the vectors' storage so refilling every frame does not allocate.
    void Clear() {
        meshes.clear();
        shadows.clear();
        particles.clear();
        worldTexts.clear();
        ui.clear();
    }
};

// ---------------------------------------------------------------------------------------------
// The reference canvas placed in a window of width x height pixels.

struct UiCanvas {
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;

    float scale = 1.0f;              // window pixels per reference pixel
    glm::vec2 offset{0.0f, 0.0f};    // window position of the canvas's top-left corner

    static UiCanvas ForWindow(int width, int height);
    glm::vec2 ToScreen(glm::vec2 reference) const { return offset + reference * scale; }
    glm::vec2 ToReference(glm::vec2 screen) const { return (screen - offset) / scale; }
};

// ---------------------------------------------------------------------------------------------
// Inline definitions (header-only so the sim and tests can use them without a backend)

inline glm::mat4 RenderCamera::ViewMatrix() const {
    // Inverse camera pose, then mirror z: in the game's space the camera looks down +z, in
    // OpenGL's eye space down -z. x and y stay, so +x stays on the right.
    glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    glm::mat4 inverseTranslation(1.0f);
    inverseTranslation[3] = glm::vec4(-position, 1.0f);
    glm::mat4 mirrorZ(1.0f);
    mirrorZ[2][2] = -1.0f;
    return mirrorZ * inverseRotation * inverseTranslation;
}

inline glm::mat4 RenderCamera::ProjectionMatrix(float aspect) const {
    float f = 1.0f / std::tan(glm::radians(fovYDegrees) * 0.5f);
    float n = nearClip, fa = farClip;
    glm::mat4 p(0.0f);
    p[0][0] = f / aspect;
    p[1][1] = f;
    p[2][2] = (fa + n) / (n - fa);
    p[2][3] = -1.0f;
    p[3][2] = 2.0f * fa * n / (n - fa);
    return p;
}

inline glm::vec2 RenderCamera::WorldToScreen(const glm::vec3& world, int width, int height,
                                             bool* visible) const {
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    glm::vec4 clip = ProjectionMatrix(aspect) * ViewMatrix() * glm::vec4(world, 1.0f);
    bool inFront = clip.w > 0.0f;
    glm::vec2 ndc = inFront ? glm::vec2(clip) / clip.w : glm::vec2(0.0f);
    if (visible) *visible = inFront && clip.z >= -clip.w && clip.z <= clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(height)};
}

inline UiCanvas UiCanvas::ForWindow(int width, int height) {
    UiCanvas c;
    float w = static_cast<float>(width > 0 ? width : 1);
    float h = static_cast<float>(height > 0 ? height : 1);
    c.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
    c.offset = {(w - kReferenceWidth * c.scale) * 0.5f, (h - kReferenceHeight * c.scale) * 0.5f};
    return c;
}

}  // namespace fl
