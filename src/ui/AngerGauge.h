#pragma once
// The HUD's combo-power gauge: the bonus damage as a percentage under the localised word for damage,
// and a particle effect whose emission rate follows the power. Fed by the player's combo power.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Text.h"

namespace game {

class AngerGauge : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> particle;
    engine::Ref<engine::Text> textPer;
    std::string textDamage;
    engine::Ref<engine::Animator> ani;

    static void reflect(engine::Reflector<AngerGauge>& r) {
        r.field("particle", &AngerGauge::particle).field("textPer", &AngerGauge::textPer);
    }

    void awake() override;

    // per: the combo power as a fraction of its maximum; textAni: the power has just risen.
    void setGauge(float per, bool textAni);

    // Particles per second shown for a gauge fraction.
    static int emissionFor(float per);
};

}  // namespace game
