#pragma once
// The animator component: plays a controller on the object it sits on and the nodes below it.
//
//   { "type": "Animator", "controller": "controller:fighter", "speed": 1, "alwaysAnimate": true }
//
// Every frame, in the scene's animator phase (after routines, before lateUpdate), the
// AnimationSystem advances each active animator by the frame's scaled step (time scale 0 freezes it):
// the state machine moves (AnimatorPlayback), the bones below are posed from the playing clips
// (cross-faded during a transition), root motion goes to the RootMotionReceiver components on this
// object (discarded without one), property tracks drive widgets and active flags, and the events
// the clips passed call their function by name, with their string and integer, on every component
// of this object (GameObject::sendMessage; components list such methods in reflect). Events stop as
// soon as the object is being destroyed or deactivated, and none fire afterwards.
//
// Parameters are set by name; an unknown name or a wrong type is logged once and ignored. The
// current state of layer 0 is tested by full name: currentStateIs("Base Layer.Damage").
// Cross-fades: while a transition with a duration runs, the current state is still its source (it
// plays on, fading out), the destination is the next state (nextStateName(), playing from the
// start of the fade, its onStateEnter hooks already called) and isInTransition() is true; the
// destination becomes current when the fade ends, and the source's onStateExit hooks run then.
// A wait on "the current state is no longer X" therefore ends when the fade out of X is over.
// Details, interruptions included, at the top of AnimatorPlayback.h.
// Becoming active again restarts the controller from its entry state with default parameters
// (unless keepStateOnDisable), so pooled objects replay their animation; parameters set while the
// object is inactive are lost at that restart. Nodes and widgets below are looked up at the first
// step after a (re)start; rest poses are taken the first time a node is bound.
// Culling: an animator with alwaysAnimate off whose object is outside the main camera's view keeps
// its state machine, events, property tracks and root motion exact but leaves its bones as they are
// until it comes into view again (a pose is a function of the playing states alone, so the first
// pose in view is the one it would have had). With alwaysAnimate on, or without a camera, it
// always poses its bones.
//
// In the AnimationSystem's phase the state machines, hooks and events run one animator after the
// other in order; the poses are then worked out on the engine's job pool (each animator samples
// into its own buffers) and written to the bones on the calling thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationRefs.h"
#include "engine/animation/AnimatorPlayback.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class RootMotionReceiver;
class PropertyAnimatable;
class AnimationSystem;

class Animator : public Component, private AnimatorPlayback::Listener {
public:
    ControllerRef controller;
    float speed = 1;
    bool alwaysAnimate = true;
    bool keepStateOnDisable = false;

