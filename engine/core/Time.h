#pragma once
// Time: the current Player's frame time, read anywhere on the main thread.
//
// Scaled time (deltaTime, time) runs at `timeScale` and stops at 0; unscaled time (the *unscaled*
// values) is the frame loop's real time between frames; realtimeSinceStartup reads the clock live.
// Inside a fixed step, deltaTime is fixedDeltaTime and time is fixedTime. Without a Player every
// value reads 0 and the setters do nothing.

namespace engine {

class Time {
public:
    Time() = delete;

    // ---- This frame ---------------------------------------------------------------------------
    // The last frame's duration times timeScale (the real duration counts at most
    // maximumDeltaTime).
    static float deltaTime();
    // The last frame's real duration.
    static float unscaledDeltaTime();
    // Scaled time since the player started, at the start of this frame.
    static float time();
    static double timeAsDouble();
    // Real time since the player started, at the start of this frame.
    static float unscaledTime();
    static double unscaledTimeAsDouble();
    // Real time since the player started, now.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    // The number of the frame being run: 1 during the first Step, 0 before it.
    static int frameCount();

    // ---- Settings -----------------------------------------------------------------------------
    // 1 by default; 0 pauses scaled time and fixed steps. A negative or non-finite value is
    // refused with a logged error.
    static float timeScale();
    static void SetTimeScale(float scale);
    // 0.02 s by default; must be positive.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    // 1/3 s by default; must be positive.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    // ---- Fixed steps --------------------------------------------------------------------------
    // Scaled time of the latest fixed step.
    static float fixedTime();
    static bool inFixedTimeStep();
};

}  // namespace engine
