#pragma once
// Loading screens: the next scene loads behind a bar that fills at no more than
// progressAnimationMultiplier per second, so even an instant load shows the bar for two
// seconds, and the scene takes over only when the bar is full.
//   SmoothLoader (boot scene): loads the next scene, then sends the splash events and runs
//                              InitializeConstants at the hand-over; the boot's ad start waits
//                              until it is gone.
//   SmoothRestart (restart path): loads scene 2 and restarts the ad start-up sequence.
#include <memory>
#include <string>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fl {

class LoadingScreenBar : public Behaviour {
public:
    std::shared_ptr<AsyncOperation> loadOperation;
    Ref<Slider> progressBar;   // set on the scene object
    Ref<Text> m_LoadingText;   // set on the scene object
    float currentValue = 0.0f;
    float targetValue = 0.0f;
    float progressAnimationMultiplier = 0.5f;  // bar units per second

    void Start() override;
    void Update() override;

    // "47%" for a bar at 0.476: whole percent, truncated, never past 100.
    static std::string PercentText(float barValue);

protected:
    virtual int SceneToLoad() const = 0;
    // Every frame on which the bar is full, until the new scene takes over.
    virtual void OnBarFull() = 0;
};

class SmoothLoader : public LoadingScreenBar {
public:
    void Start() override;

protected:
    int SceneToLoad() const override;
    void OnBarFull() override;
};

class SmoothRestart : public LoadingScreenBar {
protected:
    int SceneToLoad() const override { return 2; }
    void OnBarFull() override;
};

}  // namespace fl
