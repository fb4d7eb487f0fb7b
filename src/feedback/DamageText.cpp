/*
 * Shows one number by placing the text, starting its animation and timing its own deactivation;
 * init must have stored the canvas and offset first, or the text is not moved to the world point.
 */
#include "feedback/DamageText.h"

#include "engine/scene/GameObject.h"
#include "feedback/ScreenPlacement.h"

namespace game {

KNOCKOUT_COMPONENT(DamageText);

void DamageText::init(engine::RectTransform* cv) {
    rectTransform = getComponent<engine::RectTransform>();
    canvas = cv;
    if (!rectTransform || !cv) return;
    offset = attachToCanvas(*rectTransform, *cv);
}

void DamageText::show(engine::Vector3 worldPos, const std::string& str, engine::Color clr) {
    if (text) text->setColor(clr);
    show(worldPos, str);
}

void DamageText::show(engine::Vector3 worldPos, const std::string& str) {
    if (rectTransform && canvas) rectTransform->setAnchoredPosition(screenPlacement(worldPos, *canvas, offset));
    if (text) text->setText(str);
    if (ani) ani->play("Damage");
    startRoutine("hide", hide());
}

engine::Routine DamageText::hide() {
    // The wait starts with the show call, and the deactivation after it lets freeText hand this
    // text out again.
    co_await engine::seconds(kShowSeconds);
    gameObject()->setActive(false);
}

}  // namespace game
