#pragma once
// The damage record handed to Base::takeDamage, its enumerations, and the designer's description of
// one attack (DamageInfo) from which the animation events make attack objects and damage records.
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

namespace game {

enum class DamageType { Physical = 0, Fire = 1, Ice = 2, Lightning = 3 };

enum class DamageEffect { None = 0, Knockback = 1, Down = 2 };

struct Damage {
    DamageType damageType = DamageType::Physical;
    float power = 0;
    DamageEffect damageEffect = DamageEffect::None;
    float effectValue = 0;
    bool isPierce = false;
    bool isCri = false;
    bool noDefense = false;
    float upperValue = 0;

    // A plain physical hit that knocks down (barrel blasts, the revive burst).
    static Damage knockDown(float power, float effectValue, float upperValue) {
        Damage d;
        d.power = power;
        d.damageEffect = DamageEffect::Down;
        d.effectValue = effectValue;
        d.upperValue = upperValue;
        return d;
    }

    static void reflect(engine::Reflector<Damage>& r) {
        r.field("damageType", &Damage::damageType)
            .field("power", &Damage::power)
            .field("damageEffect", &Damage::damageEffect)
            .field("effectValue", &Damage::effectValue)
            .field("isPierce", &Damage::isPierce)
            .field("isCri", &Damage::isCri)
            .field("noDefense", &Damage::noDefense)
            .field("upperValue", &Damage::upperValue);
    }
};

struct DamageInfo {
    engine::Ref<engine::GameObject> attackObj;  // template whose root carries an AttackObj
    engine::Ref<engine::GameObject> attackPos;  // creation point; the fighter's position when empty
    float speed = 0;                            // above 0: a projectile pushed once at creation
    int way = 1;                                // 1 straight, 2 adds -20 degrees, 3 adds +20 degrees
    float life = 0;                             // 0 or less: one second
    DamageType damageType = DamageType::Physical;
    float skillPower = 1;
    DamageEffect damageEffect = DamageEffect::None;
    float effectValue = 0;
    bool isPierce = false;
    bool noDefense = false;
    float upperValue = 0;
    bool enableDeflect = false;

    static void reflect(engine::Reflector<DamageInfo>& r) {
        r.field("attackObj", &DamageInfo::attackObj)
            .field("attackPos", &DamageInfo::attackPos)
            .field("speed", &DamageInfo::speed)
            .field("way", &DamageInfo::way)
            .field("life", &DamageInfo::life)
            .field("damageType", &DamageInfo::damageType)
            .field("skillPower", &DamageInfo::skillPower)
            .field("damageEffect", &DamageInfo::damageEffect)
            .field("effectValue", &DamageInfo::effectValue)
            .field("isPierce", &DamageInfo::isPierce)
            .field("noDefense", &DamageInfo::noDefense)
            .field("upperValue", &DamageInfo::upperValue)
            .field("enableDeflect", &DamageInfo::enableDeflect);
    }
};

}  // namespace game
