#pragma once
// Everything that can be hit: fighters, breakable field objects and gold boxes. Attack objects find
// this component on the object they touch and hand it their damage record.
#include <string>

#include "combat/Damage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Base : public engine::Component {
public:
    std::string _name;
    engine::Ref<engine::GameObject> centerPos;  // body centre: hit and revive effects appear here
    bool isDead = false;                        // an enemy's death has been counted

    static void reflect(engine::Reflector<Base>& r) {
        r.field("_name", &Base::_name).field("centerPos", &Base::centerPos).field("isDead", &Base::isDead);
    }

    // False when the hit was refused. Nothing reads the result.
    virtual bool takeDamage(Damage damage, engine::Vector3 damageDir);
    virtual void takeDamageUnconditional(Damage damage, engine::Vector3 damageDir);
    virtual void dead() {}
    virtual void deadLate() {}

    // The body centre in world space; the object's own position when centerPos is not set.
    engine::Vector3 centerPosition() const;
};

}  // namespace game
