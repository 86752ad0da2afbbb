/*
 * Projects points through cameras, picks the main one, manages shared and own materials, and steps
 * trails and particles on the CPU. Trails live in a fixed ring buffer that LateUpdate expires and
 * extends. Particles live in a pool whose first live_ slots are in use: Play and Emit fill it
 * through Spawn, and Simulate ages, moves and removes them. A particle system marks its frame work
 * idle when nothing is playing or alive, and Play or Spawn wakes it.
 */
#include "platform/render_components.h"

#include <algorithm>
#include <cmath>

#include "platform/device.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/world.h"

namespace fl {

// ---------------------------------------------------------------------------------------------
// Camera

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(1, pixelHeight()));
}
int Camera::pixelWidth() const { return std::max(1, Screen::width()); }
int Camera::pixelHeight() const { return std::max(1, Screen::height()); }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = transform();
    // Camera space of the left-handed world: +z ahead, +x right, +y up.
    Vec3 local = glm::conjugate(glm::normalize(t.rotation())) * (world - t.position());
    // Half the vertical view angle: at 60 degrees tanHalf is about 0.577, so a point 10 ahead and
    // 5.77 up lands on the top edge, viewport y 1.
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float depth = local.z;
    // Keeps the divisor off zero while preserving its sign; the returned z is still the true
    // depth.
    float safe = std::abs(depth) < 1e-6f ? (depth < 0 ? -1e-6f : 1e-6f) : depth;
    float nx = local.x / (safe * tanHalf * aspect());
    float ny = local.y / (safe * tanHalf);
    return {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, depth};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Transform& t = transform();
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    float nx = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    float ny = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    float depth = screen.z;
    // The inverse of WorldToViewportPoint. The centre pixel gives nx and ny 0, a point straight
    // ahead; depth 0 gives the camera's own position for every pixel.
    Vec3 local{nx * depth * tanHalf * aspect(), ny * depth * tanHalf, depth};
    return t.position() + glm::normalize(t.rotation()) * local;
}

Camera* Camera::main() { return World::HasCurrent() ? main(World::Current()) : nullptr; }

Camera* Camera::main(const World& world) {
    Camera* first = nullptr;
    for (const auto& o : world.objects()) {
        if (o->destroyPending() || !o->activeInHierarchy()) continue;
        for (Camera* c : o->GetComponents<Camera>()) {
            if (!c->enabled()) continue;
            if (o->CompareTag("MainCamera")) return c;
            // Only a fallback: the search goes on, since a tagged camera may come later in the
            // object list.
            if (!first) first = c;
        }
    }
    return first;
}

// ---------------------------------------------------------------------------------------------
// Renderers

Renderer::Renderer(const Renderer& other)
    : Component(other), enabled_(other.enabled_), ownCopy_(false), shared_(other.current_), current_(other.current_) {}

bool Renderer::isVisible() const { return enabled_ && gameObject().activeInHierarchy(); }

void Renderer::SetSharedMaterial(MaterialPtr m) {
    shared_ = std::move(m);
    current_ = shared_;
    ownCopy_ = false;
}

// Returns a reference to the member, so a later SetSharedMaterial changes what a kept reference
// shows.
const MaterialPtr& Renderer::material() {
    if (!ownCopy_) {
        current_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>("Default");
        // A copied renderer shares the original's current material, so its own copy can end up
        // with the suffix twice.
        if (shared_) current_->name = shared_->name + " (Instance)";
        ownCopy_ = true;
    }
    return current_;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= kMaxBlendShapes) return;
    weights_[index] = std::clamp(weight, 0.0f, 100.0f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || index >= kMaxBlendShapes) return 0.0f;
    return weights_[index];
}

// ---------------------------------------------------------------------------------------------
// Trail

void TrailRenderer::Push(const Vec3& p, float t) {
    // When full, the oldest point gives way. With head_ 0 and count_ 64, head_ becomes 1 and the
    // new point goes to (1 + 63) % 64 = 0, the slot just freed.
    if (count_ == kCapacity) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    points_[static_cast<std::size_t>((head_ + count_) % kCapacity)] = {p, t};
    ++count_;
}

void TrailRenderer::LateUpdate() {
    float now = Time::time();
    // Points are stored in order of birth, so checking from the oldest end is enough. This runs
    // before the emitting test so that a trail switched off still fades away.
    while (count_ > 0 && now - point(0).born > time) {
        head_ = (head_ + 1) % kCapacity;
        --count_;
    }
    if (!emitting) return;
    Vec3 p = transform().position();
    if (count_ == 0 || glm::length(p - point(count_ - 1).position) >= minVertexDistance) Push(p, now);
}

