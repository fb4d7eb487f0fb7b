#pragma once
// Short and long haptic feedback behind the player's haptic switch. A persistent service: the first
// one created is `instance` and survives scene loads; a later copy destroys its own object.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

enum class VibType { None = 0, Short = 1, Long = 2 };

class VibManager : public engine::Component {
public:
    static constexpr int kShortMilliseconds = 10;
    static constexpr int kLongMilliseconds = 350;

    static inline engine::Ref<VibManager> instance;

    bool isOn = true;

    static void reflect(engine::Reflector<VibManager>& r) {
        r.field("isOn", &VibManager::isOn)
            .method("vibShort", &VibManager::vibShort)
            .method("vibLong", &VibManager::vibLong)
            .method("setOn", &VibManager::setOn);
    }

    void awake() override;

    void vibShort();
    void vibLong();
    void setOn(bool value) { isOn = value; }
    // vibShort for Short, vibLong for Long, nothing for None.
    void vibrate(VibType type);

private:
    void vibrateFor(int milliseconds);
};

}  // namespace game
