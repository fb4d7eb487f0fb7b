#pragma once
// An animation clip: keyframed curves over a fixed length, read from a JSON document.
//
//   { "length": 1.0, "loop": true,
//     "bones": { "Hips": { "position": [[0, 0, 0.9, 0], [0.5, 0, 0.95, 0]],
//                          "rotation": [[0, 0, 0, 0], [0.5, 10, 0, 0]], "interpolation": "smooth" },
//                "Arm_L/Hand_L": { "rotation": [[0, 0, 0, -20]] } },
//     "rootMotion": [[0, 0, 0, 0], [0.4, 0, 0, 1.2]],
//     "properties": [ { "path": "Icon", "property": "active", "keys": [[0, 1], [0.5, 0]] },
//                     { "path": "", "property": "scale", "keys": [[0, 1, 1, 1], [0.2, 1.3, 1.3, 1.3]] } ],
//     "events": [ { "time": 0.3, "function": "aniEvent", "string": "sword", "int": 0 } ] }
//
// Keys are [time, values...]; rotations are Euler degrees (engine order) and are turned into
// quaternions once at load. Bone paths are relative to the animator's object: "A/B" is a path of
// direct children, a single name is also looked up anywhere below it. The root-motion curve moves no
// node: it is the displacement handed to the animator's root-motion receivers.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace engine {

enum class KeyInterpolation { Linear, Smooth, Step };

template <class V> struct Keyframe {
    float time = 0;
    V value{};
};

// Where a play time falls among key times several curves share: at or before the first key, at or
// after the last, or inside the segment from key `lo`, `fraction` of the way to the next (before
// the curve's easing). Found once (AnimationClip::spotOf), it samples each of those curves.
struct KeySpot {
    enum class Side : uint8_t { First, Inside, Last };
    Side side = Side::First;
    uint32_t lo = 0;
    float fraction = 0;
};

// Piecewise curve over sorted keys. Before the first key it holds the first value, after the last
// the last value.
template <class V> class Curve {
public:
    std::vector<Keyframe<V>> keys;
    KeyInterpolation interpolation = KeyInterpolation::Linear;

    bool empty() const { return keys.empty(); }
    V sample(float t) const;
    // The same value as sample(t); `cursor` holds the key the last call stopped at, so a curve
    // played forwards finds its keys without a search. Any value of the cursor is safe.
    V sample(float t, uint32_t& cursor) const;
    // The same value as sample(t) for the t that `spot` was found for, among key times equal to
    // this curve's own.
    V sample(const KeySpot& spot) const;
    // Works out once what every sample between two keys needs again (for rotations, the angle
    // between them); the loader calls it, and so must code that changes the keys afterwards.
    void prepare();

private:
    // The constant part of glm::slerp between two neighbouring rotation keys.
    struct Arc {
        bool negate = false;  // the second key is taken negated (the short way round)
        bool linear = true;   // nearly equal keys: glm mixes them component-wise
        float angle = 0;
        float sinAngle = 1;
    };
    V between(size_t lo, float t) const;
    // The value `fraction` (before easing) of the way from key lo to key lo + 1.
    V blendAt(size_t lo, float fraction) const;
    std::vector<Arc> arcs_;
};

// Rotation curves interpolate with the arcs worked out by prepare().
template <> Quaternion Curve<Quaternion>::blendAt(size_t lo, float fraction) const;
template <> void Curve<Quaternion>::prepare();

extern template class Curve<float>;
extern template class Curve<Vector3>;
extern template class Curve<Quaternion>;

using FloatCurve = Curve<float>;
using Vector3Curve = Curve<Vector3>;
using RotationCurve = Curve<Quaternion>;

struct BoneTrack {
    std::string path;
    Vector3Curve position;
    RotationCurve rotation;
    Vector3Curve scale;
};

// Non-bone properties the animator can drive (UI and effects).
enum class AnimatedProperty {
    Position,  // a RectTransform's anchored position, else the local position
    Scale,     // a RectTransform's scale, else the local scale
    Alpha,     // a widget's opacity (through PropertyAnimatable)
    Active     // the object's active flag (value >= 0.5 is active)
};

const char* animatedPropertyName(AnimatedProperty p);

struct PropertyTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::Position;
    Vector3Curve values;  // scalar properties use x
};

struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
    int intParameter = 0;
};

class AnimationClip {
public:
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<BoneTrack> bones;
    Vector3Curve rootMotion;
    std::vector<PropertyTrack> properties;
    std::vector<AnimationEvent> events;  // sorted by time

    // Throws ContentError naming the clip and the offending key.
    static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& document, const std::string& name);

    struct Step {
        float time = 0;    // play time after the step, in [0, length] (loops wrap, others clamp)
        int wraps = 0;     // loop cycles completed during the step
        bool ended = false;  // a clip that does not loop reached its end during the step
    };

    // Advances play time `time` (in [0, length]) by `delta` >= 0, looping or not (the playing state
    // decides), and calls onEvent(event) for each event passed: those with time in
    // [time, time + delta), once per cycle when looping; reaching the end also passes an event placed
    // exactly at the end. The returned time is the next step's start, so consecutive windows meet
    // exactly and no event fires twice or is skipped.
    template <class F> Step step(float time, float delta, bool looping, F&& onEvent) const;

    // Root displacement (animator-local) over a step from `from` that wrapped `wraps` times and ended
    // at `to`.
    Vector3 rootDelta(float from, int wraps, float to) const;

    // Works out the key times all bone curves share, if they do; fromJson calls it, and so must
    // code that changes the bone keys afterwards.
    void prepare();
    // True when every bone curve has the same key times (at least two): spotOf then places a play
    // time for all of them at once.
    bool bonesShareKeyTimes() const { return !boneKeyTimes_.empty(); }
    // Where `time` falls among the shared bone key times; `cursor` as for Curve::sample.
    KeySpot spotOf(float time, uint32_t& cursor) const;

private:
    std::vector<float> boneKeyTimes_;

    template <class F> void eventsIn(float from, float to, bool includeEnd, F& onEvent) const;
    static constexpr int kMaxCyclesPerStep = 4;
};

template <class F> void AnimationClip::eventsIn(float from, float to, bool includeEnd, F& onEvent) const {
    for (const AnimationEvent& e : events) {
        if (e.time < from) continue;
        if (e.time < to || (includeEnd && e.time <= to)) onEvent(e);
        else break;
    }
}

template <class F>
AnimationClip::Step AnimationClip::step(float time, float delta, bool looping, F&& onEvent) const {
    Step r;
    if (length <= 0) return r;
    if (!(delta > 0)) {
        r.time = time;
        return r;
    }
    if (!looping) {
        const float end = time + delta;
        if (end >= length) {
            if (time < length) eventsIn(time, length, true, onEvent);
            r.time = length;
            r.ended = time < length;
            return r;
        }
        eventsIn(time, end, false, onEvent);
        r.time = end;
        return r;
    }
    float t = time + delta;
    while (t >= length) {
        if (r.wraps < kMaxCyclesPerStep) eventsIn(time, length, true, onEvent);
        t -= length;
        time = 0;
        ++r.wraps;
        if (r.wraps > kMaxCyclesPerStep) {
            // A huge step (a stall or an extreme speed): skip whole cycles without replaying them.
            t = std::fmod(t, length);
            break;
        }
    }
    eventsIn(time, t, false, onEvent);
    r.time = t;
    return r;
}

}  // namespace engine
