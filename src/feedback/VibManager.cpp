/*
 * A request for a short or long buzz becomes a number of milliseconds, is dropped if the switch is
 * off, and is otherwise routed by platform.
 */
#include "feedback/VibManager.h"
#include "flow/GxSingleton.h"

#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/VibAndroid.h"

namespace game {

KNOCKOUT_COMPONENT(VibManager);

void VibManager::awake() {
    keepFirstPersistent(instance, this);
}

void VibManager::vibShort() {
    if (isOn) vibrateFor(kShortMilliseconds);
}

void VibManager::vibLong() {
    if (isOn) vibrateFor(kLongMilliseconds);
}

void VibManager::vibrate(VibType type) {
    if (type == VibType::Short) vibShort();
    if (type == VibType::Long) vibLong();
}

// Does not look at isOn, so a new caller must test it first, as vibShort and vibLong do.
void VibManager::vibrateFor(int milliseconds) {
    switch (engine::Device::platform()) {
        case engine::RuntimePlatform::Android:
            VibAndroid::vibrate(milliseconds);
            break;
        case engine::RuntimePlatform::IPhone:
            // The phone's own haptics are not driven on this platform (VibIos is a stub).
            break;
        // Other platforms skip the Android handle lookup.
        default:
            engine::Device::vibrate(milliseconds);
            break;
    }
}

}  // namespace game
