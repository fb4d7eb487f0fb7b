/*
 * Keeps scaled and real time for a scene and serves them through the static Time functions.
 * beginFrame() advances both once per frame; Time looks up the current scene's clock on each call
 * and uses a shared fallback clock when there is no scene.
 */
#include "engine/time/Clock.h"

#include <algorithm>

#include "engine/scene/Scene.h"

namespace engine {

float Clock::beginFrame(double realDt) {
    unscaledDeltaTime = static_cast<float>(realDt);
    unscaledTime += realDt;
    // The cap affects scaled time only. With a cap of 0.1 and a scale of 0.5, a 2 second stall
    // moves time by 0.05 but unscaledTime by 2.
    const float capped = std::min(static_cast<float>(realDt), maximumDeltaTime);
    deltaTime = capped * timeScale;
    time += deltaTime;
    ++frameCount;
    return deltaTime;
}

void Clock::setInterrupted(bool interrupted) {
    // A repeated call must do nothing, or a second interruption would store the 0 as the held
    // scale and time would stay stopped.
    if (interrupted == interrupted_) return;
    interrupted_ = interrupted;
    if (interrupted) {
        heldTimeScale_ = timeScale;
        timeScale = 0;
    } else {
        timeScale = heldTimeScale_;
    }
}

void Clock::writeTimeScale(float scale) {
    scale = std::max(0.0f, scale);
    // During an interruption the new scale waits in heldTimeScale_ and takes effect on resuming.
    if (interrupted_)
        heldTimeScale_ = scale;
    else
        timeScale = scale;
}

Clock* Time::clock() {
    Scene* s = Scene::current();
    return s ? &s->clock() : nullptr;
}

namespace {
Clock& clk() {
    static Clock fallback;
    Clock* c = Time::clock();
    return c ? *c : fallback;
}
}  // namespace

double Time::time() { return clk().inFixedStep ? clk().fixedTime : clk().time; }
double Time::unscaledTime() { return clk().unscaledTime; }
float Time::deltaTime() { return clk().inFixedStep ? clk().fixedDeltaTime : clk().deltaTime; }
float Time::unscaledDeltaTime() { return clk().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return clk().fixedDeltaTime; }
void Time::setFixedDeltaTime(float step) { clk().fixedDeltaTime = std::max(0.0001f, step); }
float Time::timeScale() { return clk().timeScale; }
void Time::setTimeScale(float scale) { clk().writeTimeScale(scale); }
uint64_t Time::frameCount() { return clk().frameCount; }
double Time::realtimeSinceStartup() { return clk().unscaledTime; }
void Time::setTargetFrameRate(int fps) { clk().targetFrameRate = fps; }
int Time::targetFrameRate() { return clk().targetFrameRate; }

}  // namespace engine
