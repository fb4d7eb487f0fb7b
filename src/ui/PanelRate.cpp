/*
 * Two gates guard the prompt, a flag kept in Prefs and a game-clock delay counted from lastShow.
 * openPanel() tests both, activates the panel at once and leaves its inner window to the OnOpen()
 * routine. The two ways out both hide the whole object: requestShowMarket() sets the flag, while
 * closePanel() only restarts the delay. The delay is kept in memory, so it starts afresh with each
 * new panel object.
 */
#include "ui/PanelRate.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/Prefs.h"
#include "engine/time/Clock.h"
#include "flow/DataManager.h"

namespace game {

KNOCKOUT_COMPONENT(PanelRate);

namespace {
float gameClock() { return static_cast<float>(engine::Time::time()); }
int storedStage() { return DataManager::instance ? DataManager::instance->getStage() : 0; }
}  // namespace

// Created inactive in the scene, so the delay has to start here rather than when it first shows.
PanelRate::PanelRate() : lastShow(gameClock()) {}

void PanelRate::reflect(engine::Reflector<PanelRate>& r) {
    r.field("textTitle", &PanelRate::textTitle)
        .field("textLater", &PanelRate::textLater)
        .field("textRate", &PanelRate::textRate)
        .field("showTerm", &PanelRate::showTerm)
        .field("mainWindow", &PanelRate::mainWindow)
        .field("ani", &PanelRate::ani)
        .field("storePackageId", &PanelRate::storePackageId)
        .field("storePageUrl", &PanelRate::storePageUrl)
        .method("requestShowMarket", &PanelRate::requestShowMarket)
        .method("closePanel", &PanelRate::closePanel)
        .method("rateDone", &PanelRate::rateDone);
}

bool PanelRate::openPanel(bool forceOpen) {
    // The stored flag is tested first, so even a forced opening is refused once it is set.
    if (isRate()) return false;
    // The delay must be exceeded, not just reached: with lastShow 10 and showTerm 3, a call at
    // 13.0 is refused and one at 13.1 opens.
    if (!forceOpen && gameClock() <= lastShow + showTerm) return false;
    gameObject()->setActive(true);
    // An earlier opening left the window active under the hidden panel, so it has to be hidden
    // again or it would show without its delay.
    if (mainWindow) mainWindow->setActive(false);
    engine::logInfo("rating prompt opened at stage {}{}", storedStage(), forceOpen ? " (forced)" : "");
    // A routine still waiting from an earlier call would show the window too early, so it is
    // stopped before the new one starts.
    stopRoutine("OnOpen");
    startRoutine("OnOpen", OnOpen());
    return true;
}

engine::Routine PanelRate::OnOpen() {
    co_await engine::seconds(windowDelaySeconds);
    if (mainWindow) mainWindow->setActive(true);
    if (ani) ani->setTrigger("scale");
}

bool PanelRate::isRate() const { return engine::Prefs::getBool(keyIsRate, false); }

bool PanelRate::isShowTime() const { return lastShow + showTerm < gameClock(); }

std::string PanelRate::storeLink() const {
    if (engine::Device::platform() == engine::RuntimePlatform::Android) return marketLink + storePackageId;
    return storePageUrl;
}

// A store that cannot be reached still counts as rated: the player asked to go there.
void PanelRate::requestShowMarket() {
    engine::Device::openURL(storeLink());
    rateDone();
    engine::logInfo("rating prompt: rated at stage {}", storedStage());
    gameObject()->setActive(false);
}

void PanelRate::rateDone() { engine::Prefs::setBool(keyIsRate, true); }

void PanelRate::closePanel() {
    // The delay counts from the closing, so the time the prompt stood open is not part of it.
    lastShow = gameClock();
    engine::logInfo("rating prompt postponed at stage {}", storedStage());
    gameObject()->setActive(false);
}

}  // namespace game
