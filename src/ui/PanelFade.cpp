/*
 * Fades a black image in or out by easing its alpha a little each frame. Starting one direction
 * stops the other, so the two routines do not pull the shared alpha and velocity against each
 * other. Callers can watch fadeDone to learn when a fade has ended.
 */
#include "ui/PanelFade.h"

#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace game {

KNOCKOUT_COMPONENT(PanelFade);

void PanelFade::setOverlayAlpha(float a) {
    if (engine::Image* i = img.get()) i->setColor(engine::Color(0, 0, 0, a));
}

void PanelFade::black() { setOverlayAlpha(1); }

void PanelFade::open() {
    // Needed each time, because a finished Open() leaves the object inactive.
    gameObject()->setActive(true);
    stopRoutine("Close");
    startRoutine("Open", Open());
}

void PanelFade::close() {
    gameObject()->setActive(true);
    stopRoutine("Open");
    startRoutine("Close", Close());
}

engine::Routine PanelFade::Close() {
    fadeDone = false;
    curAlpha = 0;
    for (;;) {
        curAlpha = engine::smoothApproach(curAlpha, 1, vel, 0.3f, engine::Time::deltaTime());
        // Smoothing creeps toward its target ever more slowly, so the last 2 percent are snapped;
        // this also makes the exit test below reachable.
        if (curAlpha > 0.98f) curAlpha = 1;
        setOverlayAlpha(curAlpha);
        if (curAlpha >= 1) {
            fadeDone = true;
            co_await engine::nextFrame();
            co_return;
        }
        co_await engine::nextFrame();
    }
}

engine::Routine PanelFade::Open() {
    fadeDone = false;
    curAlpha = 1;
    for (;;) {
        curAlpha = engine::smoothApproach(curAlpha, 0, vel, 0.6f, engine::Time::deltaTime());
        if (curAlpha < 0.02f) curAlpha = 0;
        setOverlayAlpha(curAlpha);
        if (curAlpha <= 0) {
            fadeDone = true;
            // A clear overlay has nothing left to show, whereas Close() leaves its object active
            // to keep the screen black.
            gameObject()->setActive(false);
            co_return;
        }
        co_await engine::nextFrame();
    }
}

}  // namespace game
