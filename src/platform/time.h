#pragma once
// Game time as the game reads it. The world's frame loop is the only writer.
namespace fl {

class Time {
public:
    // Game time in seconds since the world started (stands still while the app is paused).
    static float time() { return static_cast<float>(s_time); }
    static double timeAsDouble() { return s_time; }
    // Length of the current frame; inside a physics step it reads the step length (0.02 s).
    static float deltaTime() { return s_deltaTime; }
    static float fixedDeltaTime() { return s_fixedDeltaTime; }
    // Wall-clock-like time that ignores timeScale (sim: the sim's clock).
    static float unscaledTime() { return static_cast<float>(s_unscaledTime); }
    static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
    static float timeScale() { return s_timeScale; }
    static void SetTimeScale(float s) { s_timeScale = s; }
    static long frameCount() { return s_frameCount; }

private:
    friend class World;
    friend struct TimeTestAccess;
    static inline double s_time = 0.0;
    static inline double s_unscaledTime = 0.0;
    static inline float s_deltaTime = 0.0f;
    static inline float s_unscaledDeltaTime = 0.0f;
    static inline float s_fixedDeltaTime = 0.02f;
    static inline float s_timeScale = 1.0f;
    static inline long s_frameCount = 0;
};

}  // namespace fl
