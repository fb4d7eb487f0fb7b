/*
 * Runs one object's animation state machine and carries the result to bone transforms, animated
 * properties, root motion receivers and message handlers. A step advances playback, which calls
 * back here to queue events and run state hooks, then copies what the pose needs before
 * properties, root motion and events are handled in that order. Sampling the bones and writing
 * them are separate calls that must follow in that order, so the sampling can run on another
 * thread. Track paths are resolved to nodes lazily, at the first step after a restart. Generation
 * and stamp numbers tell when a captured pose or a cached list no longer fits.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/PropertyAnimatable.h"
#include "engine/animation/RootMotionReceiver.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Bits of a channel mask, combined with "or": a track with position and rotation keys but no scale
// keys has mask 1 | 2 = 3.
constexpr uint8_t kPosition = 1;
constexpr uint8_t kRotation = 2;
constexpr uint8_t kScale = 4;

// Content warnings are said once per controller and name, not once per animator using it.
bool firstWarning(const std::string& key) {
    // The set lives until the process ends, so a repeated key stays silent even after a restart.
    // Callers start the key with the kind of problem ("param|", "state|"), so a parameter and a
    // state of the same name each get their warning.
    static std::unordered_set<std::string> said;
    return said.insert(key).second;
}

const char* typeName(ParameterType t) {
    switch (t) {
        case ParameterType::Float: return "float";
        case ParameterType::Int: return "int";
        case ParameterType::Bool: return "bool";
        case ParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Lets the state name getters return by reference when there is no state to name: the static
// outlives any reference handed out.
const std::string& emptyString() {
    static const std::string s;
    return s;
}

}  // namespace

void Animator::reflect(Reflector<Animator>& r) {
    r.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("alwaysAnimate", &Animator::alwaysAnimate)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable);
    // play has two overloads, so the cast is needed to pick the one that takes only a name.
    r.method("setTrigger", &Animator::setTrigger)
        .method("resetTrigger", &Animator::resetTrigger)
        .method("play", static_cast<void (Animator::*)(const std::string&)>(&Animator::play));
}

// With keepStateOnDisable the playback goes on where it stopped, unless the controller was changed
// or a restart was asked for in the meantime; without it every enable starts over.
void Animator::onEnable() {
    if (Scene* s = scene()) s->system<AnimationSystem>().add(this);
    if (needsRestart_ || !keepStateOnDisable || bound_ != controller.asset) restart();
}

void Animator::onDisable() {
    if (system_) system_->remove(this);
}

// AnimationSystem::remove clears system_, so when onDisable has already run this does nothing.
void Animator::onDestroy() {
    if (system_) system_->remove(this);
}

// Binds the assigned controller and starts its playback from the beginning. It can be called from
// inside a step, by a hook or handler that swaps the controller.
void Animator::restart() {
    needsRestart_ = false;
    // Queued events point into the clips of the controller that began the step, so that controller
    // is parked here until StepScope ends. Later swaps in the same step must not replace it, hence
    // the test for an empty retired_.
    if (stepping_ && !retired_) retired_ = std::move(bound_);
    bound_ = controller.asset;
    // Nodes and widgets are bound at the first step, when every component of a new object exists.
    bindingsDirty_ = true;
    // Playback gets a bare pointer while bound_ is the owner, so bound_ has to be assigned first.
    playback_.reset(bound_.get());
    lastRootMotion_ = Vector3(0);
}

// Assigning the same controller again also starts it over, since needsRestart_ is set without
// comparing. On an inactive object the restart waits for onEnable, or for an earlier play,
// crossFade or parameter write.
void Animator::setController(const ControllerRef& ref) {
    controller = ref;
    needsRestart_ = true;
    if (gameObject() && gameObject()->activeInHierarchy()) restart();
}

// ---- binding ---------------------------------------------------------------------------------

GameObject* Animator::resolvePath(const std::string& path) const {
    // An empty path is the animator's own object. A path with a slash, such as "hips/spine", is
    // looked up only from this object, while a bare "spine" is tried as a child first and then at
    // any depth, so a direct child wins over a deeper node of the same name.
    GameObject* self = gameObject();
    if (!self) return nullptr;
    if (path.empty()) return self;
    if (path.find('/') != std::string::npos) return self->findChild(path);
    if (GameObject* direct = self->findChild(path)) return direct;
    return self->findDescendant(path);
}

// Gives each node one slot, however many clips name it. A new slot records the node's present
// local transform as its rest pose, so it has to be made before the animator first moves that
// node. The index holds until rebind drops slots of dead nodes.
int Animator::slotFor(GameObject* node) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].node.get() == node) return static_cast<int>(i);
    BoneSlot s;
    s.node = node;
    s.transform = &node->transform();
    s.bindPosition = s.transform->localPosition();
    s.bindRotation = s.transform->localRotation();
    s.bindScale = s.transform->localScale();
    slots_.push_back(s);
    return static_cast<int>(slots_.size() - 1);
}

// Success is reported through out.track: rebind keeps the binding only if it is set. A missing
// node leaves it null without a warning.
void Animator::bindProperty(const PropertyTrack& track, PropertyBinding& out) {
    GameObject* node = resolvePath(track.path);
    if (!node) return;
    out.track = &track;
    out.node = node;
    // Active switches the node itself, so no component has to accept it.
    if (track.property == AnimatedProperty::Active) return;
    for (const auto& c : node->components()) {
        auto* w = dynamic_cast<PropertyAnimatable*>(c.get());
        // The first component that accepts the property wins. Its reference is stored next to the
        // interface pointer because only the reference can tell later whether the component still
        // exists.
        if (w && !c->removed() && w->acceptsAnimatedProperty(track.property)) {
            out.widget = w;
            out.widgetComponent = c.get();
            return;
        }
    }
    // Position and Scale can fall back to the node's transform when no component takes them. Alpha
    // has no such fallback, so the binding is undone.
    if (track.property == AnimatedProperty::Alpha) {
        if (firstWarning("alpha|" + bound_->name + "|" + track.path))
            logWarn("controller '{}': no component on \"{}\" takes an animated alpha", bound_->name, track.path);
        out.track = nullptr;
        out.node.reset();
    }
}

void Animator::rebind() {
    // Rest poses are taken the first time a node is bound, so rebinding an animated model keeps them.
    bindingsDirty_ = false;
    // A pose captured before this point carries the older number, which is how stepWithoutPose
    // notices that a handler rebound the nodes under it.
    ++bindGeneration_;
    posePending_ = false;
    posesOwnObject_ = false;
    bindings_.clear();
    targets_.clear();
    // All bits set stands for "no stamp known", which makes refreshReceivers scan again.
    receiverScanStamp_ = ~uint64_t{0};
    receivers_.clear();
    // Removing slots shifts the indices of those behind them. That is acceptable only because
    // every binding that stores an index was cleared above and is built anew below.
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const BoneSlot& s) { return !s.node; }),
                 slots_.end());
    for (BoneSlot& s : slots_) s.animatedMask = 0;
    slotsAliveStamp_ = ~uint64_t{0};
    if (!bound_ || !gameObject()) return;
    bindings_.resize(bound_->states.size());
    // The states' clips name the same few bones over and over: each path is looked up, and given
    // its slot, once (-1: no such node).
    std::unordered_map<std::string_view, int> slotOfPath;
    slotOfPath.reserve(64);
    auto slotAt = [&](const std::string& path) {
        // The keys are views of the clips' own path strings, which bound_ keeps alive for the
        // whole function. A path without a node stays at -1, so it is not searched for again.
        auto [it, added] = slotOfPath.try_emplace(path, -1);
        if (added)
            if (GameObject* node = resolvePath(path)) it->second = slotFor(node);
        return it->second;
    };
    // Clips mostly list the same bones in the same order: a track whose path is the one at its place
    // in the clip before takes that track's slot without a lookup.
    std::vector<std::pair<const std::string*, int>> previous, current;
    previous.reserve(32);
    current.reserve(32);
    for (size_t si = 0; si < bound_->states.size(); ++si) {
        const AnimationClip& clip = *bound_->states[si].clip;
        StateBinding& b = bindings_[si];
        b.clip = &clip;
        b.bones.reserve(clip.bones.size());
        current.clear();
        for (const BoneTrack& track : clip.bones) {
            // If one clip lists hips, spine, arm and the next hips, spine, leg, the first two
            // tracks reuse the slots found before and only leg goes through slotAt.
            const size_t k = current.size();
            const int slot =
                k < previous.size() && *previous[k].first == track.path ? previous[k].second : slotAt(track.path);
            // Missing nodes are pushed too; skipping them would shift the later tracks out of line
            // with their places in the clip.
            current.push_back({&track.path, slot});
            if (slot < 0) {
                if (firstWarning("bone|" + bound_->name + "|" + clip.name + "|" + track.path))
                    logWarn("clip '{}' of controller '{}': no node \"{}\" below \"{}\"", clip.name, bound_->name,
                            track.path, gameObject()->name);
                continue;
            }
            const uint8_t channels = static_cast<uint8_t>((track.position.empty() ? 0 : kPosition) |
                                                          (track.rotation.empty() ? 0 : kRotation) |
                                                          (track.scale.empty() ? 0 : kScale));
            // Over all clips this gathers every channel the controller can animate on the node.
            // writePose touches no others.
            slots_[static_cast<size_t>(slot)].animatedMask |= channels;
            b.bones.push_back({slot, channels, &track});
        }
        std::swap(previous, current);
        for (const PropertyTrack& track : clip.properties) {
            PropertyBinding pb;
            bindProperty(track, pb);
            if (pb.track) b.properties.push_back(std::move(pb));
        }
    }
    // Needs the finished masks, so it cannot move into the loop above.
    findRestSlots();
    poseFinal_.assign(slots_.size(), PoseSample{});
    bindPose_.clear();
    // bindPose_, targets_ and poseFinal_ run parallel to slots_: index i is the same bone in all
    // four.
    for (const BoneSlot& slot : slots_) {
        bindPose_.push_back({slot.bindPosition, slot.bindRotation, slot.bindScale});
        targets_.push_back({slot.transform, slot.animatedMask});
    }
    posesOwnObject_ = false;
    for (const BoneSlot& slot : slots_)
        if (slot.node.get() == gameObject() && slot.animatedMask) posesOwnObject_ = true;
    armSlotsAlive();
    pendingEvents_.reserve(16);
}

// Lists for each state the slots where some other state animates a channel that this one does not.
// With a controller mask of 3 and a state that covers only position (1), 3 & ~1 = 2 is not zero,
// so the slot is listed and samplePose lays down its rest pose first. Otherwise the rotation would
// keep whatever was sampled before.
void Animator::findRestSlots() {
    std::vector<uint8_t> covered(slots_.size());
    for (StateBinding& b : bindings_) {
        std::fill(covered.begin(), covered.end(), uint8_t{0});
        for (const TrackBinding& t : b.bones) covered[static_cast<size_t>(t.slot)] |= t.channels;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].animatedMask & ~covered[i]) b.restSlots.push_back(static_cast<uint32_t>(i));
    }
}

// ---- parameters ------------------------------------------------------------------------------

void Animator::warnOnce(const std::string& key, const std::string& message) const {
    if (firstWarning(key)) logWarn("{}", message);
}

int Animator::parameterFor(std::string_view name, ParameterType type, bool forWrite) const {
    // A write first completes a pending controller change, so that it lands in the controller the
    // next step will run. Reads do not restart anything and answer from the controller bound so
    // far.
    if (forWrite && (needsRestart_ || bound_ != controller.asset)) const_cast<Animator*>(this)->restart();
    if (!bound_) return -1;
    const int i = bound_->parameterIndex(name);
    if (i < 0) {
        const std::string n(name);
        warnOnce("param|" + bound_->name + "|" + n, "controller '" + bound_->name + "' has no parameter \"" + n + "\"");
        return -1;
    }
    const ParameterType actual = bound_->parameters[static_cast<size_t>(i)].type;
    // A wrong type counts as a missing parameter: setters then do nothing and getters return false
    // or zero.
    if (actual != type) {
        const std::string n(name);
        warnOnce("paramtype|" + bound_->name + "|" + n, "controller '" + bound_->name + "': parameter \"" + n +
                                                                "\" is a " + typeName(actual) + ", not a " +
                                                                typeName(type));
        return -1;
    }
    return i;
}

// Every parameter type passes through playback as a number; a trigger is 1 when set and 0 when
// not.
void Animator::setTrigger(const std::string& name) {
    const int i = parameterFor(name, ParameterType::Trigger, true);
    if (i >= 0) playback_.setValue(i, 1);
}

void Animator::resetTrigger(const std::string& name) {
    const int i = parameterFor(name, ParameterType::Trigger, true);
    if (i >= 0) playback_.setValue(i, 0);
}

void Animator::setBool(std::string_view name, bool value) {
    const int i = parameterFor(name, ParameterType::Bool, true);
    if (i >= 0) playback_.setValue(i, value ? 1.0f : 0.0f);
}

void Animator::setInteger(std::string_view name, int value) {
    const int i = parameterFor(name, ParameterType::Int, true);
    // As a float the value is exact up to 16777216 in magnitude; 16777217 would read back as
    // 16777216.
    if (i >= 0) playback_.setValue(i, static_cast<float>(value));
}

void Animator::setFloat(std::string_view name, float value) {
    const int i = parameterFor(name, ParameterType::Float, true);
    if (i >= 0) playback_.setValue(i, value);
}

bool Animator::getBool(std::string_view name) const {
    const int i = parameterFor(name, ParameterType::Bool, false);
    return i >= 0 && playback_.value(i) != 0;
}

int Animator::getInteger(std::string_view name) const {
    const int i = parameterFor(name, ParameterType::Int, false);
    return i >= 0 ? static_cast<int>(playback_.value(i)) : 0;
}

float Animator::getFloat(std::string_view name) const {
    const int i = parameterFor(name, ParameterType::Float, false);
    return i >= 0 ? playback_.value(i) : 0.0f;
}

bool Animator::isTriggerSet(std::string_view name) const {
    const int i = parameterFor(name, ParameterType::Trigger, false);
    return i >= 0 && playback_.value(i) != 0;
}

// Before the first restart nothing is bound, so the assigned controller is asked instead. Unlike
// the getters this ignores the type and logs no warning.
bool Animator::hasParameter(std::string_view name) const {
    const AnimatorController* c = bound_ ? bound_.get() : controller.get();
    return c && c->parameterIndex(name) >= 0;
}

// ---- states ----------------------------------------------------------------------------------

void Animator::play(const std::string& state) { play(state, 0); }

void Animator::play(const std::string& state, float normalizedTime) {
    // A restart still pending would otherwise come with the next step and throw away the state
    // chosen here.
    if (needsRestart_ || bound_ != controller.asset) restart();
    if (!bound_) return;
    const int i = bound_->stateIndex(state);
    if (i < 0) {
        warnOnce("state|" + bound_->name + "|" + state, "controller '" + bound_->name + "' has no state \"" + state + "\"");
        return;
    }
    playback_.play(i, normalizedTime, *this);
}

void Animator::crossFade(const std::string& state, float duration) {
    if (needsRestart_ || bound_ != controller.asset) restart();
    if (!bound_) return;
    const int i = bound_->stateIndex(state);
    if (i < 0) {
        warnOnce("state|" + bound_->name + "|" + state, "controller '" + bound_->name + "' has no state \"" + state + "\"");
        return;
    }
    playback_.crossFade(i, duration, *this);
}

bool Animator::hasState(const std::string& state) const {
    const AnimatorController* c = bound_ ? bound_.get() : controller.get();
    return c && c->stateIndex(state) >= 0;
}

bool Animator::currentStateIs(const std::string& fullName) const { return currentStateName() == fullName; }

// The reference points into the bound controller, so copy the name if it has to survive a
// controller change.
const std::string& Animator::currentStateName() const {
    const int s = playback_.current().state;
    if (!bound_ || s < 0) return emptyString();
    return bound_->states[static_cast<size_t>(s)].fullName;
}

const std::string& Animator::nextStateName() const {
    const int s = playback_.next().state;
    if (!bound_ || s < 0) return emptyString();
    return bound_->states[static_cast<size_t>(s)].fullName;
}

float Animator::currentNormalizedTime() const { return playback_.current().normalized; }

// Only the address is kept. Handlers run at the end of the step, after properties and root motion,
// so they cannot interfere while playback is still advancing.
void Animator::onPlaybackEvent(const AnimationEvent& event) { pendingEvents_.push_back(&event); }

void Animator::onPlaybackStateExit(int state) {
    const AnimatorState& s = bound_->states[static_cast<size_t>(state)];
    for (const auto& b : s.behaviours) b->onStateExit(*this, s);
}

// The range test matters because a state can be entered before rebind has built any bindings. The
// value -1 equals neither 0 nor 1, so the next sample of an Active track calls setActive whatever
// it was before.
void Animator::onPlaybackStateEnter(int state) {
    // A fresh pass of the state sets its active flags again.
    if (static_cast<size_t>(state) < bindings_.size())
        for (PropertyBinding& p : bindings_[static_cast<size_t>(state)].properties) p.lastActive = -1;
    // Hold the controller: a hook may swap it.
    const std::shared_ptr<const AnimatorController> keep = bound_;
    // Taken from keep and not from bound_, so that s and its list of behaviours stay valid through
    // the loop.
    const AnimatorState& s = keep->states[static_cast<size_t>(state)];
    for (const auto& b : s.behaviours) b->onStateEnter(*this, s);
}

// ---- the step --------------------------------------------------------------------------------

struct Animator::StepScope {
    Animator& animator;
    const bool outermost;
    // A handler may step the animator again from within a step. Only the outermost scope clears
    // the flag and lets go of the parked controller, since the outer step may still have events in
    // its clips.
    explicit StepScope(Animator& a) : animator(a), outermost(!a.stepping_) { a.stepping_ = true; }
    ~StepScope() {
        if (!outermost) return;
        animator.stepping_ = false;
        animator.retired_.reset();
    }
};

// The whole step on the calling thread, with the same three stages that AnimationSystem spreads
// over its phase.
void Animator::step(float dt) {
    if (!stepWithoutPose(dt)) return;
    evaluatePose();
    writePose();
}

// Returns true when a captured pose is waiting; the caller then has to evaluate and write it, or
// skip it. False means there is nothing left to do, also when the pose was already written in
// here.
bool Animator::stepWithoutPose(float dt) {
    posePending_ = false;
    if (!controller.asset) return false;
    if (needsRestart_ || bound_ != controller.asset) restart();
    GameObject* self = gameObject();
    if (!self || self->destroying()) return false;
    if (bindingsDirty_) rebind();
    // The clips of the pending events stay alive whatever the hooks and handlers do (see restart).
    const StepScope scope(*this);
    // Only compared, never followed. retired_ keeps this controller alive during the step, so a
    // new one cannot turn up at the same address and pass for it.
    const AnimatorController* const began = bound_.get();
    pendingEvents_.clear();
    playback_.advance(dt, speed, *this);
    // bindings_ still belongs to the old controller here, so state indices of the new one must not
    // be used with it. Events already queued are still sent.
    if (bound_.get() != began) {
        // A hook swapped the controller: its first pose comes with the next step.
        dispatchEvents();
        return false;
    }
    // Captured before any handler runs, so a play() or crossFade() called from one shows in the
    // next pose and not half in this one.
    capturePose();
    // writePose clears posePending_, so an animator posed here returns false and is not posed a
    // second time by the caller.
    if (posePending_ && posesOwnObject_) {
        // Root motion and the handlers below read this object's own transform: pose it first, as always.
        evaluatePose();
        writePose();
    }
    applyProperties();
    deliverRootMotion();
    dispatchEvents();
    // Handlers may have restarted the animator or rebound its nodes: that pose is void.
    if (posePending_ && (bound_.get() != began || bindingsDirty_ || needsRestart_ || poseGeneration_ != bindGeneration_))
        posePending_ = false;
    return posePending_;
}

// Copies the playback values that evaluatePose needs, so that sampling does not depend on what
// happens to playback afterwards. Without slots or bindings there is no pose at all.
void Animator::capturePose() {
    posePending_ = !slots_.empty() && !bindings_.empty() && poseFinal_.size() == slots_.size();
    if (!posePending_) return;
    poseCurrentPlay_ = playback_.current();
    poseNextPlay_ = playback_.next();
    poseFades_ = playback_.inTransition();
    poseNextWeight_ = playback_.nextWeight();
    poseGeneration_ = bindGeneration_;
}

// out must have room for one sample per slot. Channels that no clip of the controller animates may
// be left holding old values; writePose masks them out.
void Animator::samplePose(const AnimatorPlayback::StatePlay& play, PoseSample* out) const {
    if (play.state < 0) {
        std::copy(bindPose_.begin(), bindPose_.end(), out);
        return;
    }
    const StateBinding& state = bindings_[static_cast<size_t>(play.state)];
    // Has to come before the tracks, which then overwrite the channels this state does animate.
    for (uint32_t slot : state.restSlots) out[slot] = bindPose_[slot];
    if (state.clip && state.clip->bonesShareKeyTimes()) {
        // One search places the time for every curve of the clip.
        const KeySpot spot = state.clip->spotOf(play.time, state.cursor);
        for (const TrackBinding& b : state.bones) {
            PoseSample& p = out[static_cast<size_t>(b.slot)];
            const BoneTrack& t = *b.track;
            if (b.channels & kPosition) p.position = t.position.sample(spot);
            if (b.channels & kRotation) p.rotation = t.rotation.sample(spot);
            if (b.channels & kScale) p.scale = t.scale.sample(spot);
        }
        return;
    }
    // Here the curves have key times of their own, so each is searched separately, with one cursor
    // per channel in the order position, rotation, scale.
    for (const TrackBinding& b : state.bones) {
        PoseSample& p = out[static_cast<size_t>(b.slot)];
        const BoneTrack& t = *b.track;
        if (b.channels & kPosition) p.position = t.position.sample(play.time, b.cursors[0]);
        if (b.channels & kRotation) p.rotation = t.rotation.sample(play.time, b.cursors[1]);
        if (b.channels & kScale) p.scale = t.scale.sample(play.time, b.cursors[2]);
    }
}

// May run on a pool thread. It reads the captured playback values and the bindings, fills this
// animator's own buffer and touches no transform, so different animators can be evaluated at once.
void Animator::evaluatePose() {
    if (!posePending_) return;
    // The current state's pose goes straight into poseFinal_; a fade blends the next state's over it.
    samplePose(poseCurrentPlay_, poseFinal_.data());
    if (!poseFades_) return;
    const float w = poseNextWeight_;
    // Scratch reused by every animator this thread evaluates: it stays in the cache, where buffers of
    // each animator's own would be a fresh stretch of memory per animator.
    thread_local std::vector<PoseSample> poseNext;
    poseNext.resize(slots_.size());
    samplePose(poseNextPlay_, poseNext.data());
    // Position and scale are mixed linearly: from 2 to 6 at weight 0.25 gives 2 + (6 - 2) * 0.25 =
    // 3. Rotations need slerp to stay unit length and turn evenly.
    for (size_t i = 0; i < slots_.size(); ++i) {
        const PoseSample& n = poseNext[i];
        PoseSample& out = poseFinal_[i];
        out.position = out.position + (n.position - out.position) * w;
        out.rotation = glm::slerp(out.rotation, n.rotation, w);
        out.scale = out.scale + (n.scale - out.scale) * w;
    }
}

// Changes transforms, so it belongs on the thread that owns the scene, after evaluatePose has
// finished.
void Animator::writePose() {
    if (!posePending_) return;
    posePending_ = false;
    // While nothing has left this object's subtree since every node was last seen alive below it,
    // none can have been destroyed, and asking each one (a read of its own memory per bone) is skipped.
    const uint64_t subtree = gameObject()->structureStamp();
    const bool allAlive = subtree == slotsAliveStamp_;
    bool sawDead = false;
    const BoneTarget* targets = targets_.data();
    const PoseSample* pose = poseFinal_.data();
    const size_t n = targets_.size();
    for (size_t i = 0; i < n; ++i) {
        // targets_ holds bare Transform pointers, which must not be followed once the node is
        // gone; the reference in the slot is what can tell.
        if (!allAlive && !slots_[i].node) {
            sawDead = true;
            continue;
        }
        // Channels no clip of the controller animates stay the game's to set.
        const uint8_t channels = targets[i].channels;
        const PoseSample& p = pose[i];
        Transform& t = *targets[i].transform;
        // Channels that already hold the value are not set again, so a bone at rest costs only the
        // comparison.
        if ((channels & kPosition) && t.localPosition() != p.position) t.setLocalPosition(p.position);
        if ((channels & kRotation) && t.localRotation() != p.rotation) t.setLocalRotation(p.rotation);
        if ((channels & kScale) && t.localScale() != p.scale) t.setLocalScale(p.scale);
    }
    // With a dead node among the slots the stamp is not renewed, and each node keeps being checked
    // until a rebind drops the dead one.
    if (!allAlive && !sawDead) armSlotsAlive();
}

void Animator::prefetchPose() const {
    if (!posePending_) return;
    // The second argument asks for the memory to be fetched for writing. A prefetch is only a hint
    // and does not fault on a bad address, so no check for dead nodes is needed.
    for (const BoneTarget& b : targets_) __builtin_prefetch(b.transform, 1);
}

// Records the subtree's stamp only if every node is this object or lies below it. A single node
// elsewhere leaves the stamp at all bits set, and writePose then checks every node each time.
void Animator::armSlotsAlive() {
    // A node moved out from below this object could die without this object hearing of it.
    GameObject* self = gameObject();
    for (const BoneSlot& slot : slots_) {
        const GameObject* node = slot.node.get();
        if (!node || (node != self && !node->isDescendantOf(self))) {
            slotsAliveStamp_ = ~uint64_t{0};
            return;
        }
    }
    slotsAliveStamp_ = self->structureStamp();
}

// Only the current state's tracks apply: during a fade the next state's properties are not blended
// in.
void Animator::applyProperties() {
    const int s = playback_.current().state;
    if (s < 0) return;
    const float time = playback_.current().time;
    for (PropertyBinding& p : bindings_[static_cast<size_t>(s)].properties) {
        GameObject* node = p.node.get();
        if (!node) continue;
        const Vector3 v = p.track->values.sample(time);
        switch (p.track->property) {
            case AnimatedProperty::Active: {
                // Active reads x alone, with the switch at one half: 0.49 is off and 0.5 is on.
                const float on = v.x >= 0.5f ? 1.0f : 0.0f;
                // setActive is called only when the sampled value changes, so the game may switch
                // the node in between without being overruled every frame.
                if (p.lastActive != on) {
                    p.lastActive = on;
                    node->setActive(on != 0);
                }
                break;
            }
            case AnimatedProperty::Position:
            case AnimatedProperty::Scale:
            case AnimatedProperty::Alpha:
                // A component that took the property at binding keeps it: if it has died since,
                // the value is dropped and does not go to the transform instead.
                if (p.widget) {
                    if (p.widgetComponent) p.widget->setAnimatedProperty(p.track->property, v);
                } else if (p.track->property == AnimatedProperty::Position) {
                    node->transform().setLocalPosition(v);
                } else if (p.track->property == AnimatedProperty::Scale) {
                    node->transform().setLocalScale(v);
                }
                break;
        }
        if (!gameObject()->activeInHierarchy()) return;  // the track switched this animator's object off
    }
}

void Animator::refreshReceivers() {
    // A component joins or leaves this object only with a new structure stamp; counting the
    // components instead missed a removal followed by an addition.
    const uint64_t structure = gameObject()->structureStamp();
    if (structure == receiverScanStamp_) return;
    // Stored before the scan; while the stamp stays the same, later steps use the list as it is.
    receiverScanStamp_ = structure;
    receivers_.clear();
    for (const auto& c : gameObject()->components()) {
        if (c->removed()) continue;
        if (auto* r = dynamic_cast<RootMotionReceiver*>(c.get())) receivers_.push_back({Ref<Component>(c.get()), r});
    }
}

void Animator::deliverRootMotion() {
    const Vector3& local = playback_.rootDelta();
    refreshReceivers();
    if (receivers_.empty()) {
        lastRootMotion_ = Vector3(0);  // discarded: nothing moves without a receiver
        return;
    }
    const Transform& t = transform();
    // Scale first, then rotation, turns the local step into a world one: (0, 0, 1) on an object of
    // scale 2 turned 90 degrees about y becomes (2, 0, 0). Receivers are also called when the step
    // is zero.
    lastRootMotion_ = (local == Vector3(0)) ? Vector3(0) : t.rotation() * (t.lossyScale() * local);
    for (size_t i = 0; i < receivers_.size(); ++i) {
        // Checked just before each call, because an earlier receiver may have removed or disabled
        // this one.
        Component* c = receivers_[i].component.get();
        if (!c || c->removed() || !c->isActiveAndEnabled()) continue;
        receivers_[i].receiver->onAnimatorMove(lastRootMotion_);
        if (gameObject()->destroying()) return;
    }
}

bool Animator::canDispatch() const {
    const GameObject* self = gameObject();
    return self && !removed() && !self->destroying() && self->activeInHierarchy() && enabled();
}

void Animator::dispatchEvents() {
    // The size is read anew each round because a handler that steps the animator again empties
    // this list, which ends the loop.
    for (size_t i = 0; i < pendingEvents_.size(); ++i) {
        // Asked before every event: if the first handler disables the animator, the remaining
        // events are dropped.
        if (!canDispatch()) break;
        const AnimationEvent& e = *pendingEvents_[i];
        gameObject()->sendMessage(e.function, e.stringParameter, e.intParameter);
    }
    pendingEvents_.clear();
}

KNOCKOUT_COMPONENT(Animator);

}  // namespace engine
