// The desktop pause menu in the play scene: Escape stops game time and shows resume, options and
// quit; the options entry opens the options panel (and shows only when there is one); Escape steps
// back out; resume goes on at the time scale the game had.
#include <gtest/gtest.h>

#include "engine/input/InputSystem.h"
#include "engine/widgets/RectTransform.h"
#include "game/cycle/CycleFixture.h"
#include "ui/PanelOption.h"
#include "ui/PanelPause.h"

namespace {

using namespace cycle_test;

class PauseMenuTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        writeArchives({1});
        createServices();
        loadPlay();
        stepSeconds(1);
        ASSERT_TRUE(PanelPause::instance);
        pause = PanelPause::instance.get();
    }
    void press(Key k) {
        scene.system<InputSystem>().pressKey(k);
        step();
        scene.system<InputSystem>().releaseKey(k);
        step();
    }
    void tap(GameObject* o) {
        ASSERT_TRUE(o && o->activeInHierarchy()) << (o ? o->name : "none");
        finger.tap(o->getComponent<RectTransform>()->worldCenter());
        step(3);
    }
    GameObject* menu(const std::string& path) { return pause->gameObject()->findChild(path); }
    PanelPause* pause = nullptr;
    VirtualFinger finger{scene.system<InputSystem>(), 3};
};

TEST_F(PauseMenuTest, EscapeStopsTimeOptionsOpenAndEscapeStepsBackOut) {
    Time::setTimeScale(0.5f);  // a slow motion going on
    press(Key::Escape);
    ASSERT_TRUE(pause->isOpen());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const double frozen = scene.clock().time;
    step(30);
    EXPECT_EQ(scene.clock().time, frozen) << "no game time passes in the menu";
    EXPECT_TRUE(menu("Panel")->activeInHierarchy());
    ASSERT_TRUE(ui().panelOption);
    tap(menu("Panel/Window/Options"));
    EXPECT_TRUE(ui().panelOption->gameObject()->activeInHierarchy());
    EXPECT_FALSE(menu("Panel")->activeInHierarchy()) << "the menu steps aside for the options";
    press(Key::Escape);
    EXPECT_FALSE(ui().panelOption->gameObject()->activeInHierarchy()) << "back closes the options first";
    EXPECT_TRUE(pause->isOpen());
    EXPECT_TRUE(menu("Panel")->activeInHierarchy());
    press(Key::Escape);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(Time::timeScale(), 0.5f) << "the time scale the game had";
}

TEST_F(PauseMenuTest, ResumeButtonGoesOnAndWithoutAnOptionsPanelTheEntryHides) {
    press(Key::Pause);
    ASSERT_TRUE(pause->isOpen());
    EXPECT_TRUE(menu("Panel/Window/Options")->activeSelf());
    tap(menu("Panel/Window/Resume"));
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(Time::timeScale(), 1.0f);

    ui().panelOption.reset();  // a build without the options panel
    press(Key::Escape);
    ASSERT_TRUE(pause->isOpen());
    EXPECT_FALSE(menu("Panel/Window/Options")->activeSelf());
}

TEST_F(PauseMenuTest, PhonesKeepTheirBackKey) {
    Device::setPlatform(RuntimePlatform::Android);
    scene.system<InputSystem>().pressKey(Key::Escape);
    step();
    Device::setPlatform(RuntimePlatform::LinuxDesktop);
    Device::clearQuit();
    EXPECT_FALSE(pause->isOpen());
}

}  // namespace
