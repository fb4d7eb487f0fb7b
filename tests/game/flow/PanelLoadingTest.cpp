/*
 * Runs the loading scene frame by frame at 60 frames a second and watches the panel's progress,
 * its text and its touch gate. Each test loads a scene, steps it until touchEnable turns true or a
 * frame count is spent, then checks what gameStart does. The services are reached through static
 * instance pointers shared by all tests in the process, so these are cleared before and after each
 * test. A scene without the ad services shows that progress waits for them and doesn't time out.
 */
#include <gtest/gtest.h>

#include "engine/device/Device.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/widgets/Text.h"
#include "flow/DataManager.h"
#include "flow/PanelLoading.h"
#include "services/GxAnalytics.h"
#include "services/GxLeaderboard.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "support/PlatformServices.h"
#include "ui/GxLocalization.h"

using namespace engine;
using game::PanelLoading;

namespace {

// The instances are static and outlive a test's scene, so without this a test could find services
// left by the one before it.
void resetInstances() {
    game::DataManager::instance.reset();
    game::PrimaryAds::instance.reset();
    game::SecondaryAds::instance.reset();
    game::GxAnalytics::instance.reset();
    game::GxLeaderboard::instance.reset();
    game::GxLocalization::instance.reset();
}

struct PanelLoadingTest : ::testing::Test {
    void SetUp() override {
        resetInstances();
        Device::setLanguageOverride("en");
        // A small scene with one marker object lets a test leave the loading scene without
        // building the whole of "Play".
        SceneManager::registerScene("test-after-loading", [](Scene& s) { s.createObject("NextMarker"); });
    }
    void TearDown() override { resetInstances(); }

    PanelLoading* load() {
        EXPECT_TRUE(scene.loadSceneNow("Loading"));
        return scene.findComponent<PanelLoading>();
    }
    void frame() { scene.frame(1.0 / 60); }

    // Members are destroyed in reverse order, so the scene goes first while the platform services
    // are still in place.
    testing_support::PlatformServicesScope services;
    Scene scene;
};

TEST_F(PanelLoadingTest, WithEveryServiceLoadingTakesAboutTwoPointNineSecondsAndEndsAtOneHundred) {
    PanelLoading* panel = load();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Time::targetFrameRate(), 60);
    Text* state = panel->textState.get();
    ASSERT_NE(state, nullptr);
    int frames = 0;
    std::vector<int> shown;
    // The cap of 600 frames is ten seconds, so a stalled panel fails the assertion below and
    // doesn't hang the run.
    while (!panel->touchEnable && frames < 600) {
        frame();
        ++frames;
        if (shown.empty() || shown.back() != panel->curProgress) shown.push_back(panel->curProgress);
    }
    ASSERT_TRUE(panel->touchEnable);
    const double seconds = frames / 60.0;
    // Both bounds are strict: at 60 frames a second 2.9 s is 174 frames and 3.05 s is 183, so 175
    // to 182 frames pass.
    EXPECT_GT(seconds, 2.9);
    EXPECT_LT(seconds, 3.05);
    EXPECT_EQ(panel->curProgress, 100);
    // Only changes were recorded, so an intermediate value such as 11 would show up here as an
    // extra entry.
    EXPECT_EQ(shown, (std::vector<int>{0, 10, 20, 80, 100})) << "each band passes in its first frame";
    frame();
    EXPECT_EQ(state->text, "TOUCH TO START");
    EXPECT_TRUE(panel->ani->getBool("isBlink"));
    EXPECT_TRUE(game::GxLeaderboard::instance->isAuthenicated());
    EXPECT_TRUE(game::PrimaryAds::instance->initDone);
    EXPECT_TRUE(game::SecondaryAds::instance->initDone);
    EXPECT_GE(Device::vibrationCount(), 1);
}

TEST_F(PanelLoadingTest, TheTextShowsTheLoadingWordAndPercentThenTheLocalisedPrompt) {
    Device::setLanguageOverride("ko");
    PanelLoading* panel = load();
    Text* state = panel->textState.get();
    frame();
    EXPECT_EQ(state->text, "") << "nothing is written at 0";
    // With the frame above this makes 63 frames, or 1.05 s, by which time the progress has reached
    // 10.
    for (int i = 0; i < 62; ++i) frame();
    EXPECT_EQ(state->text, "로딩중...10%");
    while (!panel->touchEnable) frame();
    frame();
    EXPECT_EQ(state->text, "터치하여 시작");
}

TEST_F(PanelLoadingTest, ATouchBeforeTheEndDoesNothingAndTheFirstOneAfterAsksForPlay) {
    PanelLoading* panel = load();
    // 90 frames are 1.5 s, about half of the loading time measured in the first test, so touches
    // are still refused.
    for (int i = 0; i < 90; ++i) frame();
    panel->gameStart();
    EXPECT_FALSE(scene.loadPending());
    frame();
    EXPECT_EQ(scene.sceneName(), "Loading");
    while (!panel->touchEnable) frame();
    panel->gameStart();
    EXPECT_TRUE(scene.loadPending()) << "\"Play\" loads at the end of this frame";

    // The services outlive the loading scene (a stand-in replaces "Play" here).
    scene.loadScene("test-after-loading");
    // The second request takes the place of the pending "Play", and the switch happens within this
    // one frame.
    frame();
    EXPECT_EQ(scene.sceneName(), "test-after-loading");
    EXPECT_NE(scene.find("NextMarker"), nullptr);
    EXPECT_EQ(scene.find("Canvas"), nullptr);
    // The casts give the list a single element type, so one loop can check services of six
    // different classes.
    for (auto* service : {static_cast<Component*>(game::DataManager::instance.get()),
                          static_cast<Component*>(game::PrimaryAds::instance.get()),
                          static_cast<Component*>(game::SecondaryAds::instance.get()),
                          static_cast<Component*>(game::GxAnalytics::instance.get()),
                          static_cast<Component*>(game::GxLocalization::instance.get()),
                          static_cast<Component*>(game::GxLeaderboard::instance.get())}) {
        ASSERT_NE(service, nullptr);
        EXPECT_TRUE(scene.isPersistent(service->gameObject())) << "the services survive into Play";
    }
}

TEST_F(PanelLoadingTest, AMissingServiceStallsAtTheTopOfItsBand) {
    // This scene has data and leaderboard objects but no ad services, so the progress can't leave
    // the band that ends at 80.
    SceneManager::registerScene("test-loading-no-ads", [](Scene& s) {
        s.createObject("Data")->addComponent<game::DataManager>();
        s.createObject("Board")->addComponent<game::GxLeaderboard>();
        s.createObject("Panel")->addComponent<PanelLoading>();
    });
    ASSERT_TRUE(scene.loadSceneNow("test-loading-no-ads"));
    PanelLoading* panel = scene.findComponent<PanelLoading>();
    // 600 frames are ten seconds, more than three times a normal load, so 80 is a lasting stop and
    // not a slow step.
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(panel->curProgress, 80);
    EXPECT_FALSE(panel->touchEnable);
    panel->gameStart();
    frame();
    EXPECT_EQ(scene.sceneName(), "test-loading-no-ads");
}

}  // namespace
