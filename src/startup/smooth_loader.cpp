/*
 * Loads a scene in the background while a bar follows the load's progress. Start begins the load
 * with activation held back, and Update moves the bar every frame and calls OnBarFull once it
 * reaches 1. The subclass then does its hand-over work through Data and lets the scene take over.
 */
#include "startup/smooth_loader.h"

#include <algorithm>
#include <cmath>

#include "platform/math.h"
#include "platform/time.h"
#include "startup/data.h"
#include "services/analytics_events.h"
#include "services/firebase_remote.h"

namespace fl {
namespace {

// Equal within float rounding: the bar is moved towards exactly 1, but a hair short must count.
bool Approximately(float a, float b) {
    // The tolerance scales with the larger value: near 1 it is about 0.000001, so 0.9999995 counts
    // as full.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-37f);
}

}  // namespace

std::string LoadingScreenBar::PercentText(float barValue) {
    float v = std::clamp(barValue, 0.0f, 1.0f);
    return std::to_string(static_cast<int>(v * 100.0f)) + "%";
}

void LoadingScreenBar::Start() {
    if (Data::Instance()->firebaseLoaded)
        if (FirebaseRemote* remote = FirebaseRemote::Instance.get()) remote->FetchFirebaseData();
    currentValue = 0.0f;
    targetValue = 0.0f;
    if (Slider* bar = progressBar.get()) bar->SetValue(0.0f);
    loadOperation = SceneManager::LoadSceneAsync(SceneToLoad());
    loadOperation->allowSceneActivation = false;
}

void LoadingScreenBar::Update() {
    if (!loadOperation) return;
    // Progress of 0.9 counts as a full bar, so 0.45 gives a target of 0.5.
    targetValue = loadOperation->progress() / 0.9f;
    currentValue = MoveTowards(currentValue, targetValue, progressAnimationMultiplier * Time::deltaTime());
    float shown = currentValue;
    if (Slider* bar = progressBar.get()) {
        bar->SetValue(currentValue);
        // Read back so the label matches what the slider holds.
        shown = bar->value();
    }
    if (Text* label = m_LoadingText.get()) label->text = PercentText(shown);
    if (Approximately(currentValue, 1.0f)) OnBarFull();
}

void SmoothLoader::Start() {
    LoadingScreenBar::Start();
    Data::Instance()->HoldAdStartFor(*this);
}

int SmoothLoader::SceneToLoad() const { return SceneManager::GetActiveSceneBuildIndex() + 1; }

void SmoothLoader::OnBarFull() {
    if (Data::Instance()->firebaseLoaded) AnalyticsEvents::SplashScreen();
    // Comes before the activation, so the constants are already reset when the scene is released.
    Data::Instance()->LoadGameConstants();
    loadOperation->allowSceneActivation = true;
}

void SmoothRestart::OnBarFull() {
    Data::Instance()->StartLoadingSDKS();
    loadOperation->allowSceneActivation = true;
}

}  // namespace fl
