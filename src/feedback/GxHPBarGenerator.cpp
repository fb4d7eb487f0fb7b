/*
 * Clones a template bar under the chosen canvas and wires the clone to the object it follows.
 */
#include "feedback/GxHPBarGenerator.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/ScreenPlacement.h"

namespace game {

KNOCKOUT_COMPONENT(GxHPBarGenerator);

void GxHPBarGenerator::awake() {
    instance = this;
    if (!rootCanvas) rootCanvas = defaultCanvas(*gameObject());
}

GxHPBar* GxHPBarGenerator::createHPBar(engine::GameObject* _targetPos) {
    if (!barTemplate || !scene()) {
        engine::logWarn("GxHPBarGenerator: no bar template, no health bar made");
        return nullptr;
    }
    engine::GameObject* copy = scene()->instantiate(*barTemplate->gameObject(), rootCanvas ? rootCanvas->gameObject() : nullptr);
    GxHPBar* bar = copy->getComponent<GxHPBar>();
    if (!bar) return nullptr;
    // The object has to be active for its routine to run, so hiding is left to init, which
    // switches off just the background and the gauge.
    if (!copy->activeSelf()) copy->setActive(true);
    bar->init(rootCanvas.get());
    bar->setTarget(_targetPos);
    return bar;
}

}  // namespace game
