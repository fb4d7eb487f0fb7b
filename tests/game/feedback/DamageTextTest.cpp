/*
 * Checks the pool of damage numbers: how texts are taken and freed, where a number is placed and
 * how it looks. The fixture puts a camera, a canvas and the damage number template into a stepped
 * scene, and the tests then call show on the manager and read the pooled texts. An active object
 * means a text in use. A text is taken at once by show and returns to the pool after a second of
 * game time, so tests that reuse one have to let the clock run first.
 */
#include "FeedbackFixture.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/DamageTextManager.h"

using namespace engine;
using game::DamageText;
using game::DamageTextManager;

namespace feedback_test {
namespace {

class DamageTextTest : public FeedbackTest {
protected:
    GameObject* canvas = nullptr;
    DamageTextManager* manager = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        GameObject* camObj = scene.createObject("Camera");
        camObj->tag = "MainCamera";
        camObj->transform().setPosition(Vector3(0, 0, -10));
        camera = camObj->addComponent<Camera>();
        canvas = makeCanvas();
        GameObject* layer = spawn("templates/feedback/damage_numbers", canvas);
        ASSERT_NE(layer, nullptr);
        manager = layer->getComponent<DamageTextManager>();
        ASSERT_NE(manager, nullptr);
        run();
    }
    // Looks at group 0, the one the tests show their numbers in. The at() call throws if the
    // manager has no group, instead of reading past the end.
    const std::vector<Ref<DamageText>>& pool() const { return manager->group.at(0).dt; }
    int busy() const {
        int n = 0;
        for (const auto& t : pool()) n += t->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(DamageTextTest, PoolStartsFreeOnTheCanvas) {
    EXPECT_EQ(DamageTextManager::instance.get(), manager);
    ASSERT_EQ(pool().size(), 12u);
    EXPECT_EQ(busy(), 0);
    for (const auto& t : pool()) {
        EXPECT_TRUE(t->gameObject()->isDescendantOf(canvas));
        EXPECT_FLOAT_EQ(t->offset.x, t->rectTransform->size().x * 0.5f);
        EXPECT_EQ(t->offset.y, 0.0f);
    }
}

TEST_F(DamageTextTest, AFullPoolDropsTheNumberAndAFreedTextShowsAgain) {
    // All twelve numbers are requested without a frame in between, so none can be freed before the
    // thirteenth is tried.
    for (size_t i = 0; i < pool().size(); ++i) manager->show(0, Vector3(0.0f), std::to_string(i), Color(1.0f));
    EXPECT_EQ(busy(), 12);
    manager->show(0, Vector3(0.0f), "dropped", Color(1.0f));
    EXPECT_EQ(busy(), 12);
    for (const auto& t : pool()) EXPECT_NE(t->text->getText(), "dropped");
    runSeconds(0.5);
    manager->show(0, Vector3(0.0f), "still dropped", Color(1.0f));
    for (const auto& t : pool()) EXPECT_NE(t->text->getText(), "still dropped");
    // Together with the 0.5 s above this makes 1.05 s, just past the one-second life of a text.
    runSeconds(0.55);
    EXPECT_EQ(busy(), 0) << "each text frees itself after one second of game time";
    manager->show(0, Vector3(0.0f), "77", Color(1.0f));
    EXPECT_EQ(busy(), 1);
    EXPECT_EQ(pool()[0]->text->getText(), "77") << "the first free text of the pool is taken";
}

TEST_F(DamageTextTest, TextsStayWhileTheClockIsStopped) {
    manager->show(0, Vector3(0.0f), "5", Color(1.0f));
    scene.clock().timeScale = 0;
    // Counts frames rather than seconds: runSeconds waits for the game clock, which stands still
    // at a time scale of 0, and would never return.
    run(120);
    EXPECT_EQ(busy(), 1);
    scene.clock().timeScale = 1;
    runSeconds(1.05);
    EXPECT_EQ(busy(), 0);
}

// The viewport centre maps to the canvas centre, (0, 0) in anchored coordinates, so what remains
// in x is minus half the text's width.
TEST_F(DamageTextTest, NumberAtTheScreenCentreSitsAtTheCanvasCentreShiftedByHalfItsWidth) {
    const Vector3 centre = camera->viewportToWorldPoint(Vector3(0.5f, 0.5f, 10));
    manager->show(0, centre, "123", Color(1, 0.5f, 0, 1));
    DamageText& t = *pool()[0];
    const Vector2 pos = t.rectTransform->getAnchoredPosition();
    EXPECT_NEAR(pos.x, -t.rectTransform->size().x * 0.5f, 1e-3f);
    EXPECT_NEAR(pos.y, 0.0f, 1e-3f);
    EXPECT_EQ(t.text->getText(), "123");
    EXPECT_EQ(t.text->getColor(), Color(1, 0.5f, 0, 1));
}

TEST_F(DamageTextTest, PlacementFollowsTheViewportAndIsFixedAtPopUp) {
    const Vector3 point = camera->viewportToWorldPoint(Vector3(0.75f, 0.25f, 10));
    manager->show(0, point, "9", Color(1.0f));
    DamageText& t = *pool()[0];
    const Vector2 size = t.canvas->size();
    const Vector2 pos = t.rectTransform->getAnchoredPosition();
    // For viewport (0.75, 0.25) the anchored position is a quarter of the canvas width to the
    // right, less the offset, and a quarter of the height down.
    EXPECT_NEAR(pos.x, 0.75f * size.x - size.x * 0.5f - t.offset.x, 0.05f);
    EXPECT_NEAR(pos.y, 0.25f * size.y - size.y * 0.5f, 0.05f);
    camera->transform().setPosition(Vector3(3, 0, -10));
    run(10);
    EXPECT_EQ(t.rectTransform->getAnchoredPosition(), pos);
}

TEST_F(DamageTextTest, FormWithoutAColourKeepsThePreviousColourAndPlaysThePopUp) {
    manager->show(0, Vector3(0.0f), "1", Color(0, 1, 0, 1));
    // The wait frees the first text, so the second show takes the same one and finds the green
    // left by the first.
    runSeconds(1.05);
    manager->show(0, Vector3(0.0f), "2");
    DamageText& t = *pool()[0];
    EXPECT_EQ(t.text->getText(), "2");
    EXPECT_EQ(t.text->getColor().g, 1.0f);
    EXPECT_EQ(t.text->getColor().r, 0.0f);
    ASSERT_TRUE(t.ani);
    EXPECT_TRUE(t.ani->currentStateIs("Base Layer.Damage"));
    RectTransform* label = t.text->rectTransform();
    ASSERT_NE(label, nullptr);
    run(12);
    EXPECT_GT(label->getAnchoredPosition().y, 10.0f) << "the pop-up lifts the label";
}

// Index 3 goes through the form with a colour and -1 through the one without, so both forms must
// turn down a group that does not exist.
TEST_F(DamageTextTest, UnknownPoolIsIgnored) {
    manager->show(3, Vector3(0.0f), "x", Color(1.0f));
    manager->show(-1, Vector3(0.0f), "x");
    EXPECT_EQ(busy(), 0);
}

}  // namespace
}  // namespace feedback_test
