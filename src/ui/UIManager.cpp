#include "ui/UIManager.h"

#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(UIManager);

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
    if (PanelBase* tutor = panelTutor.get()) scene()->destroy(tutor->gameObject());
}

}  // namespace game
