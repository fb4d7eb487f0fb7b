/*
 * Exercises the hit point bar that floats over a fighter: gauge width, showing and hiding,
 * tracking its target on screen, and destruction. The fixture builds a camera, a canvas with the
 * bar layer and an anchor object, then asks the generator for a bar on that anchor. The tests feed
 * the bar a maximum and a current value through updateGauge and step frames where the effect needs
 * time to appear.
 */
#include "FeedbackFixture.h"
#include "engine/render/Camera.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/GxHPBarGenerator.h"

using namespace engine;
using game::GxHPBar;
using game::GxHPBarGenerator;

namespace feedback_test {
namespace {

class HPBarTest : public FeedbackTest {
protected:
    GameObject* canvas = nullptr;
    GxHPBarGenerator* generator = nullptr;
    Camera* camera = nullptr;
    GameObject* anchor = nullptr;
    // Held as a Ref because some tests destroy the bar and then check that the handle has become
    // empty.
    Ref<GxHPBar> bar;

    void SetUp() override {
        FeedbackTest::SetUp();
        GameObject* camObj = scene.createObject("Camera");
        // The distance of 10 matches the depth passed to viewportToWorldPoint in the follow test.
        camObj->transform().setPosition(Vector3(0, 0, -10));
        camera = camObj->addComponent<Camera>();
        canvas = makeCanvas();
        GameObject* layer = spawn("templates/feedback/hp_bars", canvas);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use generator
        // and bar without checking them again.
        ASSERT_NE(layer, nullptr);
        generator = layer->getComponent<GxHPBarGenerator>();
        ASSERT_NE(generator, nullptr);
        anchor = scene.createObject("DamTextPos");
        bar = generator->createHPBar(anchor);
        ASSERT_TRUE(bar);
        run();
    }
    float gaugeWidth() const { return bar->gauge->rectTransform()->size().x; }
};

TEST_F(HPBarTest, NewBarIsHiddenOnTheCanvasUntilTheFirstHit) {
    EXPECT_EQ(GxHPBarGenerator::instance.get(), generator);
    EXPECT_TRUE(bar->gameObject()->isDescendantOf(canvas));
    EXPECT_EQ(bar->target.get(), anchor);
    EXPECT_FLOAT_EQ(bar->offset.x, bar->rectTransform->size().x * 0.5f);
    EXPECT_GT(bar->originalWidth, 0.0f);
    run(120);
    EXPECT_FALSE(bar->isShown());
    EXPECT_FALSE(bar->bg->gameObject()->activeSelf());
    bar->updateGauge(100, 80);
    EXPECT_TRUE(bar->isShown());
    EXPECT_TRUE(bar->bg->gameObject()->activeSelf());
}

TEST_F(HPBarTest, GaugeWidthIsTheShareOfHitPointsLeft) {
    struct Case {
        float m, c, share;
    };
    // The share is not capped at the top: 150 of 100 gives 1.5 times the original width.
    for (const Case& k : {Case{100, 50, 0.5f}, Case{100, 100, 1.0f}, Case{300, 30, 0.1f}, Case{100, 150, 1.5f}}) {
        bar->updateGauge(k.m, k.c);
        EXPECT_FLOAT_EQ(gaugeWidth(), k.share * bar->originalWidth) << k.c << " of " << k.m;
    }
}

TEST_F(HPBarTest, HitsASecondApartKeepItShownAndItHidesTwoSecondsAfterTheLast) {
    bar->updateGauge(100, 90);
    runSeconds(1);
    bar->updateGauge(100, 80);
    const double lastHit = scene.clock().time;
    runSeconds(1);
    // Two seconds have now passed since the first hit, so a bar still shown proves that the second
    // hit restarted the wait.
    EXPECT_TRUE(bar->isShown());
    const int frames = runUntil([&] { return !bar->isShown(); }, 400);
    ASSERT_GE(frames, 0);
    EXPECT_NEAR(scene.clock().time - lastHit, 2.0, 2 * kFrame);
    EXPECT_TRUE(bar->cur.empty());
    bar->updateGauge(100, 70);
    EXPECT_TRUE(bar->isShown()) << "the next hit shows it again";
    EXPECT_FALSE(bar->cur.empty());
}

TEST_F(HPBarTest, ShownBarFollowsItsTargetAcrossTheScreen) {
    bar->updateGauge(100, 50);
    anchor->transform().setPosition(camera->viewportToWorldPoint(Vector3(0.5f, 0.5f, 10)));
    run();
    Vector2 pos = bar->rectTransform->getAnchoredPosition();
    // A target in the middle of the view leaves just the shift of half the bar's width.
    EXPECT_NEAR(pos.x, -bar->offset.x, 0.05f);
    EXPECT_NEAR(pos.y, 0.0f, 0.05f);
    anchor->transform().setPosition(camera->viewportToWorldPoint(Vector3(0.5f, 0.75f, 10)));
    run();
    pos = bar->rectTransform->getAnchoredPosition();
    // 0.75 of the view height is 0.25 above its centre, hence a quarter of the canvas height.
    EXPECT_NEAR(pos.y, 0.25f * bar->canvas->size().y, 0.05f);
}

TEST_F(HPBarTest, AHitThatLeavesNoHitPointsDestroysTheBarAtOnce) {
    bar->updateGauge(100, 60);
    bar->updateGauge(100, 0);
    // The object is marked at once, but the Ref empties after the frame has run.
    EXPECT_TRUE(bar->gameObject()->destroying());
    run();
    EXPECT_FALSE(bar) << "gone at the end of the frame";
}

TEST_F(HPBarTest, DestroyIsSafeTwiceAndAfterALethalHit) {
    bar->updateGauge(100, -5);
    bar->destroy();
    bar->updateGauge(100, 10);
    run();
    EXPECT_FALSE(bar);
}

TEST_F(HPBarTest, TargetDestroyedWhileShownHidesTheBarNextFrame) {
    bar->updateGauge(100, 50);
    scene.destroy(anchor);
    run(2);
    EXPECT_FALSE(bar->isShown());
    EXPECT_TRUE(bar->cur.empty());
}

TEST_F(HPBarTest, ZeroMaximumShowsAFullBarInsteadOfAnInfiniteOne) {
    // Dividing 10 by 0 would give an infinite width, so a zero maximum counts as full.
    bar->updateGauge(0, 10);
    EXPECT_FLOAT_EQ(gaugeWidth(), bar->originalWidth);
}

TEST_F(HPBarTest, EachFighterGetsItsOwnBar) {
    GameObject* other = scene.createObject("Other");
    GxHPBar* second = generator->createHPBar(other);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, bar.get());
    bar->updateGauge(100, 10);
    EXPECT_FALSE(second->isShown());
}

}  // namespace
}  // namespace feedback_test
