#pragma once
// What the renderer reads off scene objects: cameras, materials, mesh / text / skinned / trail
// renderers and particle systems. Plain data plus a little CPU simulation (particles, trails);
// nothing here touches OpenGL. scene_render.h turns a world of these into a RenderList.
//
// Screen points (Camera::WorldToScreenPoint / ScreenToWorldPoint) are in pixels of the drawable
// with the origin at the BOTTOM-LEFT corner and y growing upwards; z is the distance in front of
// the camera along its forward axis. Window events and pointer input use top-left pixels, so
// flip y (Screen::height() - y) when mixing the two.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render_list.h"

namespace fl {

class World;

// ---------------------------------------------------------------------------------------------
// Camera

enum class CameraClearFlags {
    SolidColor,  // the frame starts as backgroundColor
    Sky,         // the frame starts with a sky, hills and ground made from backgroundColor
};

class Camera : public Behaviour {
public:
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // The clear colour: a pastel sky unless a level sets its own background.
    Color backgroundColor{0.62f, 0.84f, 0.98f, 1.0f};

    // Screen::width() / Screen::height().
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // World point to screen pixels (bottom-left origin) with z = depth in front of the camera.
    // A point behind the camera gets a negative z (its x and y are then meaningless).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // Screen pixels (bottom-left origin) and a depth in front of the camera to a world point.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // World point to viewport coordinates: (0,0) bottom-left, (1,1) top-right, z = depth.
    Vec3 WorldToViewportPoint(const Vec3& world) const;

    // The first enabled, shown camera tagged "MainCamera", else the first enabled, shown camera;
    // null when the current world has none.
    static Camera* main();
    static Camera* main(const World& world);
};

// ---------------------------------------------------------------------------------------------
// Materials

class Material {
public:
    Material() = default;
    explicit Material(std::string name_, Color color_ = Color::white(), float glossiness_ = 0.0f)
        : name(std::move(name_)), color(color_), glossiness(glossiness_) {}

    std::string name;
    Color color = Color::white();
    // A procedural texture or sprite the renderer may know ("" = plain colour).
    std::string texture;
    float glossiness = 0.0f;  // 0 matte .. 1 glossy (donut glaze)

    static std::shared_ptr<Material> Create(std::string name, Color color = Color::white(), float glossiness = 0.0f) {
        return std::make_shared<Material>(std::move(name), color, glossiness);
    }
};

// Materials are shared by pointer: every renderer given the same pointer shows the same material,
// and a change to it shows on all of them. A material outlives the renderers that hold it.
using MaterialPtr = std::shared_ptr<Material>;

// ---------------------------------------------------------------------------------------------
// Renderers

class Renderer : public Component {
public:
    Renderer() = default;
    // A copy (Instantiate) shows what the original shows: its shared material becomes whatever
    // the original currently draws with, and it makes its own copy afresh when asked.
    Renderer(const Renderer& other);
    Renderer& operator=(const Renderer&) = delete;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    // Shown: enabled and its object active in the hierarchy.
    bool isVisible() const;

    // The material as assigned. Assigning shares the material and drops any own copy.
    const MaterialPtr& sharedMaterial() const { return shared_; }
    void SetSharedMaterial(MaterialPtr m);
    // Same as SetSharedMaterial: "set the material" shares the one given.
    void SetMaterial(MaterialPtr m) { SetSharedMaterial(std::move(m)); }
    // This renderer's own material, copied from the shared one the first time it is asked for
    // (a white default when none is set), so tinting it changes this renderer alone.
    const MaterialPtr& material();
    bool hasOwnMaterial() const { return ownCopy_; }
    // What the renderer draws with now: its own copy if it has one, else the shared material.
    const Material* drawMaterial() const { return current_.get(); }

protected:
    bool SelfEnabled() const override { return enabled_; }

private:
    bool enabled_ = true;
    bool ownCopy_ = false;
    MaterialPtr shared_;
    MaterialPtr current_;  // == shared_ unless ownCopy_
};

// Built-in mesh shapes; sizes and blend shapes are described in render_list.h.
using MeshShape = MeshKind;

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshShape shape, std::string name = {}) : mesh(shape), meshName(std::move(name)) {}
    MeshShape mesh = MeshShape::Box;
    std::string meshName;  // for MeshShape::Named ("donut_star", "donut_heart", "capsule", ...)
};

// Blend-shape weights run 0..100. Index 0 and 1 are the mesh's two shapes (render_list.h);
// index 2 on a Sphere opens a mouth on its -z side (the face that eats the donuts).
class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() = default;
    explicit SkinnedMeshRenderer(MeshShape shape, std::string name = {}) : mesh(shape), meshName(std::move(name)) {}
    MeshShape mesh = MeshShape::Sphere;
    std::string meshName;

    static constexpr int kMaxBlendShapes = 3;
    int blendShapeCount() const { return kMaxBlendShapes; }
    // Out-of-range indices are ignored; weights are clamped to 0..100.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    const float* blendShapeWeights() const { return weights_; }

private:
    float weights_[kMaxBlendShapes] = {0.0f, 0.0f, 0.0f};
};

// A text label in the world (price pop-ups, labels on blocks). Colour and size live here, not
// in a material. `characterSize` is the world height of one line.
class TextMesh : public Component {
public:
    std::string text;
    Color color = Color::white();
    float characterSize = 0.5f;
    bool bold = true;
    // Facing the camera always; otherwise laid out along the object's right and up axes.
    bool billboard = false;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }

protected:
    bool SelfEnabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

