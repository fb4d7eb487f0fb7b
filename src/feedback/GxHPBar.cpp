/*
 * Shows, fills and places a health bar, and hides it again by a routine. init must come first,
 * since it measures the full gauge width. Each updateGauge call with points left sets the fill,
 * renews lastShow and starts OnUpdate unless one is running. OnUpdate follows the target each
 * frame and hides the bar when lastShow is too old or the target is gone.
 */
#include "feedback/GxHPBar.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "feedback/ScreenPlacement.h"

namespace game {

KNOCKOUT_COMPONENT(GxHPBar);

void GxHPBar::init(engine::RectTransform* cv) {
    rectTransform = getComponent<engine::RectTransform>();
    canvas = cv;
    if (rectTransform && cv) offset = attachToCanvas(*rectTransform, *cv);
    if (gauge)
        if (engine::RectTransform* g = gauge->rectTransform()) originalWidth = g->size().x;
    setShown(false);
}

void GxHPBar::setShown(bool shown) {
    if (bg) bg->gameObject()->setActive(shown);
    if (gauge) gauge->gameObject()->setActive(shown);
}

bool GxHPBar::isShown() const { return gauge && gauge->gameObject()->activeSelf(); }

void GxHPBar::updateGauge(float m, float c) {
    // Destruction may still be pending when another hit arrives, and such a bar must not show
    // again.
    if (gameObject()->destroying()) return;
    setShown(true);
    if (c <= 0) {
        destroy();
        return;
    }
    if (gauge)
        if (engine::RectTransform* g = gauge->rectTransform()) {
            // A fighter without a maximum shows a full bar rather than an infinite one.
            const float ratio = m > 0 ? c / m : 1.0f;
            // With an original width of 200, 30 of 120 points give 50. Scaling from originalWidth,
            // not the current width, keeps successive hits from compounding.
            g->setWidth(ratio * originalWidth);
        }
    lastShow = static_cast<float>(engine::Time::time());
    // A running routine is not restarted, as the new lastShow alone extends it. Without a target
    // OnUpdate ends at once, and a name left in cur would then stop later hits from starting it.
    if (cur.empty() && startRoutine(kUpdateRoutine, OnUpdate())) {
        // The routine may have ended within its first step.
        if (isRoutineRunning(kUpdateRoutine)) cur = kUpdateRoutine;
    }
}

void GxHPBar::destroy() {
    stopRoutine(kUpdateRoutine);
    cur.clear();
    if (scene() && !gameObject()->destroying()) scene()->destroy(gameObject());
}

void GxHPBar::setGaugeColor(engine::Color clr) {
    if (gauge) gauge->setColor(clr);
}

void GxHPBar::place() {
    if (rectTransform && canvas) rectTransform->setAnchoredPosition(screenPlacement(target->transform().position(), *canvas, offset));
}

engine::Routine GxHPBar::OnUpdate() {
    for (;;) {
        if (!target) break;
        place();
        if (engine::Time::time() > static_cast<double>(lastShow) + kShowSeconds) break;
        co_await engine::nextFrame();
    }
    setShown(false);
    cur.clear();
}

// A bar whose object is switched off loses its routine; it must be able to show again.
void GxHPBar::onDisable() {
    if (!cur.empty() && !isRoutineRunning(kUpdateRoutine)) {
        cur.clear();
        setShown(false);
    }
}

}  // namespace game
