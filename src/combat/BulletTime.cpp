#include "combat/BulletTime.h"

#include <algorithm>

#include "engine/time/Clock.h"

namespace game {

using engine::Time;

KNOCKOUT_COMPONENT(BulletTime);

void BulletTime::awake() {
    instance = this;
    defaultFixedDelta = Time::fixedDeltaTime();
}

void BulletTime::startBulletTime() {
    if (isBulletTime) return;
    isBulletTime = true;
    Time::setTimeScale(slowdownFactor);
    Time::setFixedDeltaTime(Time::timeScale() * kBaseFixedStep);
    startRoutine("OnBulletTime", OnBulletTime());
}

engine::Routine BulletTime::OnBulletTime() {
    for (;;) {
        // Real time, so that the ease always ends whatever the time scale.
        const float climb = slowdownLength > 0 ? Time::unscaledDeltaTime() / slowdownLength : 1.0f;
        const float scale = std::clamp(Time::timeScale() + climb, 0.0f, 1.0f);
        Time::setTimeScale(scale);
        if (scale >= kEndScale) {
            restoreNormalTime();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

void BulletTime::restoreNormalTime() {
    Time::setTimeScale(1);
    Time::setFixedDeltaTime(defaultFixedDelta);
    isBulletTime = false;
}

// A slow motion cut short (the object switched off, the scene unloaded) must not leave the whole game
// slowed down.
void BulletTime::onDisable() {
    if (isBulletTime && !isRoutineRunning("OnBulletTime")) restoreNormalTime();
}

void BulletTime::onDestroy() {
    if (isBulletTime) restoreNormalTime();
}

}  // namespace game
