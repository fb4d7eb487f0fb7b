/*
 * Sets the bar and its percentage text to zero on waking, skipping either widget when its
 * reference is unset.
 */
#include "flow/LoadingModule.h"

namespace game {

KNOCKOUT_COMPONENT(LoadingModule);

void LoadingModule::awake() {
    if (imgBar) imgBar->fillAmount = 0;
    if (textCount) textCount->setText("0%");
    curProgress = 0;
}

void LoadingModule::start() { startRoutine("OnLoading", OnLoading()); }

engine::Routine LoadingModule::OnLoading() { co_await engine::nextFrame(); }

}  // namespace game
