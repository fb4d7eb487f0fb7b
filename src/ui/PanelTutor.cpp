/*
 * Shows the page that tutorIndex names and hides the rest. whenOpen() clears what the last opening
 * left, both its page and its pending closing, before it shows the new page and perhaps starts
 * closeLater(). tutorIndex is read at that moment, so it must be set before the panel opens.
 */
#include "ui/PanelTutor.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "flow/DataManager.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(PanelTutor);

namespace {
int storedStage() { return DataManager::instance ? DataManager::instance->getStage() : 0; }
}  // namespace

void PanelTutor::reflect(engine::Reflector<PanelTutor>& r) {
    r.base<PanelBase>()
        .field("tutorIndex", &PanelTutor::tutorIndex)
        .field("tutor", &PanelTutor::tutor)
        .field("textLevel", &PanelTutor::textLevel)
        .method("destroyTutor", &PanelTutor::destroyTutor);
}

// Pages may have been left active in the scene, so they start hidden.
void PanelTutor::awake() { hideAll(); }

void PanelTutor::hideAll() {
    for (const auto& page : tutor)
        if (page) page->setActive(false);
}

void PanelTutor::whenOpen() {
    // Without this, page 2 opened two seconds after page 0 would be closed one second later by
    // page 0's routine.
    stopAllRoutines();
    hideAll();
    // A bad index or an empty entry leaves every page hidden and logs a warning, but the opening
    // still goes on.
    if (tutorIndex >= 0 && tutorIndex < static_cast<int>(tutor.size()) && tutor[static_cast<size_t>(tutorIndex)])
        tutor[static_cast<size_t>(tutorIndex)]->setActive(true);
    else
        engine::logWarn("the tutorial has no page {}", tutorIndex);
    if (textLevel) {
        const GxLocalization* loc = GxLocalization::instance.get();
        const auto word = loc ? loc->getCurLanguageString("lang", "level") : std::nullopt;
        // The number is fixed at 0; with no translation found the label is just " 0".
        textLevel->setText(word.value_or("") + " 0");
    }
    engine::logInfo("tutorial page {} opened at stage {}", tutorIndex, storedStage());
    if (tutorIndex == 0 || tutorIndex == 1) startRoutine("closeLater", closeLater());
}

engine::Routine PanelTutor::closeLater() {
    co_await engine::seconds(autoCloseSeconds);
    panelClose();
}

void PanelTutor::whenClose() {
    hideAll();
    engine::logInfo("tutorial page {} closed at stage {}", tutorIndex, storedStage());
}

void PanelTutor::destroyTutor() { scene()->destroy(gameObject()); }

}  // namespace game
