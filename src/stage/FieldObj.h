#pragma once
// A launchable field object (a barrel): a knock-down hit sends it flying in the hit direction as a
// player attack; it explodes when it hits something or 1.2 s after launch, and the explosion is a
// one-off area attack on the enemies around its centre.
#include <vector>

#include "combat/Base.h"
#include "engine/time/Routine.h"
#include "feedback/SoundInfo.h"

namespace engine {
class Rigidbody;
}

namespace game {

class SingleAttack;

class FieldObj : public Base {
public:
    static constexpr float kLaunchForce = 1000.0f;
    static constexpr float kFuseSeconds = 1.2f;
    static constexpr float kAttackLifeSeconds = 0.2f;
    static constexpr float kPowerPerStage = 100.0f;
    static constexpr float kExplosionEffectValue = 1000.0f;
    static constexpr float kExplosionUpperValue = 0.62f;

    engine::Ref<SingleAttack> collision;
    engine::Ref<engine::GameObject> expFX;
    bool isVibWhenExplosion = false;
    std::vector<SoundInfo> sound;
    engine::Ref<engine::Rigidbody> rigidBody;
    bool isCol = false;
    bool isExp = false;

    static void reflect(engine::Reflector<FieldObj>& r);

    void awake() override;
    bool takeDamage(Damage damage, engine::Vector3 damageDir) override;
    void onCollisionEnter(engine::Collision& collision) override;

    engine::Routine OnShoot(engine::Vector3 damDir);
    engine::Routine OnExplosion();

    // The explosion's damage record at stored stage n.
    static Damage explosionDamage(int storedStage);
};

}  // namespace game
