#pragma once
// A fighter's stat block. Born values come from the template; the attack and defense levels scale
// them linearly (each defense level adds 11 % of the born hit points, each attack level 10 % of the
// born power). All values are 32-bit floats; every update restores full hit points.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class Character;

class Stats : public engine::Component {
public:
    // The fighter on the same object; Character::awake() assigns it.
    Character* master = nullptr;

    float bornAttackLevel = 0;
    float bornDefensekLevel = 0;
    float bornHP = 100;
    float bornPower = 10;
    float bornCritical = 0;
    float bornCriticalDam = 0.5f;
    float bornAttackSpeed = 1;
    float bornSpeed = 4;
    float bornBlock = 0;

    float curAttackLevel = 0;
    float curDefenseLevel = 0;
    float maxHP = 0;
    float curHP = 0;
    float power = 0;
    float critical = 0;
    float criticalDam = 0;
    float attackSpeed = 0;
    float speed = 0;
    float block = 0;

    float addHP = 0;
    float addPower = 0;
    float addCritical = 0;
    float addCriticalDam = 0;
    float addAttackSpeed = 0;

    float levelHP = 0;
    float levelPower = 0;

    static void reflect(engine::Reflector<Stats>& r);

    void awake() override;
    void updateStats();
    void setAttackLevel(int newLevel);
    void setDefenseLevel(int newLevel);
};

}  // namespace game
