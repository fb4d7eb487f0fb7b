#include "combat/AddedPower.h"

#include <algorithm>

#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(AddedPower);

float AddedPower::clampToRange(float v) const { return std::clamp(v, 0.0f, std::max(0.0f, maxValue)); }

void AddedPower::report(bool ani) const {
    if (uiCallback) uiCallback(maxValue != 0 ? curValue / maxValue : 0.0f, ani);
}

void AddedPower::addValue() {
    curValue = clampToRange(curValue + increaseValue);
    report(true);
    lastIncrease = static_cast<float>(engine::Time::time());
}

void AddedPower::setValue(float value) {
    curValue = clampToRange(value);
    report(false);
}

void AddedPower::update() {
    if (curValue <= 0 || engine::Time::time() <= lastIncrease + decreaseTime) return;
    // The drain uses the physics step, not the frame time, so it runs faster at higher frame rates.
    curValue = clampToRange(curValue - decreaseValue * decreaseSpeed * engine::Time::fixedDeltaTime());
    report(false);
}

}  // namespace game
