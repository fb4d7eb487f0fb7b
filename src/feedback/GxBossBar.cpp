/*
 * Runs a boss's entrance and keeps its health bar current. bossAwake stores the boss, fills the
 * texts and starts the entrance routine, which borrows the camera and ends on time or on a touch.
 * lateUpdate copies the health share each frame and clears the display once the boss is dead or
 * gone. Both ways out of an entrance go through endEntrance, which is harmless when none is
 * running.
 */
#include "feedback/GxBossBar.h"

#include "combat/BossMark.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "feedback/GxCam.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(GxBossBar);

using engine::Vector3;

namespace {
void show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

void GxBossBar::awake() {
    instance = this;
    show(banner, false);
    show(bar, false);
}

void GxBossBar::onDestroy() {
    // A newer bar may have taken instance over, and that one must stay registered.
    if (instance.get() == this) instance.reset();
}

std::string GxBossBar::bossName(const std::string& nameId) {
    if (GxLocalization::instance)
        if (auto s = GxLocalization::instance->getCurLanguageString("lang", nameId)) return *s;
    return nameId;
}

void GxBossBar::bossAwake(BossMark& boss) {
    boss_ = &boss;
    const std::string name = bossName(boss.nameId);
    if (bannerName) bannerName->setText(name);
    if (barName) barName->setText(name);
    if (gauge) gauge->fillAmount = boss.healthShare();
    // An old push has to be cancelled first: while it runs, isEvent is set and the new entrance
    // would get no push of its own.
    stopRoutine("OnEntrance");
    endEntrance();
    startRoutine("OnEntrance", OnEntrance());
}

bool GxBossBar::touchBegan() const {
    for (int i = 0; i < engine::Input::touchCount(); ++i)
        if (engine::Input::getTouch(i).phase == engine::TouchPhase::Began) return true;
    return false;
}

engine::Routine GxBossBar::OnEntrance() {
    show(banner, true);
    show(bar, true);
    GxCam* cam = GxCam::instance.get();
    // A shot already running is left alone, and pushing_ stays false so that endEntrance does not
    // cancel it.
    if (cam && cam->camObj && boss_ && !cam->isEvent) {
        const Vector3 from = cam->camObj->transform().position();
        const Vector3 head = boss_->transform().position() + Vector3(0, 1.6f, 0);
        // With pushShare 0.35 and the head 10 units away, the goal lies 3.5 units along the line
        // to it.
        cam->eventBegin(head, from + (head - from) * pushShare);
        pushing_ = true;
    }
    const double end = engine::Time::time() + entranceSeconds;
    // The first frame's touch may be the one that woke the area: only later touches skip.
    co_await engine::nextFrame();
    while (engine::Time::time() < end && !touchBegan()) co_await engine::nextFrame();
    endEntrance();
}

void GxBossBar::endEntrance() {
    show(banner, false);
    if (pushing_ && GxCam::instance) GxCam::instance->eventCancel();
    pushing_ = false;
}

void GxBossBar::lateUpdate() {
    if (!boss_ || !boss_->alive()) {
        boss_.reset();
        if (bar && bar->activeSelf()) {
            show(bar, false);
            if (entranceRunning()) {
                stopRoutine("OnEntrance");
                endEntrance();
            }
        }
        return;
    }
    if (gauge) gauge->fillAmount = boss_->healthShare();
}

}  // namespace game
