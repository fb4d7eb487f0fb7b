// A gamepad in a real window (Xvfb), through SDL's virtual joystick: the left stick steers and, moved
// while held, charges; the south button attacks on release; Start opens the pause menu and Start
// again closes it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "combat/PowerCharge.h"
#include "engine/device/Device.h"
#include "engine/device/Runner.h"
#include "engine/window/WindowLoop.h"
#include "game/cycle/CycleFixture.h"
#include "support/VirtualDisplay.h"
#include "ui/PanelPause.h"

namespace {

using namespace cycle_test;

// Plays the pad from inside the running window, one step per frame, and notes what the game did.
class PadPlayer : public Component {
public:
    // Borrowed: the fixture opens and closes it, and it must be set before the window runs.
    SDL_Joystick* pad = nullptr;
    int frames = 0;
    Vector3 startPos{0.0f}, steeredPos{0.0f};
    float powerWhileSteering = 0;
    bool attackedWhileHeld = false, attackedAfterRelease = false;
    // -1 is neither of the scales the test expects, so a reading that was never taken fails.
    float scaleInPause = -1, scaleAfterPause = -1;
    bool pauseOpened = false, pauseClosed = false;

    // SDL applies virtual input at its next joystick update, so the game sees a change only after
    // this call. That is why the script leaves a few frames between an input and its check. The
    // value must fit a signed 16-bit axis.
    void axis(int a, int v) { SDL_JoystickSetVirtualAxis(pad, a, static_cast<Sint16>(v)); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0); }

    void update() override {
        ++frames;
        // Relies on the play scene having a player, which the fixture asserts before the window
        // opens.
        Player& p = *Player::instance;
        const bool attacking = p.curState == Character::State::Attack;
        if (frames == 5) startPos = p.transform().position();
        // Right, with a small wobble so that the drag keeps moving (a held drag charges while it moves).
        if (frames >= 5 && frames < 60) axis(SDL_CONTROLLER_AXIS_LEFTX, frames % 2 ? 32767 : 30000);
        // Read after 35 frames of steering and before the south button goes down at 45, so the
        // power can only come from the stick.
        if (frames == 40) {
            steeredPos = p.transform().position();
            if (auto* charge = p.gameObject()->getComponentInChildren<PowerCharge>()) powerWhileSteering = charge->curPower;
        }
        if (frames == 45) button(SDL_CONTROLLER_BUTTON_A, true);
        // The stick is centred while the button stays down, so the window of frames 46 to 74 also
        // shows that letting go of the stick does not attack.
        if (frames == 60) axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        if (frames > 45 && frames < 75 && attacking) attackedWhileHeld = true;
        if (frames == 75) button(SDL_CONTROLLER_BUTTON_A, false);
        // Frame 75 belongs to neither window, because the release is only sent there.
        if (frames > 75 && frames < 90 && attacking) attackedAfterRelease = true;
        // Start is held for two frames and the result read four frames after its release. The
        // count goes on through the pause, since update() is still called at time scale 0.
        if (frames == 120) button(SDL_CONTROLLER_BUTTON_START, true);
        if (frames == 122) button(SDL_CONTROLLER_BUTTON_START, false);
        if (frames == 126) {
            pauseOpened = PanelPause::instance && PanelPause::instance->isOpen();
            scaleInPause = Time::timeScale();
        }
        if (frames == 130) button(SDL_CONTROLLER_BUTTON_START, true);
        if (frames == 132) button(SDL_CONTROLLER_BUTTON_START, false);
        if (frames == 136) {
            pauseClosed = PanelPause::instance && !PanelPause::instance->isOpen();
            scaleAfterPause = Time::timeScale();
            // Ends the run on frame 136, the count the test expects.
            Device::quit();
        }
    }
};

class GamepadTest : public CycleTest {
protected:
    void SetUp() override {
        if (!display.available()) GTEST_SKIP() << "no display and no Xvfb";
        CycleTest::SetUp();
        Device::clearQuit();
        writeArchives({1});
        createServices();
        loadPlay();
        stepSeconds(2);
        ASSERT_TRUE(Player::instance);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        // Offers the full set of controller axes and buttons and no hats, so the SDL_CONTROLLER
        // constants serve directly as indices in axis() and button().
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index)) << "the virtual pad has a controller mapping";
        deviceIndex = index;
        pad = SDL_JoystickOpen(index);
        ASSERT_TRUE(pad) << SDL_GetError();
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp, so the handle and the index are
        // tested first. The pad is closed before its device is detached.
        if (pad) SDL_JoystickClose(pad);
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        Device::clearQuit();
        CycleTest::TearDown();
    }
    // As a member it exists before SetUp asks for it and lasts until TearDown has finished.
    testing_support::VirtualDisplay display;
    SDL_Joystick* pad = nullptr;
    int deviceIndex = -1;
};

TEST_F(GamepadTest, TheStickSteersAndChargesTheSouthButtonAttacksOnReleaseStartPauses) {
    auto* player = scene.createObject("PadPlayer")->addComponent<PadPlayer>();
    player->pad = pad;
    RunOptions options;
    options.screenshot = archives.file("pad.png");  // fixed 1/60 s frames
    // Only an upper limit: if the quit never came, the loop would still end and the count of 136
    // below would fail.
    options.frames = 1000;
    const int code = runWindowed(scene, options);
    if (code == kExitNoWindow) GTEST_SKIP() << "no window could be made";
    ASSERT_EQ(player->frames, 136);
    const Vector3 moved = player->steeredPos - player->startPos;
    // Distance over the ground only; a change in height does not count as steering.
    EXPECT_GT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 1.0f) << "the stick ran the fighter";
    EXPECT_GT(player->powerWhileSteering, 0.0f) << "a moving stick held down charges";
    EXPECT_FALSE(player->attackedWhileHeld) << "no attack while the south button is held";
    EXPECT_TRUE(player->attackedAfterRelease) << "releasing the south button attacks";
    EXPECT_TRUE(player->pauseOpened);
    EXPECT_EQ(player->scaleInPause, 0.0f);
    EXPECT_TRUE(player->pauseClosed);
    EXPECT_EQ(player->scaleAfterPause, 1.0f);
}

}  // namespace
