/*
 * Publishes the scene's panels through one static instance, translates the labels once on waking
 * and watches the Android back key every frame. The two panel helpers do nothing when their panel
 * is absent.
 */
#include "ui/UIManager.h"

#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "ui/GxLocalization.h"
#include "ui/PanelRandomWeapon.h"
#include "ui/PanelSkin.h"
#include "ui/PanelWeapon.h"

namespace game {

KNOCKOUT_COMPONENT(UIManager);

void UIManager::reflect(engine::Reflector<UIManager>& r) {
    r.field("textRoot", &UIManager::textRoot)
        .field("panelUI", &UIManager::panelUI)
        .field("panleUpgrade", &UIManager::panleUpgrade)
        .field("panelTutor", &UIManager::panelTutor)
        .field("panelSkin", &UIManager::panelSkin)
        .field("panelWeapon", &UIManager::panelWeapon)
        .field("panelRandomWeapon", &UIManager::panelRandomWeapon)
        .field("panelDead", &UIManager::panelDead)
        .field("panelResult", &UIManager::panelResult)
        .field("panelFade", &UIManager::panelFade)
        .field("panelRate", &UIManager::panelRate)
        .field("panelOption", &UIManager::panelOption)
        .method("destroyTutorPanel", &UIManager::destroyTutorPanel)
        .method("openOptions", &UIManager::openOptions);
}

void UIManager::awake() {
    // The instance is set before the labels are translated and does not depend on the localisation
    // service or textRoot being there.
    instance = this;
    GxLocalization* loc = GxLocalization::instance.get();
    if (loc && textRoot) loc->setText("lang", textRoot->gameObject());
}

void UIManager::update() {
    if (engine::Device::platform() == engine::RuntimePlatform::Android && engine::Input::getKey(engine::Key::Escape))
        engine::Device::quit();
}

void UIManager::destroyTutorPanel() {
    // The reference reads as empty once the panel has been destroyed, so calling this again later
    // has no effect. The object to destroy is the panel's whole game object, not just the
    // component.
    if (PanelTutor* tutor = panelTutor.get()) scene()->destroy(tutor->gameObject());
}

void UIManager::openOptions() {
    if (PanelOption* options = panelOption.get()) options->panelOpen();
}

}  // namespace game
