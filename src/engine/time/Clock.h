#pragma once
// The game clock of one scene world.
//   time               scaled game time since start (seconds)
//   deltaTime          this frame's scaled step: min(real step, maximumDeltaTime) * timeScale;
//                      inside a fixed step it reads fixedDeltaTime
//   unscaledDeltaTime  this frame's real step, uncapped
//   fixedDeltaTime     the physics step (writable, 0.02 s by default)
#include <cstdint>

namespace engine {

struct Clock {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    double fixedAccumulator = 0;
    bool inFixedStep = false;
    // Frames per second the app is asked to run at (0: unlimited); window mode honours it.
    int targetFrameRate = 60;

    // Starts a frame with the given real step; returns the scaled step.
    float beginFrame(double realDt);

    // The application is interrupted (focus lost, minimised, sent to the background): the time scale
    // reads 0 until it comes back. What the game writes to the time scale meanwhile is kept and
    // becomes the time scale on the return.
    void setInterrupted(bool interrupted);
    bool interrupted() const { return interrupted_; }
    void writeTimeScale(float scale);
    // The time scale the game has asked for, interruption aside.
    float requestedTimeScale() const { return interrupted_ ? heldTimeScale_ : timeScale; }

private:
    bool interrupted_ = false;
    float heldTimeScale_ = 1;
};

// Static access to the clock of the current scene (the one running or last created).
class Time {
public:
    static double time();
    static double unscaledTime();
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float step);
    static float timeScale();
    static void setTimeScale(float scale);
    static uint64_t frameCount();
    static double realtimeSinceStartup();
    static void setTargetFrameRate(int fps);
    static int targetFrameRate();
    static Clock* clock();
};

}  // namespace engine
