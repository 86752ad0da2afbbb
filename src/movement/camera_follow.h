#pragma once
// The two behaviours on the main camera: the follow that frames its targets from behind and
// above, and the shake that adds a decaying random turn when the chain is hit. Both run in the
// physics step. Other code never moves the camera; it changes these settings.
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace fl {

class BoxCollider;
class Camera;

class CameraShake : public Behaviour {
public:
    float shakeMagnitude = 0.0f;
    Quat initialRotation{1, 0, 0, 0};
    bool managedExternally = false;
    bool shake_x = true, shake_y = true, shake_z = true;
    int duration = 93;

    void Shake(float magnitude);
    void LittleShake() { Shake(0.3f); }
    void MediumShake() { Shake(0.8f); }
    void BigShake() { Shake(1.5f); }
    void ApplyShake();
    void ResetRotation() { initialRotation = Quat{1, 0, 0, 0}; }
    void FixedUpdate() override;
};

class AdvancedCamFollow : public Behaviour {
public:
    static inline Ref<AdvancedCamFollow> Instance;

    std::vector<Ref<GameObject>> targets{Ref<GameObject>(), Ref<GameObject>()};
    float laziness = 10.0f;
    float minDistance = 10.0f;
    Vec3 generalOffset{0, 0, 0};
    bool followTargetsCenter = true;
    bool endView = false;
    float timeCount = 0.0f;
    bool useLimits = false;
    Ref<BoxCollider> limits;
    float margin = 1.2f;
    bool firstFrameWithoutDamping = true;
    bool isFirstFrame = true;
    bool manageCamShake = false;
    Ref<CameraShake> shakeScript;
    Vec3 center{0, 0, 0};
    float greatestDistance = 1.0f;
    Vec3 whereCameraShouldBe{0, 0, 0};
    float aspectRatio = 1.0f;
    float tanFieldOfView = 1.0f;
    float screen_up = 0, screen_down = 0, screen_left = 0, screen_right = 0;
    Vec3 offset{0, 0, 0};
    bool warningAlreadyShown = false;

    void Awake() override { Instance = this; }
    void OnEnable() override { Instance = this; }
    void Start() override;
    void FixedUpdate() override;
    void calculateScreenLimits();

private:
    void ComputeCenter();
    Camera* camera() const;
    bool FindLimitsCollider();
    void ExtendByTargetColliders(Vec3& lo, Vec3& hi) const;
    void ClampCenterToLimits();
};

}  // namespace fl
