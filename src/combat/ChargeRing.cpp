/*
 * Each late update turns the charge into a fraction, compares it with the one shown last and
 * repaints the ring. A fall to zero means the charge was spent or lost, and only then is a release
 * considered, sized by the remembered fraction. The segments are built once in awake, before the
 * first paint hides the empty ring.
 */
#include "combat/ChargeRing.h"

#include <algorithm>
#include <cmath>

#include "combat/Character.h"
#include "combat/PowerCharge.h"
#include "combat/RingSegments.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(ChargeRing);

using engine::Vector3;

void ChargeRing::awake() {
    buildSegments();
    paint(0, false);
}

void ChargeRing::buildSegments() {
    engine::GameObject* root = scene()->createObject("Ring", gameObject());
    ringRoot_ = root;
    segments_ = buildRingSegments(*scene(), *root, RingShape{segmentCount, radius, thickness}, emptyColor);
}

float ChargeRing::fraction() const {
    if (!charge || charge->maxPower <= 0) return 0;
    if (charge->isFull) return 1;
    return std::clamp(charge->curPower / charge->maxPower, 0.0f, 1.0f);
}

void ChargeRing::lateUpdate() {
    const float f = fraction();
    const bool full = charge && charge->isFull;
    // shown_ still holds the previous update's fraction, the only record here of how large the
    // charge was, so it is overwritten after the release.
    if (f <= 0 && shown_ > 0) release(shown_);
    shown_ = f;
    paint(f, full);
}

void ChargeRing::paint(float f, bool full) {
    if (ringRoot_) ringRoot_->setActive(f > 0);
    if (f <= 0) {
        lit_ = 0;
        flashing_ = false;
        return;
    }
    const int n = static_cast<int>(segments_.size());
    // Rounding up lights a segment at the slightest charge: with 16 segments, 0.3 gives ceil(4.8)
    // = 5.
    lit_ = full ? n : std::min(n, static_cast<int>(std::ceil(f * static_cast<float>(n))));
    // While full the whole ring pulses between the full colour and the flash colour.
    const double t = engine::Time::time();
    flashing_ = full;
    const bool bright = full && std::fmod(t, static_cast<double>(flashPeriod)) < flashPeriod * 0.5;
    for (int i = 0; i < n; ++i) {
        engine::Material m = segments_[static_cast<size_t>(i)]->getMaterial();
        if (full) {
            m.color = bright ? flashColor : fullColor;
        } else {
            m.color = i < lit_ ? fillColor : emptyColor;
        }
        segments_[static_cast<size_t>(i)]->setMaterial(m);
    }
}

void ChargeRing::release(float f) {
    // Only an attack releases the charge; a hit or a stage end just loses it.
    if (!master || master->curState != Character::State::Attack) return;
    ++releases_;
    // With the default limits, a half charge gives 4 + 18 = 22 sparks, at 0.625 of the set volume.
    lastBurst_ = minBurst + static_cast<int>(std::lround(static_cast<float>(maxBurst - minBurst) * f));
    lastVolume_ = releaseSound.vol * (0.25f + 0.75f * f);
    if (releaseBurst) {
        releaseBurst->transform().setPosition(transform().position() + Vector3(0, 0.3f, 0));
        releaseBurst->emit(lastBurst_);
    }
    if (SoundManager::instance && releaseSound.snd) SoundManager::instance->playOneShot({releaseSound.snd, lastVolume_});
}

}  // namespace game
