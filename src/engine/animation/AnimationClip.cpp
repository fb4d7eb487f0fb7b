/*
 * Turns a clip's JSON document into keyframed curves and answers what each curve is worth at a
 * play time. Loading runs through AnimationClip::fromJson, which checks every object for unknown
 * keys, fills the bone, root-motion, property and event lists, and ends with prepare(). Sampling
 * finds the segment of two keys around a time, turns the time into a fraction, eases it and blends
 * the two values. That search can start from a caller's cursor, or be done once for all bone
 * curves through spotOf when they share key times. Keys must stay sorted by time, and both prepare
 * functions must run again after keys change.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Being noreturn lets the readers below end in a call to it with no return value after it.
[[noreturn]] void fail(const std::string& clip, const std::string& where, const std::string& message) {
    throw ContentError("clip '" + clip + "': " + where + ": " + message);
}

// Takes integers and decimals alike; a boolean, string or null is refused with the type found in
// the message.
float number(const Json& j, const std::string& clip, const std::string& where) {
    if (!j.is_number()) fail(clip, where, std::string("expected a number, got ") + j.type_name());
    return j.get<float>();
}

KeyInterpolation readInterpolation(const Json& track, const std::string& clip, const std::string& where) {
    if (!track.contains("interpolation")) return KeyInterpolation::Linear;
    const Json& v = track["interpolation"];
    // A value that is not a string becomes an empty one here, matches none of the names and so
    // ends in the same error as a misspelt name.
    const std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if (s == "linear") return KeyInterpolation::Linear;
    if (s == "smooth") return KeyInterpolation::Smooth;
    if (s == "step") return KeyInterpolation::Step;
    fail(clip, where + "/interpolation", "expected \"linear\", \"smooth\" or \"step\"");
}

// Keys [[t, v...], ...] with `width` values each, sorted by time afterwards.
template <class V, class Convert>
Curve<V> readCurve(const Json& keys, size_t width, KeyInterpolation interpolation, const std::string& clip,
                   const std::string& where, Convert convert) {
    // An empty array passes and gives an empty curve, which sample() answers with a default value
    // and prepare() ignores.
    if (!keys.is_array()) fail(clip, where, "expected an array of keys [time, values...]");
    Curve<V> curve;
    curve.interpolation = interpolation;
    curve.keys.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string at = where + "/" + std::to_string(i);
        const Json& k = keys[i];
        if (!k.is_array() || k.size() != width + 1)
            fail(clip, at, "expected [time, " + std::to_string(width) + " value(s)]");
        // Room for three values, so `width` must not exceed 3; converters for narrower keys read
        // just the first entries.
        float values[3] = {0, 0, 0};
        for (size_t c = 0; c < width; ++c) values[c] = number(k[c + 1], clip, at);
        curve.keys.push_back({number(k[0], clip, at), convert(values)});
    }
    // Being stable keeps keys of equal time in document order, which makes a sudden jump possible:
    // with keys at 0, 0.5, 0.5 and 1, a sample at 0.5 starts from the second of the pair, because
    // the segment search takes the last key at or before the time.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const Keyframe<V>& a, const Keyframe<V>& b) { return a.time < b.time; });
    return curve;
}

Vector3Curve readVector3Curve(const Json& keys, KeyInterpolation interp, const std::string& clip,
                              const std::string& where) {
    return readCurve<Vector3>(keys, 3, interp, clip, where, [](const float* v) { return Vector3(v[0], v[1], v[2]); });
}

RotationCurve readRotationCurve(const Json& keys, KeyInterpolation interp, const std::string& clip,
                                const std::string& where) {
    RotationCurve c = readCurve<Quaternion>(keys, 3, interp, clip, where,
                                            [](const float* v) { return quatFromEuler(Vector3(v[0], v[1], v[2])); });
    // Keep neighbouring keys in the same hemisphere so interpolation takes the short way.
    for (size_t i = 1; i < c.keys.size(); ++i)
        if (glm::dot(c.keys[i - 1].value, c.keys[i].value) < 0) c.keys[i].value = -c.keys[i].value;
    // Must follow the sign changes above, since the arcs are computed from the stored values. Each
    // key is compared with its already adjusted neighbour, so one flip carries on down the curve.
    c.prepare();
    return c;
}

AnimatedProperty readProperty(const Json& j, const std::string& clip, const std::string& where) {
    const std::string s = j.is_string() ? j.get<std::string>() : std::string();
    if (s == "position") return AnimatedProperty::Position;
    if (s == "scale") return AnimatedProperty::Scale;
    if (s == "alpha") return AnimatedProperty::Alpha;
    if (s == "active") return AnimatedProperty::Active;
    fail(clip, where, "expected \"position\", \"scale\", \"alpha\" or \"active\"");
}

// Turns a misspelt key into a load error instead of a setting silently left at its default.
// Callers check first that the value is an object.
void checkKeys(const Json& object, std::initializer_list<const char*> allowed, const std::string& clip,
               const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; }))
            fail(clip, where, "unknown key \"" + it.key() + "\"");
    }
}

void readBones(const Json& bones, AnimationClip& clip) {
    if (!bones.is_object()) fail(clip.name, "/bones", "expected an object of bone paths");
    for (auto it = bones.begin(); it != bones.end(); ++it) {
        const std::string where = "/bones/" + it.key();
        const Json& track = it.value();
        if (!track.is_object()) fail(clip.name, where, "expected an object");
        checkKeys(track, {"position", "rotation", "scale", "interpolation"}, clip.name, where);
        // One interpolation covers the position, rotation and scale of the bone; curves not given
        // stay empty.
        const KeyInterpolation interp = readInterpolation(track, clip.name, where);
        BoneTrack b;
        b.path = it.key();
        if (track.contains("position")) b.position = readVector3Curve(track["position"], interp, clip.name, where + "/position");
        if (track.contains("rotation")) b.rotation = readRotationCurve(track["rotation"], interp, clip.name, where + "/rotation");
        if (track.contains("scale")) b.scale = readVector3Curve(track["scale"], interp, clip.name, where + "/scale");
        clip.bones.push_back(std::move(b));
    }
}

void readProperties(const Json& props, AnimationClip& clip) {
    if (!props.is_array()) fail(clip.name, "/properties", "expected an array");
    for (size_t i = 0; i < props.size(); ++i) {
        const std::string where = "/properties/" + std::to_string(i);
        const Json& p = props[i];
        if (!p.is_object()) fail(clip.name, where, "expected an object");
        checkKeys(p, {"path", "property", "keys", "interpolation"}, clip.name, where);
        PropertyTrack t;
        t.path = p.value("path", std::string());
        if (!p.contains("property")) fail(clip.name, where, "missing \"property\"");
        t.property = readProperty(p["property"], clip.name, where + "/property");
        KeyInterpolation interp = readInterpolation(p, clip.name, where);
        // An active flag must not fade. With keys [0, 1] and [0.5, 0], linear blending would reach
        // the 0.5 threshold at 0.25 and stay below 1 on the way; stepping holds 1 until 0.5. A
        // given interpolation is still checked for spelling, then overridden.
        if (t.property == AnimatedProperty::Active) interp = KeyInterpolation::Step;
        const bool scalar = t.property == AnimatedProperty::Alpha || t.property == AnimatedProperty::Active;
        if (!p.contains("keys")) fail(clip.name, where, "missing \"keys\"");
        // Scalar keys are [time, value] and land in x with y and z at 0, so one Vector3 curve type
        // serves every property.
        if (scalar)
            t.values = readCurve<Vector3>(p["keys"], 1, interp, clip.name, where + "/keys",
                                          [](const float* v) { return Vector3(v[0], 0, 0); });
        else
            t.values = readVector3Curve(p["keys"], interp, clip.name, where + "/keys");
        clip.properties.push_back(std::move(t));
    }
}

void readEvents(const Json& events, AnimationClip& clip) {
    if (!events.is_array()) fail(clip.name, "/events", "expected an array");
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string where = "/events/" + std::to_string(i);
        const Json& e = events[i];
        if (!e.is_object()) fail(clip.name, where, "expected an object");
        checkKeys(e, {"time", "function", "string", "int"}, clip.name, where);
        AnimationEvent ev;
        if (!e.contains("time")) fail(clip.name, where, "missing \"time\"");
        ev.time = number(e["time"], clip.name, where + "/time");
        // Needs clip.length, so the length has to be read before the events. A time equal to the
        // length is allowed: step() passes such an event when the clip reaches its end.
        if (ev.time < 0 || ev.time > clip.length)
            fail(clip.name, where + "/time", "outside the clip (0 to " + std::to_string(clip.length) + ")");
        if (!e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty())
            fail(clip.name, where + "/function", "expected the name of the function to call");
        ev.function = e["function"].get<std::string>();
        if (e.contains("string")) {
            if (!e["string"].is_string()) fail(clip.name, where + "/string", "expected a string");
            ev.stringParameter = e["string"].get<std::string>();
        }
        if (e.contains("int")) {
            if (!e["int"].is_number_integer()) fail(clip.name, where + "/int", "expected an integer");
            ev.intParameter = e["int"].get<int>();
        }
        clip.events.push_back(std::move(ev));
    }
    // eventsIn() stops at the first event beyond its window, so an unsorted list would lose
    // events. Events of equal time keep their document order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// Eases a fraction from 0 to 1. Smooth starts and ends with no slope: 0.25 becomes 0.0625 * 2.5 =
// 0.15625, while 0.5 stays 0.5. Step returns 0, which holds the first key's value until the next
// key is reached.
float shapeFraction(float f, KeyInterpolation interp) {
    switch (interp) {
        case KeyInterpolation::Smooth: return f * f * (3 - 2 * f);
        case KeyInterpolation::Step: return 0;
        case KeyInterpolation::Linear: break;
    }
    return f;
}

// Index of the last of `count` sorted times at or before t, for t strictly between the first and
// the last.
template <class TimeOf> size_t segmentAt(size_t count, float t, TimeOf timeOf) {
    // Halves the range while keeping time(lo) <= t < time(hi), so it ends with neighbouring keys
    // around t. It needs at least two keys.
    size_t lo = 0, hi = count - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (timeOf(mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The same segment, tried first where `cursor` says the last search stopped and just after it.
template <class TimeOf> size_t segmentFrom(size_t count, float t, uint32_t& cursor, TimeOf timeOf) {
    // The segment holding t is the one whose first key is at or before t and whose second is after.
    const size_t last = count - 1;
    // The bound check comes first, so a cursor left over from another curve or past the end reads
    // no key and falls through to the full search. Two keys of equal time can never hold t, so a
    // segment of no length is not chosen.
    auto holds = [&](size_t lo) { return lo < last && timeOf(lo) <= t && timeOf(lo + 1) > t; };
    size_t lo = cursor;
    // Playing forwards usually stays in the same segment or enters the next one; a loop back to
    // the start or a larger jump takes the binary search.
    if (!holds(lo)) lo = holds(lo + 1) ? lo + 1 : segmentAt(count, t, timeOf);
    cursor = static_cast<uint32_t>(lo);
    return lo;
}

template <class V> V blend(const V& a, const V& b, float f) { return a + (b - a) * f; }

}  // namespace

const char* animatedPropertyName(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Position: return "position";
        case AnimatedProperty::Scale: return "scale";
        case AnimatedProperty::Alpha: return "alpha";
        case AnimatedProperty::Active: return "active";
    }
    // Reached just for a value outside the enumeration.
    return "?";
}

template <class V> V Curve<V>::between(size_t lo, float t) const {
    const float span = keys[lo + 1].time - keys[lo].time;
    // For keys at 0.5 and 1.0, a time of 0.6 gives 0.1 / 0.5 = 0.2. The fraction is not eased yet;
    // blendAt does that.
    return blendAt(lo, span > 0 ? (t - keys[lo].time) / span : 1.0f);
}

template <class V> V Curve<V>::blendAt(size_t lo, float fraction) const {
    return blend(keys[lo].value, keys[lo + 1].value, shapeFraction(fraction, interpolation));
}

// Plain values have nothing to work out ahead; the rotation version below does the real work.
template <class V> void Curve<V>::prepare() {}

// glm::slerp with its angle taken from the arc worked out at load: the same operations on the same
// values, so the same result to the bit, without the dot product, the arc cosine and one sine.
template <> Quaternion Curve<Quaternion>::blendAt(size_t lo, float fraction) const {
    const Keyframe<Quaternion>& a = keys[lo];
    const Keyframe<Quaternion>& b = keys[lo + 1];
    const float f = shapeFraction(fraction, interpolation);
    // With no arcs, or a count that no longer fits the keys, the plain slerp is used. This notices
    // added or removed keys, but not values changed in place: those keep the old arcs until
    // prepare() runs again.
    if (arcs_.size() + 1 != keys.size()) return glm::slerp(a.value, b.value, f);
    const Arc& arc = arcs_[lo];
    const Quaternion& x = a.value;
    const Quaternion z = arc.negate ? -b.value : b.value;
    if (arc.linear) return Quaternion(glm::mix(x.w, z.w, f), glm::mix(x.x, z.x, f), glm::mix(x.y, z.y, f), glm::mix(x.z, z.z, f));
    return (std::sin((1.0f - f) * arc.angle) * x + std::sin(f * arc.angle) * z) / arc.sinAngle;
}

template <> void Curve<Quaternion>::prepare() {
    arcs_.clear();
    // A single key has no segment, and sample() answers it from its end checks without blending.
    if (keys.size() < 2) return;
    arcs_.reserve(keys.size() - 1);
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        Arc arc;
        float cosTheta = glm::dot(keys[i].value, keys[i + 1].value);
        // A quaternion and its negative are the same rotation, so a negative dot product means the
        // negated key is nearer. Keys from the loader already agree in sign; this serves keys set
        // by other code.
        if (cosTheta < 0) {
            arc.negate = true;
            cosTheta = -cosTheta;
        }
        // For nearly equal keys the sine of the angle approaches 0, and blendAt would divide by
        // it; these segments are mixed component by component instead.
        arc.linear = cosTheta > 1.0f - glm::epsilon<float>();
        if (!arc.linear) {
            arc.angle = std::acos(cosTheta);
            arc.sinAngle = std::sin(arc.angle);
        }
        arcs_.push_back(arc);
    }
}

template <class V> V Curve<V>::sample(float t) const {
    if (keys.empty()) return V{};
    // The two end checks also settle a curve with one key, so the search below sees at least two
    // keys and a time strictly between the first and last.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    return between(segmentAt(keys.size(), t, [&](size_t i) { return keys[i].time; }), t);
}

// The cursor moves just when the time falls between the end keys; before the first and after the
// last it keeps its value.
template <class V> V Curve<V>::sample(float t, uint32_t& cursor) const {
    if (keys.empty()) return V{};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    return between(segmentFrom(keys.size(), t, cursor, [&](size_t i) { return keys[i].time; }), t);
}

// The curve must have keys: unlike the other two overloads this one does not test for an empty
// curve. Shared key times do not rule that out, because prepare() skips empty bone curves, so
// callers have to check.
template <class V> V Curve<V>::sample(const KeySpot& spot) const {
    switch (spot.side) {
        case KeySpot::Side::First: return keys.front().value;
        case KeySpot::Side::Last: return keys.back().value;
        case KeySpot::Side::Inside: break;
    }
    return blendAt(spot.lo, spot.fraction);
}

// The member templates are defined in this source file, so these three instantiations are what
// other sources link against; a curve of another value type needs its own line here and in the
// header.
template class Curve<float>;
template class Curve<Vector3>;
template class Curve<Quaternion>;

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& doc, const std::string& name) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    if (!doc.is_object()) fail(name, "/", "expected an object");
    // "comment" is accepted and then ignored, leaving room for notes in the document.
    checkKeys(doc, {"length", "loop", "bones", "rootMotion", "properties", "events", "comment"}, name, "/");
    if (!doc.contains("length")) fail(name, "/length", "missing");
    clip->length = number(doc["length"], name, "/length");
    // Written as a negated comparison so that a NaN would be refused too.
    if (!(clip->length > 0)) fail(name, "/length", "must be greater than 0");
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) fail(name, "/loop", "expected true or false");
        clip->loop = doc["loop"].get<bool>();
    }
    if (doc.contains("bones")) readBones(doc["bones"], *clip);
    if (doc.contains("rootMotion")) clip->rootMotion = readVector3Curve(doc["rootMotion"], KeyInterpolation::Linear, name, "/rootMotion");
    if (doc.contains("properties")) readProperties(doc["properties"], *clip);
    if (doc.contains("events")) readEvents(doc["events"], *clip);
    // Has to come after the bones are read, as it compares their key times.
    clip->prepare();
    return clip;
}

void AnimationClip::prepare() {
    // Cleared first, so each early return below leaves the clip reporting no shared times, and its
    // curves must then be sampled one by one.
    boneKeyTimes_.clear();
    std::vector<float> times;
    // The first curve with keys sets the times; every other one with keys must have them all.
    auto sameTimes = [&](const auto& curveKeys) {
        if (curveKeys.empty()) return true;
        if (times.empty())
            for (const auto& k : curveKeys) times.push_back(k.time);
        // Count and times must match exactly, because one segment index and fraction will be
        // applied to every curve. A bone with keys at 0 and 0.5 beside one with keys at 0 and 0.6
        // turns sharing off for the whole clip.
        if (curveKeys.size() != times.size()) return false;
        for (size_t i = 0; i < times.size(); ++i)
            if (!(curveKeys[i].time == times[i])) return false;
        return true;
    };
    for (const BoneTrack& b : bones)
        if (!sameTimes(b.position.keys) || !sameTimes(b.rotation.keys) || !sameTimes(b.scale.keys)) return;
    // A single shared time has no segment to place a time in, so it does not count as shared.
    if (times.size() >= 2) boneKeyTimes_ = std::move(times);
}

// Call it only while bonesShareKeyTimes() is true, since front() and back() need entries. The end
// checks match those of Curve::sample, so both ways give the same value.
KeySpot AnimationClip::spotOf(float time, uint32_t& cursor) const {
    KeySpot spot;
    const std::vector<float>& times = boneKeyTimes_;
    if (time <= times.front()) return spot;
    if (time >= times.back()) {
        spot.side = KeySpot::Side::Last;
        return spot;
    }
    const size_t lo = segmentFrom(times.size(), time, cursor, [&](size_t i) { return times[i]; });
    const float span = times[lo + 1] - times[lo];
    spot.side = KeySpot::Side::Inside;
    spot.lo = static_cast<uint32_t>(lo);
    // Left uneased because the curves sharing this spot may differ in interpolation; each applies
    // its own in blendAt.
    spot.fraction = span > 0 ? (time - times[lo]) / span : 1.0f;
    return spot;
}

Vector3 AnimationClip::rootDelta(float from, int wraps, float to) const {
    if (rootMotion.empty()) return Vector3(0);
    if (wraps == 0) return rootMotion.sample(to) - rootMotion.sample(from);
    const Vector3 start = rootMotion.sample(0);
    const Vector3 end = rootMotion.sample(length);
    // Adds the rest of the first cycle, the whole cycles between and the start of the last one.
    // With a length of 1 and z running from 0 to 1.2 over 0.4, going from 0.2 through one wrap to
    // 0.1 gives 0.6 + 0 + 0.3 = 0.9; three wraps add two full cycles, 2.4 more. Subtracting the
    // two samples directly would give a jump backwards.
    return (end - rootMotion.sample(from)) + (end - start) * static_cast<float>(wraps - 1) +
           (rootMotion.sample(to) - start);
}

}  // namespace engine
