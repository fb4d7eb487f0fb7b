/*
 * Turns the stored stage into the next weapon's picture and a percentage, which a routine then
 * raises one point at a time. Each showing restarts the count; past the last weapon stage the
 * object is hidden before the routine starts.
 */
#include "ui/NextWeaponViewer.h"

#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "flow/DataManager.h"
#include "ui/LangType.h"

namespace game {

KNOCKOUT_COMPONENT(NextWeaponViewer);

void NextWeaponViewer::reflect(engine::Reflector<NextWeaponViewer>& r) {
    r.field("textTitle", &NextWeaponViewer::textTitle)
        .field("icon", &NextWeaponViewer::icon)
        .field("textPer", &NextWeaponViewer::textPer)
        .field("iconList", &NextWeaponViewer::iconList)
        .field("index", &NextWeaponViewer::index)
        .field("per", &NextWeaponViewer::per)
        .method("show", &NextWeaponViewer::show)
        .method("close", &NextWeaponViewer::close);
}

void NextWeaponViewer::show() {
    gameObject()->setActive(true);
    if (textTitle) textTitle->setText(systemLanguage() == SystemLanguage::Korean ? "새로운 무기" : "NEW WEAPON");
    const int s = DataManager::instance ? DataManager::instance->getStage() : 1;
    // Stage 13 gives index 2 and 30 percent. Stage 20 also gives index 2, with 100 percent,
    // because s - 1 keeps a multiple of ten in the group it completes.
    index = (s - 1) / 10 + 1;
    per = s % 10 == 0 ? 100 : (s % 10) * 10;
    if (s - 1 >= lastWeaponStage) {
        gameObject()->setActive(false);
        return;
    }
    if (icon && index >= 0 && index < static_cast<int>(iconList.size())) icon->setSprite(iconList[static_cast<size_t>(index)]);
    // A count left running from an earlier call would write to the same text.
    stopRoutine("OnCount");
    startRoutine("OnCount", OnCount());
}

void NextWeaponViewer::close() { gameObject()->setActive(false); }

engine::Routine NextWeaponViewer::OnCount() {
    int start = per - 10;
    double lastCount = 0;
    while (true) {
        // At most one step is taken per frame, so a slow frame delays the count but skips no
        // number. With per at 30 the texts run from 21% to 30%.
        if (lastCount + countStepSeconds < engine::Time::time()) {
            lastCount = engine::Time::time();
            ++start;
            if (start > per) co_return;
            if (textPer) textPer->setText(std::to_string(start) + "%");
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game
