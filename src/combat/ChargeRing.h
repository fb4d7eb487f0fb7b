#pragma once
// Shows how far the power charge has come: a ring of segments on the ground around the fighter's
// feet that light up one by one as the charge grows and flash while it is full. When the fighter
// attacks, the charge's release bursts in sparks and sound whose size and loudness follow the charge
// that was built (a hit that costs the charge releases nothing).
//
// Sits on a child of the player (at the feet); builds its segments when created.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace game {

class PowerCharge;
class Character;

class ChargeRing : public engine::Component {
public:
    engine::Ref<PowerCharge> charge;
    engine::Ref<Character> master;
    int segmentCount = 16;
    float radius = 0.85f;
    float thickness = 0.12f;
    engine::Color emptyColor{0.15f, 0.15f, 0.2f, 0.55f};
    engine::Color fillColor{1.0f, 0.75f, 0.2f, 1.0f};
    engine::Color fullColor{1.0f, 0.95f, 0.55f, 1.0f};
    engine::Color flashColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Seconds of one flash cycle while full.
    float flashPeriod = 0.2f;
    // Sparks of the release: minBurst at the smallest charge up to maxBurst at a full one.
    engine::Ref<engine::ParticleSystem> releaseBurst;
    int minBurst = 4;
    int maxBurst = 40;
    SoundInfo releaseSound;

    static void reflect(engine::Reflector<ChargeRing>& r) {
        r.field("charge", &ChargeRing::charge)
            .field("master", &ChargeRing::master)
            .field("segmentCount", &ChargeRing::segmentCount)
            .field("radius", &ChargeRing::radius)
            .field("thickness", &ChargeRing::thickness)
            .field("emptyColor", &ChargeRing::emptyColor)
            .field("fillColor", &ChargeRing::fillColor)
            .field("fullColor", &ChargeRing::fullColor)
            .field("flashColor", &ChargeRing::flashColor)
            .field("flashPeriod", &ChargeRing::flashPeriod)
            .field("releaseBurst", &ChargeRing::releaseBurst)
            .field("minBurst", &ChargeRing::minBurst)
            .field("maxBurst", &ChargeRing::maxBurst)
            .field("releaseSound", &ChargeRing::releaseSound);
    }

    void awake() override;
    void lateUpdate() override;

    // The charge shown, 0 to 1 (1 while full).
    float shownFraction() const { return shown_; }
    int litSegments() const { return lit_; }
    bool flashing() const { return flashing_; }
    engine::Color segmentColor(int i) const { return segments_.at(static_cast<size_t>(i))->getMaterial().color; }
    int segmentTotal() const { return static_cast<int>(segments_.size()); }
    // Releases so far, and the spark count and sound volume of the last one, for tests.
    int releases() const { return releases_; }
    int lastReleaseBurst() const { return lastBurst_; }
    float lastReleaseVolume() const { return lastVolume_; }

private:
    float fraction() const;
    void buildSegments();
    void paint(float fraction, bool full);
    void release(float fraction);

    std::vector<engine::MeshRenderer*> segments_;
    engine::Ref<engine::GameObject> ringRoot_;
    float shown_ = 0;
    int lit_ = 0;
    bool flashing_ = false;
    int releases_ = 0;
    int lastBurst_ = 0;
    float lastVolume_ = 0;
};

}  // namespace game