// ---------------------------------------------------------------------------------------------
// Particles

void ParticleSystem::Awake() {
    particles_.reserve(kMaxParticles);
    if (playOnAwake) Play();
    // An effect waiting for its Play has nothing to do per frame.
    SetFrameWorkIdle(!IsAlive());
}

void ParticleSystem::Play() {
    // A hidden effect does not start, as its object does not draw or step.
    if (!isActiveAndEnabled()) return;
    // Reserved up front so that adding particles later does not reallocate the pool.
    if (particles_.capacity() < kMaxParticles) particles_.reserve(kMaxParticles);
    playing_ = true;
    SetFrameWorkIdle(false);
    // Playing again restarts the clock and the burst but leaves particles already in flight alone.
    playTime_ = 0.0f;
    emitCarry_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    // The slots stay in the vector for reuse; the next Update finds nothing alive and goes idle.
    if (clear) live_ = 0;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    if (particles_.capacity() < kMaxParticles) particles_.reserve(kMaxParticles);
    if (live_ >= kMaxParticles) return;
    SetFrameWorkIdle(false);
    // A direction in the upper half-sphere, narrowed towards straight up by `spread`.
    float azimuth = Random::Range(0.0f, 6.2831853f);
    float s = std::clamp(spread, 0.0f, 1.0f);
    // An even spread of the cosine covers the cap of the sphere evenly. With spread 0.5 it runs
    // from 0.5 to 1, within 60 degrees of straight up.
    float cosPolar = 1.0f - Random::value() * s;
    // Rounding could push the difference just below zero, and the root would then be NaN.
    float sinPolar = std::sqrt(std::max(0.0f, 1.0f - cosPolar * cosPolar));
    Vec3 dir{sinPolar * std::cos(azimuth), cosPolar, sinPolar * std::sin(azimuth)};
    Particle p;
    // Stored in world space, so a particle does not follow the object once it has left.
    p.position = transform().position();
    p.velocity = dir * startSpeed * Random::Range(0.6f, 1.0f);
    p.age = 0.0f;
    // The floor keeps lifetime above zero, as CurrentSize and CurrentColor divide by it.
    p.lifetime = std::max(0.01f, startLifetime * Random::Range(0.8f, 1.0f));
    p.size = startSize * Random::Range(0.7f, 1.0f);
    p.color = startColor;
    // The vector's size is the most slots used so far, not the live count; slots past live_ are
    // overwritten first.
    if (static_cast<int>(particles_.size()) <= live_) particles_.push_back(p);  // within capacity
    else particles_[static_cast<std::size_t>(live_)] = p;
    ++live_;
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    const Vec3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    for (int i = 0; i < live_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Swap-remove keeps the live ones packed without moving memory around.
            p = particles_[static_cast<std::size_t>(live_ - 1)];
            --live_;
            // Leaves i as it is, so the particle just moved into this slot is stepped too.
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    playTime_ += dt;
    if (rateOverTime > 0.0f) {
        // Carries the fraction between steps: at 30 a second and 1/60 s steps it gains 0.5, so one
        // particle appears every second step. A full pool still uses up the carry, leaving no
        // backlog.
        emitCarry_ += rateOverTime * dt;
        while (emitCarry_ >= 1.0f) {
            Spawn();
            emitCarry_ -= 1.0f;
        }
    }
    if (playTime_ >= duration) {
        if (loop) {
            playTime_ = 0.0f;
            Emit(burstCount);
        } else {
            // Ends emission only; live particles go on ageing in later steps.
            playing_ = false;
        }
    }
}

void ParticleSystem::Update() {
    Simulate(Time::deltaTime());
    SetFrameWorkIdle(!IsAlive());
}

void ParticleSystem::OnDisable() {
    // Everything is dropped, so showing the object again does not resume the effect; it needs a
    // new Play or Emit.
    playing_ = false;
    live_ = 0;
    SetFrameWorkIdle(true);
}

float ParticleSystem::CurrentSize(const Particle& p) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Shrinks to 40% rather than to nothing: size 0.2 ends at 0.08.
    return p.size * (1.0f - 0.6f * t);
}

Color ParticleSystem::CurrentColor(const Particle& p) {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    Color c = p.color;
    // Fades slowly at first: halfway through its life a particle keeps 75% of its alpha, and it
    // reaches 0 at the end.
    c.a *= 1.0f - t * t;
    return c;
}

}  // namespace fl
