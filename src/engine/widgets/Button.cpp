/*
 * Turns press, enable and click requests into a tint and handler calls. The tint is recomputed on
 * each state change and in every lateUpdate, so public fields written directly also take effect.
 */
#include "engine/widgets/Button.h"

#include "engine/scene/GameObject.h"

namespace engine {

KNOCKOUT_COMPONENT(Button);

Graphic* Button::graphic() const {
    // Without an explicit target, the graphic on the button's own object is tinted.
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject() ? gameObject()->getComponent<Graphic>() : nullptr;
}

void Button::awake() { applyTint(); }
void Button::lateUpdate() { applyTint(); }

void Button::onDisable() {
    pressed_ = false;
    applyTint();
}

void Button::setInteractable(bool on) {
    interactable = on;
    if (!on) pressed_ = false;
    applyTint();
}

void Button::setPressed(bool p) {
    pressed_ = p && interactable;
    applyTint();
}

void Button::applyTint() {
    // Disabled wins over pressed, and pressed over normal.
    if (Graphic* g = graphic()) g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

bool Button::clickNow() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Counted before the handlers run, so a handler reading clickCount() sees this click included.
    ++clicks_;
    // Copies: a handler may destroy or rebind this button.
    const MethodRef handler = onClick;
    const auto listeners = listeners_;
    if (handler.valid()) {
        MethodArgs args;
        args.s = clickString;
        args.i = clickInt;
        handler.invoke(args);
    }
    for (const auto& l : listeners) l();
    return true;
}

}  // namespace engine
