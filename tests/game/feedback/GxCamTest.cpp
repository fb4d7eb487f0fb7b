/*
 * Drives the camera rig through its follow, shake, zoom punch and event shot, and checks where rig
 * and camera end up. The rig moves with the target, while the shake and the event shot move the
 * camera object below it, so the tests read rig positions for the follow and local camera
 * positions for the effects. Each effect has a flag that is set when it starts and cleared when it
 * ends, and a repeated request is dropped while the flag is set. The fixture lets half a second
 * pass before a test begins.
 */
#include <cmath>

#include "FeedbackFixture.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "feedback/GxCam.h"

using namespace engine;
using game::GxCam;

namespace feedback_test {
namespace {

// Moves its object to a new place from a routine, i.e. after every update() of the frame.
class LateMover : public Component {
public:
    Vector3 to{0.0f};
    void go() { startRoutine("move", moveNextFrame()); }
    Routine moveNextFrame() {
        co_await nextFrame();
        transform().setPosition(to);
    }
};

class CamTest : public FeedbackTest {
protected:
    GameObject* rig = nullptr;
    GxCam* cam = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        player = scene.createObject("Player");
        rig = spawn("templates/feedback/camera_rig");
        ASSERT_NE(rig, nullptr);
        cam = rig->getComponent<GxCam>();
        ASSERT_NE(cam, nullptr);
        cam->target = player;
        // With the player at the origin the rig rests at (0, 10, -8), the position several tests
        // below count from.
        cam->offset = Vector3(0, 10, -8);
        run(30);  // past the first 0.03 s of game time
    }
    Transform& camera() { return cam->camObj->transform(); }
    Vector3 rigPos() const { return rig->transform().position(); }
};

TEST_F(CamTest, CreationTakesTheCameraRestingViewAndPublishesTheInstance) {
    EXPECT_EQ(GxCam::instance.get(), cam);
    EXPECT_FLOAT_EQ(cam->fov, 50.0f) << "the template camera's field of view";
    EXPECT_LT(angleBetween(cam->oriRot, quatFromEuler(Vector3(46, 0, 0))), 0.01f);
    EXPECT_EQ(Camera::main(), cam->camObj.get());
}

TEST_F(CamTest, RigSettlesAtTheTargetPlusOffsetLeadingAlongTheDrag) {
    struct Case {
        Vector3 forward;
        Vector3 expected;
    };
    // Player (4, 0, 2) plus offset (0, 10, -8) gives (4, 10, -6). A forward of length 1 leads by 3
    // units: x goes from 4 to 7 in the second case and z from -6 to -9 in the third.
    const Case cases[] = {
        {{0, 0, 0}, {4, 10, -6}},
        {{1, 0, 0}, {7, 10, -6}},
        {{0, 0, -1}, {4, 10, -9}},
    };
    player->transform().setPosition(Vector3(4, 0, 2));
    for (const Case& c : cases) {
        cam->forward = c.forward;
        runSeconds(4);
        EXPECT_LT(distance(rigPos(), c.expected), 1e-3f) << "forward " << c.forward.x << "," << c.forward.z;
    }
    EXPECT_LT(angleBetween(rig->transform().rotation(), Quaternion(1, 0, 0, 0)), 1e-4f) << "the rig is never rotated";
}

TEST_F(CamTest, FollowRunsAfterTheFrameRoutinesInLateUpdate) {
    runSeconds(3);
    auto* mover = player->addComponent<LateMover>();
    mover->to = Vector3(0, 0, 20);
    mover->go();
    run();  // the routine moves the player after update(); the late follow must already react
    // The rig had settled at z = -8. If the follow ran before the routines, it would still see the
    // old player position in this frame and stay there.
    EXPECT_GT(rigPos().z, -8.0f + 1e-4f);
    EXPECT_GT(cam->velocity.z, 0.0f);
}

TEST_F(CamTest, MissingOrDestroyedTargetStopsTheFollowWhereItIs) {
    player->transform().setPosition(Vector3(5, 0, 5));
    run(5);
    scene.destroy(player);
    run();
    // The position is taken one frame after the destroy call, and the rig must then hold it
    // exactly for 30 frames.
    const Vector3 held = rigPos();
    run(30);
    EXPECT_EQ(rigPos(), held);
}

TEST_F(CamTest, OnlyTargetFollowMovesTheRig) {
    cam->setState(GxCam::State::Stop);
    const Vector3 before = rigPos();
    player->transform().setPosition(Vector3(10, 0, 10));
    run(60);
    EXPECT_EQ(rigPos(), before);
}

TEST_F(CamTest, SetPositionJumpsAtOnceAndKeepsTheSmoothingVelocity) {
    player->transform().setPosition(Vector3(0, 0, 30));
    run(5);
    const Vector3 vel = cam->velocity;
    ASSERT_GT(vel.z, 0.1f);
    cam->setPosition(Vector3(-3, 0, 1));
    // The jump applies the offset too: (-3, 0, 1) + (0, 10, -8) = (-3, 10, -7).
    EXPECT_EQ(rigPos(), Vector3(-3, 10, -7));
    EXPECT_EQ(cam->velocity, vel);
}

TEST_F(CamTest, ShakeJoltsTheCameraForAboutAFifthOfASecondAndIgnoresRepeats) {
    const double start = scene.clock().time;
    cam->shake();
    ASSERT_TRUE(cam->isShake);
    const Vector3 first = camera().localPosition();
    EXPECT_NE(first, Vector3(0.0f)) << "the first jolt falls in the first step";
    double end = 0;
    // Starts at 1 because the first jolt has already happened inside shake.
    int jolts = 1;
    Vector3 last = first;
    while (cam->isShake) {
        run();
        // If one of these calls restarted the shake, it could last until about 0.1 + 0.22 = 0.32
        // s, beyond the upper limit of about 0.253 s checked below.
        if (scene.clock().time - start < 0.1) cam->shake();  // dropped: does not restart or extend
        const Vector3 p = camera().localPosition();
        EXPECT_LE(std::fabs(p.x), 0.35f);
        EXPECT_LE(std::fabs(p.y), 0.35f);
        EXPECT_EQ(p.z, 0.0f);
        // The flag is tested as well, so that the final return to the rest position is not taken
        // for a jolt.
        if (p != last && cam->isShake) ++jolts;
        last = p;
        end = scene.clock().time;
        ASSERT_LT(end - start, 1.0);
    }
    EXPECT_GT(end - start, 0.22);
    EXPECT_LT(end - start, 0.22 + 2 * kFrame);
    EXPECT_GE(jolts, 4);
    EXPECT_LE(jolts, 9) << "at most one jolt per 0.03 s";
    EXPECT_EQ(camera().localPosition(), Vector3(0.0f));
}

TEST_F(CamTest, ZoomPunchGoesToFortyFiveAndBackToTheRestingFieldOfView) {
    Camera& c = *cam->camObj;
    cam->zoomin();
    ASSERT_TRUE(cam->isZoomin);
    float lowest = c.fieldOfView;
    const int frames = runUntil([&] {
        lowest = std::min(lowest, c.fieldOfView);
        if (c.fieldOfView < 48) cam->zoomin();  // ignored during the punch
        return !cam->isZoomin;
    });
    // Rules out both -1, a punch that never ended, and 0, a punch that was over before a frame had
    // run.
    ASSERT_GT(frames, 0);
    // The turn back starts in the step that came within 0.1 of 45, so the lowest value seen between
    // frames is a little above it.
    EXPECT_LT(lowest, 45.3f);
    EXPECT_GT(lowest, 44.9f);
    EXPECT_EQ(c.fieldOfView, cam->fov) << "ends exactly on the resting value";
    EXPECT_FALSE(cam->isZoomin);
}

TEST_F(CamTest, ZoomPunchIsOffWhileTesting) {
    cam->isTest = true;
    cam->zoomin();
    run(10);
    EXPECT_FALSE(cam->isZoomin);
    EXPECT_EQ(cam->camObj->fieldOfView, cam->fov);
}

TEST_F(CamTest, EventShotFliesToTheGoalLooksAtTheTargetAndLogsItsEnd) {
    LogCapture log;
    const Vector3 target(0, 1, 0), goal(0, 3, 4);
    cam->eventBegin(target, goal);
    ASSERT_TRUE(cam->isEvent);
    // This request points far away from the first, so a goal or target that had been overwritten
    // would show at once.
    cam->eventBegin(Vector3(50, 0, 0), Vector3(50, 50, 50));  // ignored during the shot
    EXPECT_EQ(cam->eventGoalPos, goal);
    EXPECT_EQ(cam->eventTargetPos, target);
    ASSERT_GT(runUntil([&] { return !cam->isEvent; }), 0);
    EXPECT_LT(distance(camera().position(), goal), 0.1f);
    const Vector3 look = glm::normalize(target - camera().position());
    // A dot product of 0.9999 allows the view to be off by about 0.8 degrees.
    EXPECT_GT(glm::dot(camera().forward(), look), 0.9999f);
    EXPECT_EQ(log.count("이벤트코루틴 종료"), 1u);
    // After the shot the camera stays where it is on the rig until eventFinish puts it back at rest.
    const Vector3 held = camera().localPosition();
    const Quaternion heldRot = camera().localRotation();
    run(10);
    EXPECT_EQ(camera().localPosition(), held);
    EXPECT_EQ(camera().localRotation(), heldRot);
    cam->eventFinish();
    EXPECT_EQ(camera().localPosition(), Vector3(0.0f));
    EXPECT_LT(angleBetween(camera().localRotation(), cam->oriRot), 1e-3f);
}

TEST_F(CamTest, EventFinishDuringTheShotRestsForOneFrameThenTheShotGoesOn) {
    const Vector3 goal(0, 4, 3);
    cam->eventBegin(Vector3(0, 1, 0), goal);
    run(3);
    // Puts the camera at rest while the shot's routine is still alive, so the next frame moves the
    // camera away again and the shot still reaches its goal.
    cam->eventFinish();
    EXPECT_EQ(camera().localPosition(), Vector3(0.0f));
    EXPECT_TRUE(cam->isEvent) << "the running shot is not stopped";
    run();
    EXPECT_NE(camera().localPosition(), Vector3(0.0f));
    ASSERT_GT(runUntil([&] { return !cam->isEvent; }), 0);
    EXPECT_LT(distance(camera().position(), goal), 0.1f);
}

TEST_F(CamTest, EffectsCanRunAgainAfterTheRigWasSwitchedOffMidEffect) {
    cam->shake();
    cam->zoomin();
    // Switching the rig off must clear both flags and restore the field of view without a frame.
    // With isShake left set, the shake requested after switching on again would be dropped as a
    // repeat.
    rig->setActive(false);
    EXPECT_FALSE(cam->isShake);
    EXPECT_FALSE(cam->isZoomin);
    EXPECT_EQ(cam->camObj->fieldOfView, cam->fov);
    rig->setActive(true);
    cam->shake();
    EXPECT_TRUE(cam->isShake);
}

}  // namespace
}  // namespace feedback_test
