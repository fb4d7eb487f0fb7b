#include "ui/UIManager.h"

#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "ui/GxLocalization.h"
#if __has_include("ui/PanelSkin.h")
#include "ui/PanelSkin.h"
#define KNOCKOUT_HAS_PANEL_SKIN 1
#endif
#if __has_include("ui/PanelWeapon.h")
#include "ui/PanelWeapon.h"
#define KNOCKOUT_HAS_PANEL_WEAPON 1
#endif
#if __has_include("ui/PanelRandomWeapon.h")
#include "ui/PanelRandomWeapon.h"
#define KNOCKOUT_HAS_PANEL_RANDOM_WEAPON 1
#endif

namespace game {

KNOCKOUT_COMPONENT(UIManager);

void UIManager::reflect(engine::Reflector<UIManager>& r) {
    r.field("textRoot", &UIManager::textRoot)
        .field("panelUI", &UIManager::panelUI)
        .field("panleUpgrade", &UIManager::panleUpgrade)
        .field("panelTutor", &UIManager::panelTutor)
        .field("panelDead", &UIManager::panelDead)
        .field("panelResult", &UIManager::panelResult)
        .field("panelFade", &UIManager::panelFade)
        .field("panelRate", &UIManager::panelRate)
        .field("panelOption", &UIManager::panelOption)
        .method("destroyTutorPanel", &UIManager::destroyTutorPanel)
        .method("openOptions", &UIManager::openOptions);
#ifdef KNOCKOUT_HAS_PANEL_SKIN
    r.field("panelSkin", &UIManager::panelSkin);
#endif
#ifdef KNOCKOUT_HAS_PANEL_WEAPON
    r.field("panelWeapon", &UIManager::panelWeapon);
#endif
#ifdef KNOCKOUT_HAS_PANEL_RANDOM_WEAPON
    r.field("panelRandomWeapon", &UIManager::panelRandomWeapon);
#endif
}

void UIManager::awake() {
    instance = this;
    GxLocalization* loc = GxLocalization::instance.get();
    if (loc && textRoot) loc->setText("lang", textRoot->gameObject());
}

void UIManager::update() {
    if (engine::Device::platform() == engine::RuntimePlatform::Android && engine::Input::getKey(engine::Key::Escape))
        engine::Device::quit();
}

void UIManager::destroyTutorPanel() {
    if (PanelTutor* tutor = panelTutor.get()) scene()->destroy(tutor->gameObject());
}

void UIManager::openOptions() {
    if (PanelOption* options = panelOption.get()) options->panelOpen();
}

}  // namespace game
