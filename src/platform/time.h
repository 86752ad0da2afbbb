#pragma once
// Game time as the game reads it. Every world keeps its own clocks and its frame loop is their
// only writer; Time reads the current world's (all zero while no world exists).
namespace fl {

// The clocks of one world.
struct FrameClock {
    double time = 0.0;          // game time; inside a physics step, that step's time
    double unscaledTime = 0.0;  // the world's clock, which ignores timeScale
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    long frameCount = 0;
};

class Time {
public:
    // Game time in seconds since the world started (stands still while the app is paused).
    static float time() { return static_cast<float>(Now().time); }
    static double timeAsDouble() { return Now().time; }
    // Length of the current frame; inside a physics step it reads the step length (0.02 s).
    static float deltaTime() { return Now().deltaTime; }
    static float fixedDeltaTime() { return Now().fixedDeltaTime; }
    // Wall-clock-like time that ignores timeScale (sim: the sim's clock).
    static float unscaledTime() { return static_cast<float>(Now().unscaledTime); }
    static double unscaledTimeAsDouble() { return Now().unscaledTime; }
    static float unscaledDeltaTime() { return Now().unscaledDeltaTime; }
    static float timeScale() { return Now().timeScale; }
    // Acts on the current world; without one there is nothing to scale.
    static void SetTimeScale(float s);
    static long frameCount() { return Now().frameCount; }

private:
    // The current world's clocks, or a resting set when there is no world.
    static const FrameClock& Now();
};

}  // namespace fl
