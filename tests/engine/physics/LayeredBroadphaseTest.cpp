// The broad phase with a tree per layer: boxes of several layers (one of which ignores itself, as a
// crowd of enemies does) walk, jump and vanish at random, and after every step each pair of boxes
// that meet and whose layers take each other is in the pair cache, no pair of layers that ignore each
// other ever is, and box and ray queries find the boxes of every layer.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/LayeredBroadphase.h"

using engine::LayeredBroadphase;
using engine::Random;

namespace {

// Layer 0 meets everything; 1 meets 0 and 2 but not itself; 2 meets 0, 1 and 2; 3 meets only 0.
constexpr int kMasks[4] = {0b1111, 0b0101, 0b0111, 0b0001};

// The test's own record of one volume. The bounds have to match what the broad phase was last
// given, since the expected pairs are worked out from them; a null proxy marks a box that has
// vanished, and the loops skip it.
struct Box {
    btVector3 min, max;
    int layer = 0;
    btBroadphaseProxy* proxy = nullptr;
};

// Separated on one axis is enough to rule a meeting out. The comparisons are strict, so boxes that
// just touch, one ending at 1 where the other begins at 1, count as meeting.
bool meet(const Box& a, const Box& b) {
    for (int i = 0; i < 3; ++i)
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
    return true;
}

// Both masks have to agree. Layers 1 and 2 take each other: 0b0101 has bit 2 and 0b0111 has bit 1.
// Two boxes of layer 1 do not, as 0b0101 lacks bit 1.
bool take(const Box& a, const Box& b) { return ((kMasks[a.layer] >> b.layer) & 1) && ((kMasks[b.layer] >> a.layer) & 1); }

// Height stays 0, so every box shares the same span in y and only x and z decide who meets.
btVector3 randomPoint(float half) { return {Random::range(-half, half), 0, Random::range(-half, half)}; }

// Changes the record only; the caller still has to hand the new bounds to the broad phase.
void place(Box& b, const btVector3& centre) {
    const btVector3 half(0.4f, 0.9f, 0.4f);
    b.min = centre - half;
    b.max = centre + half;
}

std::set<std::pair<const void*, const void*>> cached(LayeredBroadphase& broadphase) {
    std::set<std::pair<const void*, const void*>> out;
    const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    // The two proxies are put in address order, so a lookup need not know which one the cache
    // holds first. minmax returns references to converted temporaries here, so its result has to
    // be used up within the same expression.
    for (int i = 0; i < pairs.size(); ++i)
        out.insert(std::minmax<const void*>(pairs[i].m_pProxy0, pairs[i].m_pProxy1));
    return out;
}

struct Collect : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.insert(proxy);
        return true;
    }
    std::set<const btBroadphaseProxy*> found;
};

// Bullet expects the caller to fill in the inverse direction, signs and length that its tree walk
// reads. The two ends must differ, or there is no direction to normalise.
struct RayCollect : btBroadphaseRayCallback {
    RayCollect(const btVector3& from, const btVector3& to) {
        const btVector3 dir = (to - from).normalized();
        // An axis the ray does not move along gets a huge inverse in place of a division by zero:
        // a ray along +x gives 1, large, large.
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
        for (int i = 0; i < 3; ++i) m_signs[i] = m_rayDirectionInverse[i] < 0;
        // With a unit direction this is the length of the segment, 20 for a ray from x -10 to x
        // 10.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        found.insert(proxy);
        return true;
    }
    std::set<const btBroadphaseProxy*> found;
};

