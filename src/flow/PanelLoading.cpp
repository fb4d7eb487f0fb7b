/*
 * Runs start-up as one routine that looks for each service instance once per frame and sets it up
 * as soon as it exists, in a fixed order: progress store, leaderboards, then the two ad networks.
 * The routine reports through curProgress and touchEnable, and update() turns those two into the
 * text on screen. localize() fills both strings before touchEnable can be set. After that,
 * gameStart() or a stored scene name leaves the screen.
 */
#include "flow/PanelLoading.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/device/Device.h"
#include "engine/time/Clock.h"
#include "flow/DataManager.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "ui/GxLocalization.h"

namespace game {

KNOCKOUT_COMPONENT(PanelLoading);

namespace {
constexpr const char* kPlayScene = "Play";
}

void PanelLoading::awake() {
    engine::Time::setTargetFrameRate(60);
    curProgress = 0;
    if (GxLocalization* loc = GxLocalization::instance.get()) {
        loc->_initialize();
        localizationReady_ = true;
    }
}

void PanelLoading::start() { startRoutine("OnStart", OnStart()); }

// The clamp also lifts the value into a new band: from 20, creep(50, 80) gives 21 clamped to 50,
// and the next call gives 51. At 80 it stays at 80.
void PanelLoading::creep(int low, int high) { curProgress = std::clamp(curProgress + 1, low, high); }

void PanelLoading::localize() {
    GxLocalization* loc = GxLocalization::instance.get();
    if (!loc) {
        engine::logWarn("PanelLoading: no localisation service; the loading texts keep their design");
        return;
    }
    // The service may have been created after this panel.
    if (!localizationReady_) {
        loc->_initialize();
        localizationReady_ = true;
    }
    loc->setText("lang", textRoot.get());
    strStart = loc->getCurLanguageString("lang", "start").value_or("");
    strLoading = loc->getCurLanguageString("lang", "loading").value_or("");
}

engine::Routine PanelLoading::OnStart() {
    co_await engine::seconds(1.0);

    creep(0, 10);
    while (!DataManager::instance) {
        co_await engine::nextFrame();
        creep(0, 10);
    }
    DataManager::instance->init();
    curProgress = 10;
    localize();
    co_await engine::seconds(0.3);

    creep(10, 20);
    while (!GxLeaderboard::instance) {
        co_await engine::nextFrame();
        creep(10, 20);
    }
    GxLeaderboard::instance->login();
    curProgress = 20;
    co_await engine::seconds(0.3);

    creep(50, 80);
    while (!PrimaryAds::instance) {
        co_await engine::nextFrame();
        creep(50, 80);
    }
    PrimaryAds::instance->init();
    curProgress = 80;
    co_await engine::seconds(0.3);

    creep(80, 99);
    while (!SecondaryAds::instance) {
        co_await engine::nextFrame();
        creep(80, 99);
    }
    SecondaryAds::instance->init();
    curProgress = 100;
    engine::Device::vibrate();
    co_await engine::seconds(1.0);

    if (ani) ani->setBool("isBlink", true);
    touchEnable = true;
    // A scene that was asked for before the services existed (`--scene Play`) goes on at once.
    if (const std::string next = engine::Settings::get(kAfterLoadingSetting); !next.empty()) {
        // Cleared before leaving, so a later visit to this screen waits for the touch; next is a
        // copy and keeps the name.
        engine::Settings::set(kAfterLoadingSetting, "");
        changeScene(next);
    }
}

void PanelLoading::update() {
    if (!textState) return;
    // The text is rebuilt only when what it shows changes.
    const int shown = touchEnable ? -1 : curProgress;
    if (shown == shownProgress_) return;
    shownProgress_ = shown;
    if (touchEnable)
        textState->setText(strStart);
    else if (curProgress > 0)
        textState->setText(strLoading + "..." + std::to_string(curProgress) + "%");
}

void PanelLoading::gameStart() {
    // Touches that come before the last service is set up are ignored.
    if (touchEnable) changeScene(kPlayScene);
}

}  // namespace game
