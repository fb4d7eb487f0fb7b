#pragma once
// The player's power attack: dragging in Decision charges it; when full, the next attack plays the
// weapon's power animation. A hit or an attack loses the charge.
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class PowerCharge : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> chargeParticle;      // runs while charging
    engine::Ref<engine::ParticleSystem> chargeDoneParticle;  // the moment the charge is full or released
    engine::Ref<engine::ParticleSystem> chargeFullParticle;  // runs while full
    float curPower = 0;
    float maxPower = 1;
    float chargeSpeed = 1;
    bool isFull = false;

    static void reflect(engine::Reflector<PowerCharge>& r) {
        r.field("chargeParticle", &PowerCharge::chargeParticle)
            .field("chargeDoneParticle", &PowerCharge::chargeDoneParticle)
            .field("chargeFullParticle", &PowerCharge::chargeFullParticle)
            .field("maxPower", &PowerCharge::maxPower)
            .field("chargeSpeed", &PowerCharge::chargeSpeed)
            .method("powerCharge", &PowerCharge::powerCharge)
            .method("powerChargeStop", &PowerCharge::powerChargeStop);
    }

    void powerCharge();
    void powerChargeStop();
};

}  // namespace game
