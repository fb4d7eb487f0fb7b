/*
 * Shows a power fraction as text and as particle emission. The awake step comes first, since it
 * fetches the word and the animator that setGauge uses.
 */
#include "ui/AngerGauge.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(AngerGauge);

void AngerGauge::awake() {
    if (GxLocalization::instance) textDamage = GxLocalization::instance->getCurLanguageString("lang", "damage").value_or("");
    if (textPer) ani = textPer->gameObject()->getComponent<engine::Animator>();
}

// 0.05 gives 1.5 and is raised to 2, 0.5 gives 15, and anything from 1 up stays at 30.
int AngerGauge::emissionFor(float per) { return static_cast<int>(std::clamp(per * 30.0f, 2.0f, 30.0f)); }

void AngerGauge::setGauge(float per, bool textAni) {
    // The cast cuts off the fraction: 0.259 is shown as +25%.
    if (textPer) textPer->setText(textDamage + "\n+" + std::to_string(static_cast<int>(per * 100.0f)) + "%");
    if (particle) particle->setEmissionRate(static_cast<float>(emissionFor(per)));
    if (textAni && ani) ani->setTrigger("inc");
}

}  // namespace game
