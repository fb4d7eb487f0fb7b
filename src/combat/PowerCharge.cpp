/*
 * Builds up charge by frame time on repeated powerCharge calls, latches isFull at the maximum and
 * starts again from zero after powerChargeStop.
 */
#include "combat/PowerCharge.h"

#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(PowerCharge);

namespace {
void play(const engine::Ref<engine::ParticleSystem>& p) {
    if (p) p->play();
}
void stop(const engine::Ref<engine::ParticleSystem>& p) {
    if (p) p->stop();
}
}  // namespace

void PowerCharge::powerCharge() {
    if (isFull) return;
    if (chargeParticle && !chargeParticle->isPlaying()) chargeParticle->play();
    curPower += engine::Time::deltaTime() * chargeSpeed;
    // The default values fill in about one second; a step from 0.98 to 1.03 is cut to 1.
    if (curPower > maxPower) {
        isFull = true;
        curPower = maxPower;
        stop(chargeParticle);
        play(chargeDoneParticle);
        play(chargeFullParticle);
    }
}

void PowerCharge::powerChargeStop() {
    // Tested before isFull is cleared, so a partial charge ends without this effect.
    if (isFull) play(chargeDoneParticle);
    stop(chargeParticle);
    stop(chargeFullParticle);
    isFull = false;
    curPower = 0;
}

}  // namespace game
