#pragma once
// The follow camera: a rig object that follows the player from a fixed offset, leading it along the
// drag direction, with the rendering camera `camObj` as its child. Three short effects ride on the
// child: a shake (its local position), a zoom punch (its field of view) and an event shot that flies
// it to a goal point and turns it towards a target. The rig itself is never rotated.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class GxCam : public engine::Component {
public:
    enum class State { Stop = 0, TargetFollow = 1, MoveToPosition = 2 };

    static constexpr float kLookAhead = 3.0f;
    static constexpr float kShakeInterval = 0.03f;
    static constexpr float kShakeLength = 0.22f;
    static constexpr float kShakeAmplitude = 0.35f;
    static constexpr float kZoomFieldOfView = 45.0f;
    static constexpr float kEventArrival = 0.1f;
    // Field of view of the dance shot: wide enough that the whole fighter, feet at the centre of the
    // screen, shows above the result panel in the lower half.
    static constexpr float kDanceFieldOfView = 70.0f;

    static inline engine::Ref<GxCam> instance;

    bool isTest = false;
    engine::Ref<engine::Camera> camObj;
    State curState = State::TargetFollow;
    engine::Ref<engine::GameObject> target;
    engine::Vector3 offset{0.0f};
    engine::Vector3 forward{0.0f};
    bool isShake = false;
    bool isZoomin = false;
    bool isEvent = false;
    engine::Vector3 eventTargetPos{0.0f};
    engine::Vector3 eventGoalPos{0.0f};
    engine::Vector3 eventVel{0.0f};
    engine::Quaternion oriRot{1, 0, 0, 0};
    float fov = 60;
    float smoothTime = 0.3f;
    engine::Vector3 velocity{0.0f};

    static void reflect(engine::Reflector<GxCam>& r) {
        r.field("isTest", &GxCam::isTest)
            .field("camObj", &GxCam::camObj)
            .field("curState", &GxCam::curState)
            .field("target", &GxCam::target)
            .field("offset", &GxCam::offset)
            .field("smoothTime", &GxCam::smoothTime)
            .method("shake", &GxCam::shake)
            .method("zoomin", &GxCam::zoomin)
            .method("eventFinish", &GxCam::eventFinish);
    }

    void awake() override;
    void lateUpdate() override;
    void onDisable() override;

    void shake();
    void zoomin();
    void eventBegin(engine::Vector3 _target, engine::Vector3 _goal);
    void eventFinish();
    // The dance shot after a cleared stage: an event shot with the dance field of view, which
    // eventFinish gives back.
    void danceShot(engine::Vector3 _target, engine::Vector3 _goal);
    // Ends a running event shot where it is and puts the camera back at rest (a boss entrance cut
    // short); eventVel is kept as for any other shot.
    void eventCancel();
    void setPosition(engine::Vector3 newPos);
    void setState(State newState) { curState = newState; }
    void setForward(engine::Vector3 f) { forward = f; }

private:
    engine::Routine OnShake();
    engine::Routine OnZoomIn();
    engine::Routine OnEventTime();
    void follow();
};

}  // namespace game
