#pragma once
// The play scene with the generated stage archives, for the collection and random weapon tests: a
// returning player at a chosen stage, the panels of the scene, touches on their buttons.
#include "game/cycle/CycleFixture.h"

#include <functional>
#include <string>

#include "engine/device/Runner.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"
#include "engine/vendor/AnalyticsService.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "services/GxAnalytics.h"
#include "stage/CheckPoint.h"
#include "ui/PanelDead.h"
#include "ui/PanelRandomWeapon.h"
#include "ui/PanelSkin.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelWeapon.h"
#include "ui/Slot.h"

namespace cycle_test {

class CollectionsTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        Paths::setArchiveDir(KNOCKOUT_BINARY_DIR "/data");
        Device::setLanguageOverride("en");
        Settings::set("ads-video-seconds", "1");
    }
    void TearDown() override {
        Device::setLanguageOverride("");
        Time::setTimeScale(1.0f);
        CycleTest::TearDown();
    }

    // A returning player at a stored stage, the scene loaded and the stage running.
    void startAt(int stageNumber, int weapon = 0, int skin = 0) {
        Prefs::setString("firstinit", "ok");
        Prefs::setInt("stage", stageNumber);
        Prefs::setInt("coin", 0);
        Prefs::setInt("weapon", weapon);
        Prefs::setInt("skin", skin);
        Prefs::setInt("skinUnlockCount", 12);
        Prefs::setInt("weaponUnlockCount", 10);
        if (!DataManager::instance) createServices();
        loadPlay();
        step(3);
        ASSERT_TRUE(stage());
    }
    // Stored stage `n` and the game flow's stage set-up for it.
    void setUpStage(int n) {
        Prefs::setInt("stage", n);
        gm().OnLevelInit();
        step(2);
    }

    PanelSkin& skins() { return *ui().panelSkin; }
    PanelWeapon& weapons() { return *ui().panelWeapon; }
    PanelRandomWeapon& offer() { return *ui().panelRandomWeapon; }
    PanelUpgrade& upgrade() { return *ui().panleUpgrade; }
    static bool shown(const Component& c) { return c.gameObject()->activeInHierarchy(); }
    static bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }
    static Slot& slotOf(PanelScrollView& panel, int i) { return *panel.getSlot().at(static_cast<size_t>(i)); }
    static bool badge(PanelScrollView& panel) { return panel.imgNew && panel.imgNew->gameObject()->activeSelf(); }

    void tap(Component* widget) {
        ASSERT_NE(widget, nullptr);
        finger.tap(widget->gameObject()->getComponent<RectTransform>()->worldCenter());
        step(2);
    }
    engine::Button* buttonOn(Component& panel, const std::string& path) {
        GameObject* o = panel.gameObject()->findChild(path);
        return o ? o->getComponent<engine::Button>() : nullptr;
    }
    engine::Button* doneButton(PanelScrollView& panel) { return buttonOn(panel, "Window/Done"); }
    bool videoPlaying() const { return vendor::VideoOverlay::instance().active(); }
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) step();
        return done();
    }
    // Opens the offer as the checkpoint does and lets its one-second wait pass.
    void openOffer() {
        offer().panelOpen();
        stepSeconds(1.1);
    }
    int heldWeapon() { return player().curAttackIndex; }
    size_t analyticsEvents(const std::string& value) {
        size_t n = 0;
        for (const auto& e : vendor::AnalyticsService::instance().events()) n += e.value == value ? 1 : 0;
        return n;
    }

    VirtualFinger finger{scene.system<InputSystem>()};
};

}  // namespace cycle_test
