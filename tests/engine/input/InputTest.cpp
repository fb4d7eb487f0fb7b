/*
 * Drives the input system with raw finger and key events and checks the touches and key states
 * that game code reads through the static Input calls. Events are queued between frames and take
 * effect when the scene runs its next frame, so each test alternates events with step(). Keyboard
 * drags, the virtual finger and the timed script all end up as the same kind of touch.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    // The screen size is global state. Resetting it on both sides keeps the size set by one test
    // from reaching the next one.
    void SetUp() override { Screen::reset(); }
    void TearDown() override { Screen::reset(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) scene.frame(1.0 / 60.0);
    }
    Scene scene;
    // Bound to the scene's own system, so it must be declared after the scene: members are
    // initialised in the order of declaration.
    InputSystem& input = scene.system<InputSystem>();
};

TEST_F(InputTest, FingerGoesThroughBeganMovedStationaryEndedThenDisappears) {
    input.touchDown(3, {100, 200});
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).fingerId, 3);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(100, 200));

    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

    // Two moves before one frame merge into a single Moved touch. It has the last position, and
    // its delta runs from the previous frame's position: (150, 180) minus (100, 200) is (50, -20).
    input.touchMove(3, {130, 190});
    input.touchMove(3, {150, 180});
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(150, 180));
    EXPECT_EQ(Input::getTouch(0).deltaPosition, Vector2(50, -20));

    input.touchUp(3, {150, 180});
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, PressAndReleaseInOneFrameAreSeenOverTwoFrames) {
    input.touchDown(0, {10, 10});
    input.touchMove(0, {20, 10});
    input.touchUp(0, {20, 10});
    // One frame shows at most one change of phase for a finger. The press is reported alone at its
    // own position, and the move and release wait for the second frame, so a quick tap is not
    // lost.
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(10, 10));
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(20, 10));
    step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FirstTouchIsTheOldestFingerStillDown) {
    input.touchDown(5, {1, 1});
    step();
    input.touchDown(2, {9, 9});
    step();
    ASSERT_EQ(Input::touchCount(), 2);
    // The index follows the order of pressing, not the finger number: finger 5 came first and
    // stays ahead of finger 2.
    EXPECT_EQ(Input::getTouch(0).fingerId, 5);
    EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
    input.touchUp(5, {1, 1});
    // One frame reports finger 5 as ended and the next removes it, which moves finger 2 to index
    // 0.
    step(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 2);
}

TEST_F(InputTest, CancelledTouchAndOutOfRangeIndex) {
    input.touchDown(1, {5, 5});
    step();
    input.touchCancel(1);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    // An index past the last touch gives a touch with finger id -1.
    EXPECT_EQ(Input::getTouch(7).fingerId, -1);
}

TEST_F(InputTest, ArrowKeysDragFromTheCentreAndReleasingAttacks) {
    const Vector2 centre(270, 480);
    input.pressKey(Key::Right);
    // A drag needs a starting point, so the first frame only presses at the centre and the offset
    // towards the key follows in the next frame.
    step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::getTouch(0).position, centre);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).position, centre + Vector2(input.keyboardDragRadius(), 0));
    step(10);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary) << "holding a direction keeps the drag (a charge)";
    input.pressKey(Key::W);
    step();
    // Two directions together keep the length of the drag: each axis gets the radius divided by
    // the square root of two. W adds to y, so y grows upwards.
    const float r = input.keyboardDragRadius() / std::sqrt(2.0f);
    EXPECT_NEAR(Input::getTouch(0).position.y, centre.y + r, 1e-3);
    input.releaseKey(Key::Right);
    input.releaseKey(Key::W);
    // Both keys are up before the frame runs, so the drag ends straight away instead of first
    // swinging to the direction still held.
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, SpaceTapsAtTheCentreOrLiftsADrag) {
    input.pressKey(Key::Space);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    input.releaseKey(Key::Space);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    step();
    input.pressKey(Key::A);
    step(3);
    // A is still held here. Space lifts the running drag instead of starting a tap, and the touch
    // ends left of the centre, where A had pulled it.
    input.pressKey(Key::Space);
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_LT(Input::getTouch(0).position.x, 270.0f);
}

TEST_F(InputTest, BackKeyIsHeldUntilReleased) {
    input.pressKey(Key::Escape);
    step();
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_TRUE(Input::getKeyDown(Key::Escape));
    EXPECT_TRUE(Input::backKey());
    // The second frame separates the held state, which lasts, from the key-down state, which is
    // true only in the frame of the press.
    step();
    EXPECT_TRUE(Input::getKey(Key::Escape));
    EXPECT_FALSE(Input::getKeyDown(Key::Escape));
    input.releaseKey(Key::Escape);
    step();
    EXPECT_FALSE(Input::getKey(Key::Escape));
    EXPECT_TRUE(Input::getKeyUp(Key::Escape));
}

TEST_F(InputTest, VirtualFingerDrivesTouchesForBots) {
    VirtualFinger finger(input, 4);
    finger.press({50, 60});
    step();
    finger.moveTo({80, 60});
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    // Release takes no position: the finger lifts where it was last moved to, at (80, 60).
    finger.release();
    step();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::getTouch(0).position, Vector2(80, 60));
    EXPECT_FALSE(finger.down());
}

TEST(TouchScriptTest, MalformedEntriesAreRejectedWithTheirIndex) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Each fragment must occur in the error text. Entries are counted from 0, so a bad second
    // entry is reported as entry 1.
    const Case cases[] = {
        {R"({"t": 1})", "JSON list"},
        {R"([{"phase": "began", "x": 1, "y": 1}])", "entry 0: \"t\""},
        {R"([{"t": 0, "phase": "began", "x": 1, "y": 1}, {"t": 1, "phase": "jump", "x": 1, "y": 1}])", "entry 1: unknown phase"},
        {R"([{"t": 0, "phase": "moved", "x": "a", "y": 1}])", "\"x\" and \"y\""},
        {R"([{"t": -1, "phase": "ended", "x": 1, "y": 1}])", "\"t\""},
        {R"([{"t": 0, "key": "f13", "phase": "down"}])", "unknown key"},
        {R"([{"t": 0, "key": "escape", "phase": "began"}])", "key phase"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TouchScript::parse(Json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " -> " << error;
    }
}

TEST_F(InputTest, ScriptReplaysTimedTouchesScaledToTheScreen) {
    Screen::setSize(1080, 1920);
    std::string error;
    // The escape entry stands second but has the earlier time, so the replay must go by time and
    // not by the order of the list.
    auto script = TouchScript::parse(Json::parse(R"([
        {"t": 0.5, "phase": "began", "x": 100, "y": 200, "finger": 2},
        {"t": 0.25, "key": "escape", "phase": "press"},
        {"t": 0.6, "phase": "moved", "x": 150, "y": 200, "finger": 2},
        {"t": 0.7, "phase": "ended", "x": 150, "y": 200, "finger": 2}])"),
                                     error);
    ASSERT_TRUE(script) << error;
    input.addSource(std::make_unique<TouchScript>(std::move(*script)));
    bool sawBack = false;
    // -1 means the phase was not seen, so a missing phase fails the frame checks at the end.
    int began = -1, moved = -1, ended = -1;
    for (int f = 1; f <= 60; ++f) {
        step();
        sawBack = sawBack || Input::getKeyDown(Key::Escape);
        if (Input::touchCount() == 0) continue;
        const Touch& t = Input::getTouch(0);
        EXPECT_EQ(t.fingerId, 2);
        if (t.phase == TouchPhase::Began) {
            began = f;
            // Script positions are scaled to the screen: at 1080 by 1920 they double, so (100,
            // 200) arrives as (200, 400).
            EXPECT_EQ(t.position, Vector2(200, 400));
        }
        if (t.phase == TouchPhase::Moved) moved = f;
        if (t.phase == TouchPhase::Ended) {
            ended = f;
            EXPECT_EQ(t.position, Vector2(300, 400));
        }
    }
    EXPECT_TRUE(sawBack);
    // An entry takes effect in the frame whose end reaches its time. At 60 frames a second 0.5 s
    // is frame 30, 0.6 s is frame 36 and 0.7 s is frame 42.
    EXPECT_EQ(began, 30);
    EXPECT_EQ(moved, 36);
    EXPECT_EQ(ended, 42);
}

TEST(TouchScriptTest, MissingFileIsAClearError) {
    Scene scene;
    std::string error;
    EXPECT_FALSE(installTouchScript(scene, "/nonexistent/touches.json", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
