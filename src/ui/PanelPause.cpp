/*
 * Freezes game time while the menu is open and gives back the earlier time scale afterwards. A
 * single flag, open_, guards both transitions, and each update reads the keys and hides the menu
 * while the options panel is in front of it.
 */
#include "ui/PanelPause.h"

#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "ui/PanelOption.h"
#include "ui/UIManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelPause);

namespace {
bool phone() {
    const engine::RuntimePlatform p = engine::Device::platform();
    return p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhone;
}
}  // namespace

void PanelPause::awake() {
    instance = this;
    if (panel) panel->setActive(false);
}

void PanelPause::onDestroy() {
    // The time scale is global, so destroying an open menu without this would leave the game
    // frozen.
    if (open_) engine::Time::setTimeScale(resumeTimeScale_);
    open_ = false;
}

void PanelPause::update() {
    // Placed before the phone check, so a menu opened by a direct call also makes way for the
    // options there.
    if (open_ && panel) panel->setActive(!optionsShowing());
    if (phone()) return;
    const bool pauseKey = engine::Input::getKeyDown(engine::Key::Pause);
    const bool backKey = engine::Input::getKeyDown(engine::Key::Escape);
    if (!open_) {
        if (pauseKey || backKey) pauseOpen();
        return;
    }
    if (!pauseKey && !backKey) return;
    // The back key closes the options panel first; then the menu.
    if (optionsShowing() && !pauseKey) {
        // optionsShowing() has already proved that the manager and its panel exist.
        UIManager::instance->panelOption->panelClose();
        return;
    }
    // The pause key closes both layers in one press, where the back key takes two.
    if (optionsShowing()) UIManager::instance->panelOption->panelClose();
    resume();
}

void PanelPause::pauseOpen() {
    // A second call would save the frozen scale 0 as the one to return to, and resume() could not
    // restart the game.
    if (open_) return;
    open_ = true;
    // Read before time is stopped: a game running at 0.5 goes to 0 and later back to 0.5. Without
    // a clock, 1 is assumed.
    resumeTimeScale_ = engine::Time::clock() ? engine::Time::clock()->requestedTimeScale() : 1.0f;
    engine::Time::setTimeScale(0);
    if (btnOptions) btnOptions->setActive(hasOptions());
    if (panel) panel->setActive(true);
}

void PanelPause::resume() {
    if (!open_) return;
    open_ = false;
    if (panel) panel->setActive(false);
    engine::Time::setTimeScale(resumeTimeScale_);
}

void PanelPause::options() {
    if (hasOptions()) UIManager::instance->openOptions();
}

void PanelPause::quit() { engine::Device::quit(); }

bool PanelPause::hasOptions() const { return UIManager::instance && UIManager::instance->panelOption; }

bool PanelPause::optionsShowing() const {
    // The hasOptions() test comes first to guard the pointers that follow.
    return hasOptions() && UIManager::instance->panelOption->gameObject()->activeInHierarchy();
}

}  // namespace game
