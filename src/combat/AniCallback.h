#pragma once
// Sits on the animated model node, where the animator delivers its clip events and root motion, and
// forwards both to the fighter above (`master`).
//   "aniEvent"(name, index)  the fighter's current event table
//   "weaponEvent"(index)     the weapon's own effects
//   "footR", "footL"         footstep sound and foot smoke
// AniCallbackRootMotion also moves the fighter by the animation's motion while `_handleByScript` is
// set (attacks only); otherwise the animation's own motion is dropped.
#include <string>

#include "engine/animation/RootMotionReceiver.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Character;

class AniCallback : public engine::Component {
public:
    engine::Ref<Character> master;
    bool _handleByScript = false;

    static void reflect(engine::Reflector<AniCallback>& r) {
        r.method("aniEvent", &AniCallback::aniEvent)
            .method("weaponEvent", &AniCallback::weaponEvent)
            .method("footR", &AniCallback::footR)
            .method("footL", &AniCallback::footL);
    }

    void setMaster(Character* newMaster);

    void aniEvent(const std::string& eventName, int eventIndex);
    void weaponEvent(int index);
    void footR();
    void footL();
};

class AniCallbackRootMotion : public AniCallback, public engine::RootMotionReceiver {
public:
    static void reflect(engine::Reflector<AniCallbackRootMotion>& r) { r.base<AniCallback>(); }
    void onAnimatorMove(const engine::Vector3& deltaPosition) override;
};

}  // namespace game
