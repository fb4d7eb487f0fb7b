/*
 * Checks that clips built from JSON sample their curves, fire events, report root motion and
 * reject bad input as expected. Clip text goes through one parsing helper, and the tests then call
 * the clip's sampling or stepping methods directly. The searching tests compare two routes to the
 * same value, a plain sample by time against one guided by a cursor or a shared key spot, and
 * demand exact equality instead of a tolerance. Stepping keeps no time of its own in these tests:
 * the caller passes the current time in and feeds the returned time to the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/Error.h"

using namespace engine;
using nlohmann::json;

namespace {

// The name "test" given here is what the malformed-document test looks for in its messages. The
// text must be valid JSON: parsing happens here, so a syntax error would surface as the JSON
// library's exception and not as a ContentError.
std::shared_ptr<AnimationClip> clipOf(const char* text) { return AnimationClip::fromJson(json::parse(text), "test"); }

// Play times over a clip of `length`: frame by frame forwards, then jumps back and forth, the keys
// themselves, before the start and past the end.
std::vector<float> playTimes(float length, const std::vector<float>& keyTimes) {
    std::vector<float> times;
    // 200 steps of length/180 run on to about 1.11 times the length, so the forward pass also
    // crosses the last key and samples the held end.
    for (int i = 0; i <= 200; ++i) times.push_back(length * static_cast<float>(i) / 180.0f);
    for (float t : keyTimes) {
        times.push_back(t);
        // nextafter gives the adjacent float, with the second argument only choosing the side.
        // Together with the key time itself this pins down which segment a time on a boundary
        // belongs to, where a search using the wrong comparison would differ.
        times.push_back(std::nextafter(t, -1e9f));
        times.push_back(std::nextafter(t, 1e9f));
    }
    // The order matters: going from 0.9 to 0.1 of the length, or from twice the length back to
    // half, leaves the cursor far from the right segment, on either side of it.
    for (float t : {-1.0f, 0.0f, length * 0.9f, length * 0.1f, length, length * 2, length * 0.5f}) times.push_back(t);
    return times;
}

// Every bone curve sampled through the clip's one search per time must give what its own search gives.
void expectSpotsSampleLikeEachCurve(const AnimationClip& clip) {
    std::vector<float> keyTimes;
    // Rotation keys are enough here, since the callers pass only clips whose bone curves share
    // their key times.
    for (const BoneTrack& b : clip.bones)
        for (const auto& k : b.rotation.keys) keyTimes.push_back(k.time);
    // 0 is the usual start, 2 lies part way into a curve, and 999 is past the last key of a short
    // curve, so a stale or out-of-range cursor has to be handled as well.
    for (uint32_t start : {0u, 2u, 999u}) {
        uint32_t cursor = start;
        for (float t : playTimes(clip.length, keyTimes)) {
            // One search serves all bones at this time, and the cursor carries over to the next
            // time. The spot fits each curve only because their key times are identical.
            const KeySpot spot = clip.spotOf(t, cursor);
            for (const BoneTrack& b : clip.bones) {
                const std::string at = clip.name + " " + b.path + " at " + std::to_string(t);
                if (!b.position.empty()) {
                    // Equality is exact on purpose: the shared spot is a shortcut and may not
                    // change even the last bit. A bone need not have all three curves, hence the
                    // empty checks.
                    EXPECT_EQ(b.position.sample(spot), b.position.sample(t)) << at;
                }
                if (!b.rotation.empty()) {
                    EXPECT_EQ(b.rotation.sample(spot), b.rotation.sample(t)) << at;
                }
                if (!b.scale.empty()) {
                    EXPECT_EQ(b.scale.sample(spot), b.scale.sample(t)) << at;
                }
            }
        }
    }
}

// Steps a clip from 0 for `seconds` at `fps` and counts the events passed.
int countEvents(const AnimationClip& clip, bool looping, float seconds, int fps) {
    int fired = 0;
    float t = 0;
    const float dt = 1.0f / static_cast<float>(fps);
    // Adding 0.5 rounds to the nearest whole number of steps, so a product just under a whole
    // number does not lose one: 3 s at 7 fps gives 21.5, cut to 21.
    for (int i = 0; i < static_cast<int>(seconds * static_cast<float>(fps) + 0.5f); ++i)
        t = clip.step(t, dt, looping, [&](const AnimationEvent&) { ++fired; }).time;
    return fired;
}

}  // namespace

// Keys are written as time followed by the three values, so [1, 2, 4, 6] means (2, 4, 6) at time
// 1. Times outside the keys give the nearest end's value, and a curve with no named interpolation
// is linear.
TEST(AnimationClip, CurvesInterpolateAndHoldTheirEnds) {
    auto clip = clipOf(R"({"length": 1, "bones": {
        "A": {"position": [[0, 0, 0, 0], [1, 2, 4, 6]]},
        "B": {"position": [[0, 0, 0, 0], [1, 1, 0, 0]], "interpolation": "step"},
        "C": {"position": [[0, 0, 0, 0], [1, 1, 0, 0]], "interpolation": "smooth"},
        "D": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]}}})");
    ASSERT_EQ(clip->bones.size(), 4u);
    // Finds a bone by path, so the test does not depend on the order the loader stores them in.
    // Throwing on a missing name fails the test instead of returning a dangling reference.
    auto bone = [&](const char* name) -> const BoneTrack& {
        for (const auto& b : clip->bones)
            if (b.path == name) return b;
        throw std::runtime_error(name);
    };
    EXPECT_NEAR(bone("A").position.sample(0.5f).y, 2.0f, 1e-5);
    EXPECT_NEAR(bone("A").position.sample(-1).x, 0.0f, 1e-5);
    EXPECT_NEAR(bone("A").position.sample(5).z, 6.0f, 1e-5);
    // A step curve holds the earlier key until the next one is reached, so at 0.9 it is still 0.
    EXPECT_NEAR(bone("B").position.sample(0.9f).x, 0.0f, 1e-5);
    // Smooth easing is 3f² - 2f³: at f = 0.25 that is 0.1875 - 0.03125 = 0.15625, where linear
    // would give 0.25.
    EXPECT_NEAR(bone("C").position.sample(0.25f).x, 0.15625f, 1e-5);
    const Quaternion half = bone("D").rotation.sample(0.5f);
    EXPECT_NEAR(angleBetween(half, quatFromEuler({0, 45, 0})), 0.0f, 0.01f);
}

// The one-shot run lasts two clip lengths, so it also shows that steps after the end add no
// events. The event at 0.3 is well away from the wrap, so rounding built up in the time cannot
// push it into a neighbouring cycle. At 3 fps a single step covers a third of the clip and must
// still catch it.
TEST(AnimationClip, EventFiresOncePerPassAtAnyFrameRate) {
    auto clip = clipOf(R"({"length": 1, "events": [{"time": 0.3, "function": "hit"}]})");
    for (int fps : {30, 60, 120, 7, 3}) {
        EXPECT_EQ(countEvents(*clip, false, 2.0f, fps), 1) << fps << " fps, one-shot";
        EXPECT_EQ(countEvents(*clip, true, 3.0f, fps), 3) << fps << " fps, looping";
    }
}

TEST(AnimationClip, StepOverSeveralEventsAndTheEnd) {
    auto clip = clipOf(R"({"length": 1, "events": [
        {"time": 0.0, "function": "a"}, {"time": 0.5, "function": "b"}, {"time": 1.0, "function": "c"}]})");
    std::string order;
    auto record = [&](const AnimationEvent& e) { order += e.function; };
    // One big step passes everything of a one-shot clip, the end included, and stops there.
    auto s = clip->step(0, 5, false, record);
    EXPECT_EQ(order, "abc");
    EXPECT_FLOAT_EQ(s.time, 1.0f);
    EXPECT_TRUE(s.ended);
    order.clear();
    clip->step(s.time, 1, false, record);
    EXPECT_EQ(order, "") << "a finished clip passes nothing more";
    // A looping step over two cycles passes each event once per cycle.
    order.clear();
    // From 0.25 the step covers 2.0 and passes b and c, wraps, passes a, b and c, wraps again and
    // passes a before stopping at 0.25. The first cycle's a lies behind the start and is not
    // counted.
    s = clip->step(0.25f, 2.0f, true, record);
    EXPECT_EQ(order, "bcabca");
    EXPECT_EQ(s.wraps, 2);
    EXPECT_NEAR(s.time, 0.25f, 1e-5);
}

// Without movement even an event at the current time stays unfired; otherwise a paused clip at 0
// would fire it again on each frame.
TEST(AnimationClip, ZeroStepPassesNothing) {
    auto clip = clipOf(R"({"length": 1, "events": [{"time": 0, "function": "start"}]})");
    int fired = 0;
    auto s = clip->step(0, 0, false, [&](const AnimationEvent&) { ++fired; });
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(s.time, 0.0f);
    clip->step(0, 0.01f, false, [&](const AnimationEvent&) { ++fired; });
    EXPECT_EQ(fired, 1) << "an event at 0 fires on the first real step";
}

// The arguments are the start time, the number of wraps and the end time. The root moves 2 along z
// per cycle, so 0.25 to 0.75 gives 1.5 - 0.5 = 1, and two wraps ending at the same phase give 2 x
// 2 = 4. A clip with no root motion gives exactly zero.
TEST(AnimationClip, RootDeltaCountsWholeCycles) {
    auto clip = clipOf(R"({"length": 1, "loop": true, "rootMotion": [[0, 0, 0, 0], [1, 0, 0, 2]]})");
    EXPECT_NEAR(clip->rootDelta(0.25f, 0, 0.75f).z, 1.0f, 1e-5);
    EXPECT_NEAR(clip->rootDelta(0.5f, 2, 0.5f).z, 4.0f, 1e-5);
    auto still = clipOf(R"({"length": 1})");
    EXPECT_EQ(still->rootDelta(0, 0, 1), Vector3(0));
}

TEST(AnimationClip, MalformedDocumentsNameTheProblem) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text is valid JSON with one fault, paired with a fragment of the message that must
    // point at it: a path to the bad value, the offending key, or the rule it breaks. Only
    // fragments are compared, so the rest of the wording may change.
    const Case cases[] = {
        {R"({"loop": true})", "/length"},
        {R"({"length": 0})", "greater than 0"},
        {R"({"length": 1, "bonez": {}})", "unknown key \"bonez\""},
        {R"({"length": 1, "bones": {"A": {"rotation": [[0, 1, 2]]}}})", "/bones/A/rotation/0"},
        {R"({"length": 1, "events": [{"time": 2, "function": "x"}]})", "outside the clip"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "function"},
        {R"({"length": 1, "events": [{"time": 0.5, "function": "x", "int": 1.5}]})", "expected an integer"},
        {R"({"length": 1, "properties": [{"property": "colour", "keys": [[0, 1]]}]})", "\"alpha\""},
        {R"({"length": 1, "bones": {"A": {"position": [[0, 1, 2, 3]], "interpolation": "cubic"}}})", "interpolation"},
    };
    for (const Case& c : cases) {
        try {
            clipOf(c.text);
            // Reached only when loading succeeds. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("clip 'test'"), std::string::npos) << e.what();
        }
    }
}

// A curve sampled with a cursor gives exactly what a search gives, whatever order the times come in
// and whatever the cursor held: forwards frame by frame, jumps back (a loop wrapping), keys sharing
// a time, times on keys, before the first and after the last key, and a cursor left by another curve.
TEST(AnimationClip, ACursorSamplesExactlyWhatTheSearchFinds) {
    // The two keys of P at 0.25 make a sudden jump, so which of them a search picks shows in the
    // value. The three curves have different key times, interpolations and key counts, and R
    // starts after 0 and ends before the clip does.
    auto clip = clipOf(R"({"length": 2, "bones": {
        "P": {"position": [[0, 0, 0, 0], [0.25, 1, 2, 3], [0.25, 4, 0, 0], [0.5, 0, 1, 0], [1, 2, 2, 2], [2, 0, 0, 9]]},
        "R": {"rotation": [[0.1, 0, 0, 0], [0.4, 0, 90, 0], [0.7, 30, 0, 10], [1.9, 0, 180, 0]], "interpolation": "smooth"},
        "S": {"scale": [[0, 1, 1, 1], [1, 2, 2, 2]], "interpolation": "step"}}})");
    std::vector<float> times;
    // Frames at 60 per second up to 2.5 s, half a second past the clip's end. The list below then
    // jumps about, repeats 0.25, and sits on or just before keys such as 0.7.
    for (int i = 0; i <= 150; ++i) times.push_back(static_cast<float>(i) / 60.0f);
    for (float t : {0.25f, 0.25f, 1.95f, 0.05f, -1.0f, 3.0f, 0.4f, 0.7f, 0.69999f, 1.9f, 0.1f, 1.2f, 0.3f})
        times.push_back(t);
    for (const BoneTrack& b : clip->bones) {
        for (uint32_t start : {0u, 3u, 1000u}) {
            // Each kind of curve has its own cursor, because the curves have different key times
            // and a position found in one means nothing in another. They are set again for each
            // bone and start value.
            uint32_t p = start, r = start, s = start;
            for (float t : times) {
                if (!b.position.empty()) {
                    const Vector3 v = b.position.sample(t, p);
                    EXPECT_EQ(v, b.position.sample(t)) << b.path << " at " << t;
                }
                if (!b.rotation.empty()) {
                    const Quaternion q = b.rotation.sample(t, r);
                    EXPECT_EQ(q, b.rotation.sample(t)) << b.path << " at " << t;
                }
                if (!b.scale.empty()) {
                    const Vector3 v = b.scale.sample(t, s);
                    EXPECT_EQ(v, b.scale.sample(t)) << b.path << " at " << t;
                }
            }
        }
    }
}

// A rotation curve keeps what it can of glm::slerp between two keys from load: the result must stay
// glm's to the bit, for keys far apart, nearly equal (glm mixes those) and in opposite hemispheres.
TEST(AnimationClip, RotationSamplesAreGlmSlerpToTheBit) {
    RotationCurve c;
    const Quaternion q0 = quatFromEuler({0, 0, 0});
    const Quaternion q1 = quatFromEuler({0, 170, 20});
    const Quaternion q2 = quatFromEuler({0, 170.0001f, 20});
    // q and -q are the same rotation, but the sign puts q3 in the opposite hemisphere from q0,
    // where slerp has to flip one end to take the shorter way. q1 and q2 differ by 0.0001 degrees
    // and cover the nearly equal case.
    const Quaternion q3 = -quatFromEuler({40, 10, 0});
    c.keys = {{0, q0}, {0.5f, q1}, {1, q2}, {1.5f, q3}, {2, q0}};
    // The keys are filled in by hand and not loaded, so prepare() has to be called here, after the
    // keys are final and before the first sample.
    c.prepare();
    for (int i = 1; i < 200; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        // Keys lie 0.5 apart, so dividing by 0.5 gives the segment: t = 0.75 gives lo = 1 and f =
        // 0.5. The loop stops at 1.99 because t = 2 would give lo = 4 and read a fifth key past
        // the end.
        const size_t lo = static_cast<size_t>(t / 0.5f);
        const float f = (t - c.keys[lo].time) / (c.keys[lo + 1].time - c.keys[lo].time);
        const Quaternion expected = glm::slerp(c.keys[lo].value, c.keys[lo + 1].value, f);
        const Quaternion got = c.sample(t);
        EXPECT_EQ(got, expected) << "at " << t;
    }
}

// A clip shares its bone key times only when every bone curve with keys has exactly the same ones;
// sampled through the shared search, each curve gives what its own search gives, to the bit, whatever
// its easing, for positions, rotations and scales alike.
TEST(AnimationClip, BonesSharingKeyTimesAreSampledByOneSearchToTheBit) {
    struct Case {
        const char* text;
        bool shared;
    };
    // The first clip shares times that include a repeated one, and in the second the empty bone C
    // does not count against sharing. The others do not share: same key count but different times,
    // an extra key in the middle, one curve a prefix of the other, two curves of the same bone
    // that differ, a single key each even at the same time, and no bones.
    const Case cases[] = {
        {R"({"length": 1, "bones": {
            "A": {"position": [[0, 0, 0, 0], [0.25, 1, 2, 3], [0.25, 4, 0, 0], [1, 2, 2, 2]]},
            "B": {"rotation": [[0, 0, 0, 0], [0.25, 0, 90, 0], [0.25, 30, 0, 10], [1, 0, 180, 0]], "interpolation": "smooth"},
            "C": {"scale": [[0, 1, 1, 1], [0.25, 2, 2, 2], [0.25, 1, 3, 1], [1, 2, 2, 2]], "interpolation": "step"},
            "D": {"rotation": [[0, 10, 0, 0], [0.25, 10, 0, 0], [0.25, 10, 0, 0], [1, 10, 0, 0]],
                  "position": [[0, 0, 1, 0], [0.25, 0, 1, 0], [0.25, 0, 1, 0], [1, 0, 1, 0]]}}})",
         true},
        {R"({"length": 2, "bones": {
            "A": {"rotation": [[0.3, 0, 0, 0], [0.9, 0, 170, 20], [1.7, 0, 170.0001, 20]], "interpolation": "smooth"},
            "B": {"rotation": [[0.3, 40, 10, 0], [0.9, -40, 10, 0], [1.7, 0, 0, 0]]},
            "C": {}}})",
         true},
        {R"({"length": 1, "bones": {"A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]},
                                   "B": {"rotation": [[0, 0, 0, 0], [0.5, 0, 90, 0]]}}})",
         false},
        {R"({"length": 1, "bones": {"A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]},
                                   "B": {"rotation": [[0, 0, 0, 0], [0.5, 0, 45, 0], [1, 0, 90, 0]]}}})",
         false},
        {R"({"length": 2, "bones": {"A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]]},
                                   "B": {"rotation": [[0, 0, 0, 0], [1, 0, 45, 0], [2, 0, 90, 0]]}}})",
         false},
        {R"({"length": 1, "bones": {"A": {"rotation": [[0, 0, 0, 0], [1, 0, 90, 0]],
                                         "position": [[0.5, 0, 0, 0]]}}})",
         false},
        {R"({"length": 1, "bones": {"A": {"rotation": [[0.5, 0, 90, 0]]}, "B": {"position": [[0.5, 1, 0, 0]]}}})",
         false},
        {R"({"length": 1})", false},
    };
    for (const Case& c : cases) {
        const auto clip = clipOf(c.text);
        EXPECT_EQ(clip->bonesShareKeyTimes(), c.shared) << c.text;
        // Only clips that report sharing can be sampled through one spot; for others the spot
        // found in one curve could name the wrong keys in another.
        if (clip->bonesShareKeyTimes()) expectSpotsSampleLikeEachCurve(*clip);
    }
}

TEST(AnimationClip, EveryContentClipSharingKeyTimesSamplesItsCurvesToTheBit) {
    int sharing = 0;
    for (const std::string& name : AnimationLibrary::contentClipNames()) {
        const auto clip = AnimationLibrary::clip(name);
        if (!clip->bonesShareKeyTimes()) continue;
        ++sharing;
        expectSpotsSampleLikeEachCurve(*clip);
    }
    // Guards against an empty pass: if no clip reported sharing, the loop would skip them all and
    // check nothing. The count depends on the shipped content, so removing clips or changing their
    // keys can bring it below the limit.
    EXPECT_GT(sharing, 40) << "the fighter clips key every bone at the same times";
}
