// The interface and gold box controllers of content/ driving real widgets and nodes.
#include <gtest/gtest.h>

#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

using namespace engine;

namespace {

// Counts the two events of the falling box, so that a test can tell an event fired once from one
// fired twice or not at all.
class FallSink : public Component {
public:
    int collisions = 0, completions = 0;
    static void reflect(Reflector<FallSink>& r) {
        r.method("fallCollision", &FallSink::fallCollision).method("completeFall", &FallSink::completeFall);
    }
    void fallCollision() { ++collisions; }
    void completeFall() { ++completions; }
};
KNOCKOUT_COMPONENT(FallSink);

class UiAnimation : public ::testing::Test {
protected:
    void SetUp() override { scene.makeCurrent(); }
    void run(float seconds) {
        // The added half rounds to the nearest frame. A float product such as 0.3f * 60 may land
        // just under 18, and plain truncation would then drop a frame.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) scene.frame(1.0 / 60);
    }
    Animator* animate(GameObject* o, const std::string& controller) {
        Animator* a = o->addComponent<Animator>();
        a->setController(ControllerRef{AnimationLibrary::controller(controller)});
        return a;
    }
    Scene scene;
};

}  // namespace

TEST_F(UiAnimation, DamageNumberPopsUpFromWhereItWasPlacedAndFades) {
    GameObject* number = scene.createObject("DamageText");
    auto* rect = number->addComponent<RectTransform>();
    rect->setAnchoredPosition({120, -40});
    GameObject* label = scene.createObject("Label", number);
    auto* labelRect = label->addComponent<RectTransform>();
    auto* text = label->addComponent<Image>();
    Animator* a = animate(number, "damage_text");
    // The second pass repeats the same checks on the reused object. Without a restart the label
    // would still be above 90 when about 55 is expected at 0.25 s.
    for (int use = 0; use < 2; ++use) {
        a->play("Damage");
        run(0.25f);
        // The clip moves the child label, while the parent keeps the position it was given. This
        // is what lets a number be placed anywhere and still pop up.
        EXPECT_NEAR(labelRect->getAnchoredPosition().y, 55, 3);
        EXPECT_NEAR(text->alpha(), 1, 1e-4);
        EXPECT_EQ(rect->getAnchoredPosition(), Vector2(120, -40)) << "the placed number is not moved";
        run(0.75f);
        EXPECT_NEAR(text->alpha(), 0, 0.02);
        EXPECT_GT(labelRect->getAnchoredPosition().y, 90);
        // Back to the pool and out again: the next show starts the pop-up from its beginning.
        number->setActive(false);
        scene.frame(1.0 / 60);
        number->setActive(true);
    }
}

TEST_F(UiAnimation, TouchTextBlinksWhileAsked) {
    GameObject* o = scene.createObject("TouchText");
    o->addComponent<RectTransform>();
    auto* img = o->addComponent<Image>();
    Animator* a = animate(o, "touch_blink");
    run(1.0f);
    EXPECT_EQ(img->alpha(), 1.0f);
    a->setBool("isBlink", true);
    float lowest = 1;
    // 72 frames are 1.2 s of blinking. The lowest alpha is kept along the way, so the test need
    // not know when the dimmest moment comes.
    for (int i = 0; i < 72; ++i) {
        scene.frame(1.0 / 60);
        lowest = std::min(lowest, img->alpha());
    }
    EXPECT_LT(lowest, 0.3f);
}

TEST_F(UiAnimation, TriggersPopScalePulseAndIconStates) {
    GameObject* window = scene.createObject("Result");
    auto* rect = window->addComponent<RectTransform>();
    Animator* a = animate(window, "ui_scale");
    run(0.2f);
    EXPECT_EQ(rect->localScale(), Vector3(1)) << "waits for the trigger";
    a->setTrigger("scale");
    // The trigger is taken up over two frames, after which the window must be near the small start
    // of its pop. Half a second later it is back at full size.
    scene.frame(1.0 / 60);
    scene.frame(1.0 / 60);
    EXPECT_LT(rect->localScale().x, 0.3f);
    run(0.5f);
    EXPECT_NEAR(rect->localScale().x, 1.0f, 1e-3);

    GameObject* icon = scene.createObject("Icon");
    icon->addComponent<RectTransform>();
    Animator* ia = animate(icon, "ui_icon");
    for (const char* s : {"fight", "blade", "shoot"}) EXPECT_TRUE(ia->hasState(s)) << s;
    ia->play("blade");
    run(0.2f);
    // Compared with the identity quaternion, so a turn in either direction counts.
    EXPECT_GT(angleBetween(icon->transform().localRotation(), Quaternion(1, 0, 0, 0)), 5.0f);
}

TEST_F(UiAnimation, GoldBoxFallsLandsOnceAndCompletes) {
    GameObject* box = scene.createObject("GoldBox");
    GameObject* model = scene.createObject("Model", box);
    // The sink shares the box with the Animator, while the movement is applied to the child Model.
    auto* sink = box->addComponent<FallSink>();
    Animator* a = animate(box, "goldbox");
    run(0.3f);
    EXPECT_EQ(model->transform().localPosition(), Vector3(0)) << "rests until the fall is triggered";
    a->setTrigger("fall");
    scene.frame(1.0 / 60);
    scene.frame(1.0 / 60);
    EXPECT_GT(model->transform().localPosition().y, 8.0f);
    // Counting the two frames above, 32 frames (about 0.53 s) pass without a landing. Six more
    // bring it to 38 (about 0.63 s), so the collision event has to lie between the two. The last
    // second shows that it does not repeat.
    run(0.5f);
    EXPECT_EQ(sink->collisions, 0);
    run(0.1f);
    EXPECT_EQ(sink->collisions, 1);
    EXPECT_EQ(sink->completions, 0);
    run(1.0f);
    EXPECT_EQ(sink->collisions, 1);
    EXPECT_EQ(sink->completions, 1);
    EXPECT_NEAR(model->transform().localPosition().y, 0.0f, 1e-4);
}