TEST(LayeredBroadphase, FindsEveryPairOfMeetingBoxesWhoseLayersTakeEachOtherAndNoOther) {
    for (float prediction : {0.0f, 2.0f}) {
        // Seeded anew for each prediction, so both rounds play the same walk.
        Random::seed(3);
        LayeredBroadphase broadphase;
        broadphase.setVelocityPrediction(prediction);
        std::vector<Box> boxes(160);
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i].layer = static_cast<int>(i % 4);
            place(boxes[i], randomPoint(6));
            boxes[i].proxy = broadphase.createProxy(boxes[i].min, boxes[i].max, 0, nullptr, 1 << boxes[i].layer,
                                                    kMasks[boxes[i].layer], nullptr);
        }
        for (int step = 0; step < 60; ++step) {
            for (Box& b : boxes) {
                if (!b.proxy) continue;
                // One roll picks the fate: below 0.02 the box vanishes for good, from there to
                // 0.05 it jumps anywhere in the field, otherwise it shifts by at most 0.3 along x
                // and z.
                const float roll = Random::value();
                if (roll < 0.02f) {
                    broadphase.destroyProxy(b.proxy, nullptr);
                    b.proxy = nullptr;
                    continue;
                }
                const btVector3 centre = (b.min + b.max) / 2;
                place(b, roll < 0.05f ? randomPoint(6) : centre + randomPoint(0.3f));
                broadphase.setAabb(b.proxy, b.min, b.max, nullptr);
            }
            // Brings the cache up to date with this step's moves before it is read.
            broadphase.calculateOverlappingPairs(nullptr);
            const auto pairs = cached(broadphase);
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t j = i + 1; j < boxes.size(); ++j) {
                    const Box &a = boxes[i], &b = boxes[j];
                    if (!a.proxy || !b.proxy) continue;
                    const bool paired = pairs.count(std::minmax<const void*>(a.proxy, b.proxy)) > 0;
                    // Checked against brute force over all pairs. A cached pair whose layers take
                    // each other but whose boxes are apart is let through, as a broad phase may
                    // report too much but never too little.
                    if (meet(a, b) && take(a, b)) ASSERT_TRUE(paired) << "step " << step << ": " << i << " and " << j << " meet";
                    if (!take(a, b)) ASSERT_FALSE(paired) << "layers " << a.layer << " and " << b.layer << " ignore each other";
                }
        }
        // Queries see the boxes of every layer.
        const Box probe = [] {
            Box b;
            place(b, btVector3(0, 0, 0));
            // Widens the probe to 2.4 either side of the origin in x and z, leaving its height
            // alone.
            b.min -= btVector3(2, 0, 2);
            b.max += btVector3(2, 0, 2);
            return b;
        }();
        Collect inBox;
        broadphase.aabbTest(probe.min, probe.max, inBox);
        const btVector3 from(-10, 0, 0.1f), to(10, 0, 0.1f);
        RayCollect onRay(from, to);
        broadphase.rayTest(from, to, onRay);
        for (const Box& b : boxes) {
            if (!b.proxy) continue;
            if (meet(b, probe)) EXPECT_TRUE(inBox.found.count(b.proxy)) << "layer " << b.layer;
            // The ray runs along x at height 0, which every box spans from -0.9 to 0.9, so y needs
            // no check.
            const bool crossed = b.min.z() <= 0.1f && b.max.z() >= 0.1f;
            if (crossed) EXPECT_TRUE(onRay.found.count(b.proxy)) << "layer " << b.layer;
        }
        for (Box& b : boxes)
            if (b.proxy) broadphase.destroyProxy(b.proxy, nullptr);
        // Destroying a proxy has to take its pairs along, so none may be left.
        EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    }
}

TEST(LayeredBroadphase, DropsAPairOnceTheBoxesPartAndGivesProxiesRisingIds) {
    LayeredBroadphase broadphase;
    Box a, b;
    a.layer = 0;
    b.layer = 2;
    place(a, btVector3(0, 0, 0));
    place(b, btVector3(0.5f, 0, 0));
    a.proxy = broadphase.createProxy(a.min, a.max, 0, nullptr, 1 << a.layer, kMasks[a.layer], nullptr);
    b.proxy = broadphase.createProxy(b.min, b.max, 0, nullptr, 1 << b.layer, kMasks[b.layer], nullptr);
    EXPECT_LT(a.proxy->m_uniqueId, b.proxy->m_uniqueId);
    // The pair is there as soon as the second proxy is made, before any call to
    // calculateOverlappingPairs: the boxes span -0.4 to 0.4 and 0.1 to 0.9 in x.
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 1);
    place(b, btVector3(5, 0, 0));
    broadphase.setAabb(b.proxy, b.min, b.max, nullptr);
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    // Coming back has to form the pair afresh after it was dropped.
    place(b, btVector3(0.2f, 0, 0));
    broadphase.setAabb(b.proxy, b.min, b.max, nullptr);
    broadphase.calculateOverlappingPairs(nullptr);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 1);
    broadphase.destroyProxy(b.proxy, nullptr);
    EXPECT_EQ(broadphase.getOverlappingPairCache()->getNumOverlappingPairs(), 0);
    broadphase.destroyProxy(a.proxy, nullptr);
}

}  // namespace
