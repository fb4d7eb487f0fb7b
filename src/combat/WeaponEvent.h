#pragma once
// A weapon's own effects (flashes, sparks, sounds), played by the animation event "weaponEvent".
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace game {

struct WeaponEventInfo {
    engine::Ref<engine::GameObject> fx;   // a template to copy, or with justPlay an effect of the weapon
    engine::Ref<engine::GameObject> pos;  // where a copy is placed
    bool justPlay = false;
    bool isCamShake = false;
    bool isZoomIn = false;
    std::vector<SoundInfo> sound;

    static void reflect(engine::Reflector<WeaponEventInfo>& r) {
        r.field("fx", &WeaponEventInfo::fx)
            .field("pos", &WeaponEventInfo::pos)
            .field("justPlay", &WeaponEventInfo::justPlay)
            .field("isCamShake", &WeaponEventInfo::isCamShake)
            .field("isZoomIn", &WeaponEventInfo::isZoomIn)
            .field("sound", &WeaponEventInfo::sound);
    }
};

class WeaponEvent : public engine::Component {
public:
    std::vector<WeaponEventInfo> ei;

    static void reflect(engine::Reflector<WeaponEvent>& r) { r.field("ei", &WeaponEvent::ei); }

    // Plays ei[index]; an index outside the list does nothing (logged once).
    void fxPlay(int index, engine::Vector3 look);

private:
    void playEffect(const WeaponEventInfo& info, const engine::Vector3& look);
};

}  // namespace game
