/*
 * Runs a black overlay through its fades and checks how long they take, how the opacity moves and
 * what stays visible afterwards. Closing darkens the image to opaque and leaves it on screen,
 * while opening clears it and hides the object. The fixture's tests run at 30 and at 60 frames per
 * second and expect the same durations. Opacity, velocity and the done flag are shared by both
 * directions, so several tests start one fade on top of another.
 */
#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "support/DemoScene.h"
#include "ui/PanelFade.h"

using namespace engine;
using game::PanelFade;

namespace {

class PanelFadeTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        GameObject* canvas = scene.createObject("Canvas");
        canvas->addComponent<Canvas>();
        overlay = testing_support::widget(scene, canvas, "Fade", Vector2(0.5f), Vector2(0.0f), Vector2(720, 1280));
        image = overlay->addComponent<Image>();
        fade = overlay->addComponent<PanelFade>();
        fade->img = image;
        // The overlay starts hidden, so close() has to activate it itself.
        overlay->setActive(false);
        step();
    }
    double dt() const { return 1.0 / GetParam(); }
    void step() { scene.frame(dt()); }
    // Runs frames until the fade is done; returns the game time the fade took (steps x dt), checking
    // that fadeDone stays false throughout and, when asked, that the opacity moves one way.
    double runFade(bool towardsBlack, bool monotonic = true) {
        int steps = 1;  // the first step runs inside open()/close()
        float last = fade->curAlpha;
        // The limit of 1000 steps ends the loop if a fade never finishes; the callers' checks then
        // fail.
        while (!fade->fadeDone && steps < 1000) {
            step();
            if (fade->fadeDone) break;
            ++steps;
            if (monotonic) {
                EXPECT_TRUE(towardsBlack ? fade->curAlpha >= last : fade->curAlpha <= last);
            }
            last = fade->curAlpha;
        }
        // At 30 frames per second, 27 steps give 0.9 s. The frame that only reports the end is not
        // counted.
        return steps * dt();
    }

    Scene scene;
    GameObject* overlay = nullptr;
    Image* image = nullptr;
    PanelFade* fade = nullptr;
};

TEST_P(PanelFadeTest, CloseReachesBlackInAboutNineTenthsAndOpenClearsInAboutOnePointEight) {
    fade->close();
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(fade->fadeDone);
    const double closing = runFade(true);
    EXPECT_NEAR(closing, 0.9, 0.06) << GetParam() << " fps";
    EXPECT_TRUE(fade->fadeDone);
    EXPECT_EQ(fade->curAlpha, 1.0f);
    EXPECT_EQ(image->color, Color(0, 0, 0, 1));
    for (int i = 0; i < 5; ++i) step();
    EXPECT_TRUE(overlay->activeSelf()) << "black stays on screen";
    EXPECT_FALSE(fade->isRoutineRunning("Close"));

    // Both directions use the same velocity, so it is cleared to time the opening from rest.
    fade->vel = 0;
    fade->open();
    EXPECT_FALSE(fade->fadeDone);
    const double opening = runFade(false);
    EXPECT_NEAR(opening, 1.8, 0.1) << GetParam() << " fps";
    EXPECT_TRUE(fade->fadeDone);
    EXPECT_EQ(fade->curAlpha, 0.0f);
    EXPECT_FALSE(overlay->activeSelf()) << "the clear overlay is hidden";
}

TEST_P(PanelFadeTest, OpenDuringCloseJumpsToBlackAndClears) {
    fade->close();
    // A sixth of a second at either rate: 5 frames at 30, 10 at 60. The fade is then caught
    // midway.
    for (int i = 0; i < GetParam() / 6; ++i) step();
    ASSERT_GT(fade->curAlpha, 0.1f);
    ASSERT_LT(fade->curAlpha, 0.9f);
    fade->open();
    EXPECT_FALSE(fade->isRoutineRunning("Close"));
    // Not exactly 1, because open() already runs its first step before returning.
    EXPECT_GT(image->color.a, 0.95f) << "jumps to black";
    EXPECT_FALSE(fade->fadeDone);
    // The shared velocity still carries the darkening, so the first steps may push on past black.
    runFade(false, false);
    EXPECT_TRUE(fade->fadeDone);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST_P(PanelFadeTest, CloseWhileHalfTransparentStartsFromClear) {
    fade->black();
    fade->open();
    // Half a second of clearing must leave more than 0.2 opacity, or the jump below 0.1 would
    // prove nothing.
    for (int i = 0; i < GetParam() / 2; ++i) step();
    ASSERT_GT(fade->curAlpha, 0.2f);
    fade->close();
    EXPECT_LT(image->color.a, 0.1f) << "jumps to clear first";
    runFade(true);
    EXPECT_EQ(image->color.a, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PanelFadeTest, ::testing::Values(30, 60));

TEST(PanelFadeBlackTest, BlackOnAHiddenOverlayOnlyChangesItsColour) {
    Scene scene;
    GameObject* o = scene.createObject("Fade");
    auto* img = o->addComponent<Image>();
    img->color = Color(0, 0, 0, 0);
    auto* fade = o->addComponent<PanelFade>();
    fade->img = img;
    // An arbitrary value that shows black() changes the image's colour but leaves the fade's own
    // opacity alone.
    fade->curAlpha = 0.3f;
    o->setActive(false);
    fade->black();
    EXPECT_EQ(img->color, Color(0, 0, 0, 1));
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(fade->curAlpha, 0.3f);
    EXPECT_TRUE(fade->fadeDone);
    // Without an image the fade still runs and ends.
    fade->img.reset();
    fade->close();
    // Two seconds of frames, well beyond the 0.9 s a close takes.
    for (int i = 0; i < 120; ++i) scene.frame(1.0 / 60);
    EXPECT_TRUE(fade->fadeDone);
}

}  // namespace
