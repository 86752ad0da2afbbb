/*
 * Moves and turns the camera once per physics step. AdvancedCamFollow works out a center from its
 * targets, goes part of the way to a spot behind it, then aims. CameraShake adds random turns,
 * either alone or, once Start has taken it over, called by the follow after aiming. They share the
 * transform's rotation, so the order of those writes matters.
 */
#include "movement/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render_components.h"
#include "platform/time.h"
#include "startup/game_constants.h"

namespace fl {

// ---- shake ----

void CameraShake::Shake(float magnitude) {
    shakeMagnitude = magnitude;
    // Unmanaged, FixedUpdate returns to this rotation before each random turn, so the turns don't
    // add up.
    initialRotation = transform().rotation();
}

void CameraShake::ApplyShake() {
    if (shakeMagnitude <= 0.01f) return;
    const float m = shakeMagnitude;
    const float rx = shake_x ? Random::Range(-m, m) : 0.0f;
    const float ry = shake_y ? Random::Range(-m, m) : 0.0f;
    const float rz = shake_z ? Random::Range(-m, m) : 0.0f;
    transform().SetRotation(transform().rotation() * EulerToQuat(Vec3(rx, ry, rz)));
    // duration is the percentage kept per step, not a time: at 93, a shake of 0.3 drops under the
    // 0.01 cut-off after 47 steps.
    shakeMagnitude *= static_cast<float>(duration) / 100.0f;
}

void CameraShake::FixedUpdate() {
    if (managedExternally) return;
    transform().SetRotation(initialRotation);
    ApplyShake();
}

// ---- follow ----

Camera* AdvancedCamFollow::camera() const {
    if (Camera* c = GetComponent<Camera>()) return c;
    return Camera::main();
}

void AdvancedCamFollow::calculateScreenLimits() {
    Camera* cam = camera();
    aspectRatio = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    if (!cam) return;
    const float depth = -transform().position().z;
    const Vec3 a = cam->ScreenToWorldPoint(Vec3(0, 0, depth));
    const Vec3 b = cam->ScreenToWorldPoint(Vec3(static_cast<float>(Screen::width()),
                                                static_cast<float>(Screen::height()), depth));
    screen_up = a.y;
    screen_left = a.x;
    screen_down = b.y;
    screen_right = b.x;
}

bool AdvancedCamFollow::FindLimitsCollider() {
    limits = GetComponent<BoxCollider>();
    return static_cast<bool>(limits);
}

void AdvancedCamFollow::ExtendByTargetColliders(Vec3& lo, Vec3& hi) const {
    for (const Ref<GameObject>& t : targets) {
        GameObject* g = t.get();
        if (!g) continue;
        const Collider* c = g->GetComponent<Collider>();
        if (!c) continue;
        const Bounds b = c->bounds();
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
    }
}

void AdvancedCamFollow::ClampCenterToLimits() {
    if (!useLimits || !limits) return;
    calculateScreenLimits();
    const Bounds box = limits->bounds();
    const Vec3 size = box.size();
    const float halfW = (screen_right - screen_left) / 2.0f;
    const float halfH = (screen_down - screen_up) / 2.0f;
    // std::clamp would assert when the box is narrower than the screen; min/max keeps the order.
    center.x = std::min(std::max(center.x, box.center.x - size.x / 2 + halfW), box.center.x + size.x / 2 - halfW);
    // If the box is smaller than the view, the outer min wins: a box from -5 to 5 with halfH 8
    // gives bounds 3 and -3, so center.y becomes -3.
    center.y = std::min(std::max(center.y, box.center.y - size.y / 2 + halfH), box.center.y + size.y / 2 - halfH);
}

void AdvancedCamFollow::Start() {
    calculateScreenLimits();
    if (useLimits) {
        if (!FindLimitsCollider()) {
            Log::Error("Warning: useLimits is on but the camera has no box collider; limits switched off");
            Log::Info("Warning: useLimits is on but the camera has no box collider; limits switched off");
            useLimits = false;
        }
    }
    shakeScript = GetComponent<CameraShake>();
    manageCamShake = false;
    if (followTargetsCenter && shakeScript && shakeScript->enabled()) {
        manageCamShake = true;
        // Stops CameraShake::FixedUpdate, which would put initialRotation back over the follow's
        // aim. Decided once here: changing followTargetsCenter later doesn't undo it.
        shakeScript->managedExternally = true;
    }
}

void AdvancedCamFollow::ComputeCenter() {
    aspectRatio = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    Camera* cam = camera();
    const float fov = cam ? cam->fieldOfView : 60.0f;
    tanFieldOfView = std::tan(fov * 0.017453292f * 0.5f);

    GameObject* t0 = targets.size() > 0 ? targets[0].get() : nullptr;
    GameObject* t1 = targets.size() > 1 ? targets[1].get() : nullptr;
    Vec3 start{0, 0, 0};
    if (!t0 && !t1) {
        if (!warningAlreadyShown) {
            Log::Info("Warning: You should declare at least one target in the advancedCamFollow script");
            warningAlreadyShown = true;
        }
    } else {
        // A lone second target stands in for a missing first one rather than reading nothing.
        start = (t0 ? t0 : t1)->transform().position();
    }
    // Starts as a single point, so without any target colliders center is start itself, before the
    // limits.
    Vec3 lo = start, hi = start;
    ExtendByTargetColliders(lo, hi);
    greatestDistance = 1.0f;
    center = (lo + hi) * 0.5f;
    ClampCenterToLimits();
}

void AdvancedCamFollow::FixedUpdate() {
    ComputeCenter();
    // At aspect 0.5 and a 60 degree field of view the first term is about 1.73, so the default
    // minDistance of 10 decides.
    const float d = std::max(greatestDistance * 0.5f / aspectRatio / tanFieldOfView, minDistance);
    whereCameraShouldBe = Vec3(center.x + generalOffset.x, center.y + generalOffset.y,
                               center.z - d + generalOffset.z);
    Transform& tr = transform();
    if (firstFrameWithoutDamping && isFirstFrame) tr.SetPosition(whereCameraShouldBe);
    isFirstFrame = false;

    const Vec3 P = tr.position();
    Vec3 goal = whereCameraShouldBe;
    goal.x = 0.0f;
    if (endView) {
        goal.x = 20.0f;
        // The fraction grows from 0 with the time spent in this view, so the move begins gently.
        tr.SetPosition(P + (goal - P) * Clamp01(timeCount / laziness));
        timeCount += Time::deltaTime();
    } else {
        tr.SetEulerAngles(Vec3(30, 0, 0));
        const float x0 = P.x == 0.0f ? P.x : P.x - 0.001f;
        // Share of the gap closed per step: at laziness 10, a height gap of 10 shrinks to 9, then
        // 8.1.
        const float k = Clamp01(1.0f / laziness);
        tr.SetPosition(Vec3(x0 + (goal.x - x0) * k, P.y + (goal.y - P.y) * k, P.z + (goal.z - P.z) * k));
    }

    // Shifts only the point looked at, as the position is already set; ComputeCenter rebuilds
    // center each step, so it doesn't accumulate.
    center.z += static_cast<float>(GameConstants::centerOffset);
    if (followTargetsCenter) {
        GameObject* t0 = targets.size() > 0 ? targets[0].get() : nullptr;
        const Vec3 T = t0 ? t0->transform().position() : Vec3(0, 0, 0);
        // At timeCount 0 the aim is x = 0 at the first target's height and depth; by 1 it has
        // blended into center.
        const float k = Clamp01(timeCount);
        tr.LookAt(Vec3(center.x * k, T.y + (center.y - T.y) * k, T.z + (center.z - T.z) * k));
    }
    // Comes last because LookAt replaces the whole rotation.
    if (manageCamShake && shakeScript) shakeScript->ApplyShake();
}

}  // namespace fl
