/*
 * Moves the rig after its target in lateUpdate and runs three effects on the child camera as
 * routines. isShake, isZoomin and isEvent each guard one effect: the routine sets its flag on
 * entry and clears it on exit, and a new request is ignored while it is set. awake records the
 * resting rotation and field of view that the camera returns to. An event shot that arrives leaves
 * the camera turned and displaced until eventFinish or eventCancel resets it.
 */
#include "feedback/GxCam.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace game {

using engine::Time;
using engine::Vector3;

KNOCKOUT_COMPONENT(GxCam);

void GxCam::awake() {
    instance = this;
    if (!camObj) return;
    fov = camObj->fieldOfView;
    oriRot = camObj->transform().localRotation();
}

void GxCam::lateUpdate() { follow(); }

// Deactivating the rig ends its routines where they stand; the camera goes back to rest so that the
// effects can run again when the rig comes back.
void GxCam::onDisable() {
    // A flag still set with no routine behind it means the routine was cut off; left set, it would
    // block that effect from then on.
    const bool shakeCut = isShake && !isRoutineRunning("OnShake");
    const bool zoomCut = isZoomin && !isRoutineRunning("OnZoomIn");
    if (isEvent && !isRoutineRunning("OnEventTime")) isEvent = false;
    if (!camObj) return;
    if (shakeCut) {
        camObj->transform().setLocalPosition(Vector3(0.0f));
        isShake = false;
    }
    if (zoomCut) {
        camObj->fieldOfView = fov;
        isZoomin = false;
    }
}

void GxCam::follow() {
    if (curState != State::TargetFollow || !target) return;
    Vector3 p = target->transform().position();
    // The lead scales with the length of forward: 1 aims 3 units ahead of the target, 0.5 aims
    // 1.5.
    if (forward != Vector3(0.0f)) p += forward * kLookAhead;
    const Vector3 goal = p + offset;
    transform().setPosition(engine::smoothApproach(transform().position(), goal, velocity, smoothTime, Time::deltaTime()));
}

void GxCam::shake() {
    if (isShake || !camObj) return;
    startRoutine("OnShake", OnShake());
}

void GxCam::zoomin() {
    if (isZoomin || isTest || !camObj) return;
    startRoutine("OnZoomIn", OnZoomIn());
}

void GxCam::eventBegin(Vector3 _target, Vector3 _goal) {
    if (isEvent || !camObj) return;
    eventTargetPos = _target;
    eventGoalPos = _goal;
    startRoutine("OnEventTime", OnEventTime());
}

void GxCam::eventFinish() {
    if (!camObj) return;
    camObj->transform().setLocalRotation(oriRot);
    camObj->transform().setLocalPosition(Vector3(0.0f));
    // A running zoom finds its own way back to fov, so setting it here would make the picture
    // jump.
    if (!isZoomin) camObj->fieldOfView = fov;
}

void GxCam::danceShot(Vector3 _target, Vector3 _goal) {
    if (isEvent || !camObj) return;
    eventBegin(_target, _goal);
    // OnEventTime does not touch the field of view, so with no zoom running this value outlasts
    // the shot's arrival.
    camObj->fieldOfView = kDanceFieldOfView;
}

void GxCam::eventCancel() {
    // The routine is stopped before the reset, or its next step would move the camera off again.
    // Once stopped it cannot clear isEvent itself, so that is done here.
    stopRoutine("OnEventTime");
    isEvent = false;
    eventFinish();
}

void GxCam::setPosition(Vector3 newPos) { transform().setPosition(newPos + offset); }

engine::Routine GxCam::OnShake() {
    isShake = true;
    double lastShake = 0;
    const double startTime = Time::time();
    for (;;) {
        if (!camObj) break;
        const double now = Time::time();
        // A shake started at 10.00 takes a new random offset whenever more than 0.03 s have passed
        // since the last one; the first frame after 10.22 recentres the camera and ends it.
        if (now > lastShake + kShakeInterval) {
            lastShake = now;
            const float x = engine::Random::range(-kShakeAmplitude, kShakeAmplitude);
            const float y = engine::Random::range(-kShakeAmplitude, kShakeAmplitude);
            camObj->transform().setLocalPosition(Vector3(x, y, 0));
        }
        if (now > startTime + kShakeLength) {
            camObj->transform().setLocalPosition(Vector3(0.0f));
            break;
        }
        co_await engine::nextFrame();
    }
    isShake = false;
}

engine::Routine GxCam::OnZoomIn() {
    isZoomin = true;
    float targetValue = kZoomFieldOfView;
    float vel = 0;
    for (;;) {
        if (!camObj) break;
        camObj->fieldOfView = engine::smoothApproach(camObj->fieldOfView, targetValue, vel, 0.2f, Time::deltaTime());
        // The approach only nears its target, so a gap under 0.1 counts as arrival: coming from
        // 60, the zoom turns back just below 45.1.
        if (std::fabs(camObj->fieldOfView - targetValue) < 0.1f) break;
        co_await engine::nextFrame();
    }
    targetValue = fov;
    for (;;) {
        if (!camObj) break;
        camObj->fieldOfView = engine::smoothApproach(camObj->fieldOfView, targetValue, vel, 0.07f, Time::deltaTime());
        if (std::fabs(camObj->fieldOfView - targetValue) < 0.1f) {
            camObj->fieldOfView = fov;
            break;
        }
        co_await engine::nextFrame();
    }
    isZoomin = false;
}

engine::Routine GxCam::OnEventTime() {
    isEvent = true;
    for (;;) {
        if (!camObj) break;
        engine::Transform& cam = camObj->transform();
        cam.setPosition(engine::smoothApproach(cam.position(), eventGoalPos, eventVel, smoothTime, Time::deltaTime()));
        const Vector3 look = eventTargetPos - cam.position();
        // A camera standing on the target has no direction to look in; it keeps its rotation.
        if (engine::sqrMagnitude(look) > 1e-12f) cam.setLocalRotation(engine::lookRotation(glm::normalize(look)));
        if (engine::distance(cam.position(), eventGoalPos) < kEventArrival) {
            engine::debugLog("이벤트코루틴 종료");
            break;
        }
        co_await engine::nextFrame();
    }
    isEvent = false;
}

}  // namespace game
