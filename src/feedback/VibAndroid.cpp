/*
 * The first vibrate call fills the three handle strings; a non-empty vibrator then makes resolve
 * return early, so the counter rises only when a lookup really runs.
 */
#include "feedback/VibAndroid.h"

#include "engine/device/Device.h"

namespace game {
namespace {
int resolutions = 0;
}

void VibAndroid::resolve() {
    if (!vibrator.empty()) return;
    playerClass = "engine.Player";
    currentActivity = playerClass + ".currentActivity";
    vibrator = currentActivity + ".getSystemService(\"vibrator\")";
    ++resolutions;
}

void VibAndroid::vibrate(int64_t milliseconds) {
    resolve();
    engine::Device::vibrate(static_cast<int>(milliseconds));
}

int VibAndroid::resolveCount() { return resolutions; }

}  // namespace game