// A soft round shadow on the ground under its object: the object's world x and z at `groundY`.
// It pales and widens as the object rises and is gone `fadeHeight` above the ground, so a
// jumping donut's shadow stays on the track. Cheaper than real shadows by far: all of them are
// one draw.
class BlobShadow : public Component {
public:
    BlobShadow() = default;
    explicit BlobShadow(float radius_, float strength_ = 0.35f) : radius(radius_), strength(strength_) {}
    float radius = 0.5f;
    float strength = 0.35f;
    float groundY = 0.0f;
    float fadeHeight = 4.0f;

    // What is drawn for an object whose pivot is at `at`: false when it is too high (or sunk
    // under the ground) to cast one.
    bool ShadowAt(const Vec3& at, ShadowDraw& out) const;
};

// Twinkling sparkles round an object (a pick-up lying on the track), worked out from game time
// when the frame is drawn: no behaviour, no per-frame work, no random draws. Each of `count`
// sparks rises through `height` over `period` seconds on a ring of `radius`, swelling and
// fading, each at its own phase.
class Sparkles : public Component {
public:
    Color color = Color(1.0f, 0.92f, 0.45f, 1.0f);
    int count = 8;
    float radius = 0.7f;
    float height = 1.2f;
    float size = 0.24f;
    float period = 1.1f;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    // Spark i at game time t round `at`; false while it is between two twinkles.
    bool SparkAt(int i, float t, const Vec3& at, ParticleDraw& out) const;

protected:
    bool SelfEnabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

// Many static meshes drawn from one component without an object each (the scenery along the
// track): each item is a mesh kind, a pose relative to the object and a colour. Only the items
// from `cullBehind` behind to `cullAhead` ahead of the camera, along its view, are drawn.
class MeshBatch : public Component {
public:
    struct Item {
        MeshKind kind = MeshKind::Box;
        Mat4 local{1.0f};
        Color color = Color::white();
        float glossiness = 0.0f;
    };
    std::vector<Item> items;
    float cullAhead = 200.0f;
    float cullBehind = 20.0f;
    // Drawn with the coarse meshes: right for scenery, not for what the player looks at.
    bool lowDetail = false;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    void Add(MeshKind kind, const Vec3& position, const Vec3& scale, const Color& color, float gloss = 0.0f,
             const Vec3& eulerDegrees = Vec3(0));

protected:
    bool SelfEnabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

// A ribbon left behind a moving object. Points are recorded once a frame (LateUpdate) and fade
// over `time` seconds; the width narrows from startWidth to endWidth along the trail.
class TrailRenderer : public Behaviour {
public:
    float time = 0.5f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    bool emitting = true;
    float minVertexDistance = 0.1f;
    void SetWidth(float w) { startWidth = w; endWidth = 0.0f; }

    const MaterialPtr& sharedMaterial() const { return material_; }
    void SetMaterial(MaterialPtr m) { material_ = std::move(m); }
    Color color() const { return material_ ? material_->color : Color::white(); }

    struct Point {
        Vec3 position;
        float born;  // game time
    };
    // Oldest first; count() points are valid.
    const Point& point(int i) const { return points_[static_cast<std::size_t>((head_ + i) % kCapacity)]; }
    int count() const { return count_; }
    void Clear() { count_ = 0; head_ = 0; }

    void LateUpdate() override;
    void OnEnable() override { Clear(); }

    static constexpr int kCapacity = 64;

private:
    void Push(const Vec3& p, float t);
    MaterialPtr material_;
    Point points_[kCapacity] = {};
    int head_ = 0;
    int count_ = 0;
};

// A small CPU particle effect: a burst of `burstCount` particles on Play, plus `rateOverTime`
// a second while playing, each flying out from the object in a random direction of the upper
// half-sphere (spread by `spread`, 1 = full hemisphere) at `startSpeed`, falling with gravity,
// shrinking and fading over `startLifetime`. Random draws come from fl::Random, so sim runs
// stay deterministic.
class ParticleSystem : public Behaviour {
public:
    Color startColor = Color::white();
    int burstCount = 20;
    float rateOverTime = 0.0f;
    float duration = 1.0f;     // how long emission runs after Play (looping repeats it)
    bool loop = false;
    bool playOnAwake = false;
    float startLifetime = 0.6f;
    float startSpeed = 4.0f;
    float startSize = 0.2f;
    float gravityModifier = 1.0f;
    float spread = 1.0f;
    // Draws from a generator of its own instead of the game's: effects that are only looks
    // (sparkles, a puff when a donut joins) must not move the game's random draws, or adding one
    // would change where a cut throws the donuts.
    bool ownRandom = false;

    // Does nothing while the object is hidden or the system switched off.
    void Play();
    // Stops emitting; live particles fade out. With clear, they vanish at once.
    void Stop(bool clear = false);
    void Clear() { live_ = 0; }
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_; }
    bool IsAlive() const { return playing_ || live_ > 0; }

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };
    int particleCount() const { return live_; }
    const Particle& particle(int i) const { return particles_[static_cast<std::size_t>(i)]; }
    // The size and colour a particle shows now (shrinks and fades with age).
    static float CurrentSize(const Particle& p);
    static Color CurrentColor(const Particle& p);

    // Advances the simulation; Update calls it with the frame time.
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    static constexpr int kMaxParticles = 512;

private:
    void Spawn();
    float Draw01();
    float DrawRange(float a, float b) { return a + (b - a) * Draw01(); }
    std::uint64_t ownState_ = 0x853c49e6748fea9bULL;
    std::vector<Particle> particles_;  // reserved to kMaxParticles, never reallocated
    int live_ = 0;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitCarry_ = 0.0f;
};

}  // namespace fl
