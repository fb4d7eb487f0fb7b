/*
 * Keeps the sound and vibration switches in step with the progress store. Opening fetches the
 * store and applies both settings; a press writes the opposite value and then runs the same apply
 * step, which reads the store back. Picture and effect therefore both follow the stored value.
 */
#include "ui/PanelOption.h"

#include "engine/scene/GameObject.h"
#include "feedback/SoundManager.h"
#include "feedback/VibManager.h"
#include "flow/DataManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelOption);

namespace {
void showSwitch(engine::Image* img, bool on) {
    // The picture is only tinted, so one sprite serves both states.
    if (img) img->setColor(on ? PanelOption::onColor : PanelOption::offColor);
}
}  // namespace

void PanelOption::reflect(engine::Reflector<PanelOption>& r) {
    r.field("imgSound", &PanelOption::imgSound)
        .field("imgHaptic", &PanelOption::imgHaptic)
        .method("panelOpen", &PanelOption::panelOpen)
        .method("panelClose", &PanelOption::panelClose)
        .method("btnSound", &PanelOption::btnSound)
        .method("btnHaptic", &PanelOption::btnHaptic);
}

void PanelOption::panelOpen() {
    gameObject()->setActive(true);
    // The buttons rely on this reference, so a press before the first opening has no effect.
    dm = DataManager::instance;
    setSoundState();
    setHapticState();
}

void PanelOption::panelClose() { gameObject()->setActive(false); }

// Without the progress store there is nothing to switch: the buttons leave everything as it is.
void PanelOption::btnSound() {
    if (!dm) return;
    // Stored first, because setSoundState() takes its value from the store and not from an
    // argument.
    dm->setSound(!dm->getSound());
    setSoundState();
}

void PanelOption::btnHaptic() {
    if (!dm) return;
    dm->setHaptic(!dm->getHaptic());
    setHapticState();
}

void PanelOption::setSoundState() {
    if (!dm) return;
    const bool on = dm->getSound();
    showSwitch(imgSound.get(), on);
    // Opening the panel also passes through here, so it reapplies the stored volume even if
    // nothing is pressed.
    if (SoundManager* sm = SoundManager::instance.get()) sm->setVolume(on ? 1.0f : 0.0f);
}

void PanelOption::setHapticState() {
    if (!dm) return;
    const bool on = dm->getHaptic();
    showSwitch(imgHaptic.get(), on);
    if (VibManager* vib = VibManager::instance.get()) vib->isOn = on;
}

}  // namespace game
