/*
 * Pairs showing and hiding an object with a sound and a subclass hook. The closing hook runs
 * before the object is hidden, so a subclass can still work on a visible panel.
 */
#include "ui/PanelBase.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/SoundManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelBase);

namespace {
void play(const SoundInfo& si) {
    // Without a sound manager the panel still works, silently.
    if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(si);
}
}  // namespace

void PanelBase::panelOpen() {
    gameObject()->setActive(true);
    play(sndOpen);
    whenOpen();
}

void PanelBase::panelClose() {
    play(sndClose);
    whenClose();
    gameObject()->setActive(false);
}

void PanelBase::changeScene(const std::string& sceneName) {
    if (engine::Scene* s = scene()) s->loadScene(sceneName);
}

}  // namespace game