    static void reflect(Reflector<Animator>& r);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Parameters.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    void setBool(std::string_view name, bool value);
    void setInteger(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    bool getBool(std::string_view name) const;
    int getInteger(std::string_view name) const;
    float getFloat(std::string_view name) const;
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // States of layer 0, by name ("Damage") or full name ("Base Layer.Damage").
    void play(const std::string& state);
    void play(const std::string& state, float normalizedTime);
    void crossFade(const std::string& state, float duration);
    bool currentStateIs(const std::string& fullName) const;
    // Full name of the current state ("Base Layer.Idle"); empty without a controller.
    const std::string& currentStateName() const;
    // Full name of the state a running cross-fade leads to; empty when none runs.
    const std::string& nextStateName() const;
    float currentNormalizedTime() const;
    bool isInTransition() const { return playback_.inTransition(); }
    bool hasState(const std::string& state) const;

    void setController(const ControllerRef& ref);
    const AnimatorController* controllerAsset() const { return controller.get(); }
    void setAlwaysAnimate(bool on) { alwaysAnimate = on; }

    // One animator step (state machine, pose, properties, root motion, events).
    void step(float dt);
    // Re-reads the node paths of the controller's clips (after the hierarchy below changed).
    void rebind();
    // Root displacement of the last step, world space.
    const Vector3& lastRootMotion() const { return lastRootMotion_; }

private:
    friend class AnimationSystem;

    struct BoneSlot {
        Ref<GameObject> node;
        Transform* transform = nullptr;
        Vector3 bindPosition{0.0f};
        Quaternion bindRotation{1, 0, 0, 0};
        Vector3 bindScale{1.0f};
        uint8_t animatedMask = 0;
    };
    // What writePose needs of a slot, packed: the bones of one animator sit in a few cache lines.
    struct BoneTarget {
        Transform* transform = nullptr;
        uint8_t channels = 0;  // the slot's animatedMask
    };
    struct TrackBinding {
        int slot = -1;
        uint8_t channels = 0;  // the track's curves with keys, so sampling reads no empty curve
        const BoneTrack* track = nullptr;
        // Where the position, rotation and scale curves were last sampled (see Curve::sample).
        mutable uint32_t cursors[3] = {0, 0, 0};
    };
    struct PropertyBinding {
        const PropertyTrack* track = nullptr;
        Ref<GameObject> node;
        Ref<Component> widgetComponent;
        PropertyAnimatable* widget = nullptr;
        float lastActive = -1;
    };
    struct StateBinding {
        const AnimationClip* clip = nullptr;
        std::vector<TrackBinding> bones;
        // Slots with a channel some clip of the controller animates and this state's does not: their
        // rest pose goes under the state's samples. The other slots' samples cover every channel written.
        std::vector<uint32_t> restSlots;
        std::vector<PropertyBinding> properties;
        // Where the clip's shared bone key times were last searched (see AnimationClip::spotOf).
        mutable uint32_t cursor = 0;
    };
    struct PoseSample {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    struct Receiver {
        Ref<Component> component;
        RootMotionReceiver* receiver = nullptr;
    };

    // The step without the pose: true when a pose is due (evaluatePose, then writePose).
    bool stepWithoutPose(float dt);
    // Marks a step as running for its scope, and lets go of a controller it retired when it ends.
    struct StepScope;
    // Samples the states captured by stepWithoutPose into poseFinal_; touches nothing else, so it
    // runs on any thread.
    void evaluatePose();
    void writePose();
    // Asks the memory for the bones the pending pose will write; a hint that changes nothing, given
    // while the animator before this one writes.
    void prefetchPose() const;
    void armSlotsAlive();
    bool posePending() const { return posePending_; }
    // Drops a pending pose (the object is out of view).
    void skipPose() { posePending_ = false; }

    void onPlaybackEvent(const AnimationEvent& event) override;
    void onPlaybackStateExit(int state) override;
    void onPlaybackStateEnter(int state) override;

    void restart();
    int slotFor(GameObject* node);
    GameObject* resolvePath(const std::string& path) const;
    void bindProperty(const PropertyTrack& track, PropertyBinding& out);
    void findRestSlots();
    // One state's pose, one sample per slot: its tracks' values, the rest pose where it has none
    // (channels that no clip animates, never written, are left as they were).
    void samplePose(const AnimatorPlayback::StatePlay& play, PoseSample* out) const;
    void capturePose();
    void applyProperties();
    void deliverRootMotion();
    void refreshReceivers();
    void dispatchEvents();
    bool canDispatch() const;
    int parameterFor(std::string_view name, ParameterType type, bool forWrite) const;
    void warnOnce(const std::string& key, const std::string& message) const;

    AnimatorPlayback playback_;
    std::shared_ptr<const AnimatorController> bound_;
    // The controller a running step began with, once a hook or handler swapped it: its clips hold
    // the step's pending events.
    std::shared_ptr<const AnimatorController> retired_;
    bool stepping_ = false;
    std::vector<BoneSlot> slots_;
    std::vector<StateBinding> bindings_;
    // The pose waiting for writePose: the current state's, with the next state's blended over it
    // during a fade (those samples are scratch of the thread that evaluates, see evaluatePose).
    std::vector<PoseSample> poseFinal_;
    // Each slot's rest pose, in one block for samplePose to start from.
    std::vector<PoseSample> bindPose_;
    // Per slot (same index), from rebind.
    std::vector<BoneTarget> targets_;
    // The playing states a pending pose is sampled from, as they were right after the state machine moved.
    AnimatorPlayback::StatePlay poseCurrentPlay_;
    AnimatorPlayback::StatePlay poseNextPlay_;
    float poseNextWeight_ = 0;
    bool poseFades_ = false;
    bool posePending_ = false;
    bool posesOwnObject_ = false;
    uint64_t bindGeneration_ = 0;
    // The object's structureStamp() when every slot's node was last seen alive: while it holds, the
    // pose is written without asking each node (see writePose).
    uint64_t slotsAliveStamp_ = ~uint64_t{0};
    uint64_t poseGeneration_ = 0;
    std::vector<const AnimationEvent*> pendingEvents_;
    std::vector<Receiver> receivers_;
    // The object's structureStamp() at the last look at the receivers: while it holds, none joined or left.
    uint64_t receiverScanStamp_ = ~uint64_t{0};
    Vector3 lastRootMotion_{0.0f};
    AnimationSystem* system_ = nullptr;
    size_t systemIndex_ = 0;
    bool needsRestart_ = true;
    bool bindingsDirty_ = true;
};

}  // namespace engine
