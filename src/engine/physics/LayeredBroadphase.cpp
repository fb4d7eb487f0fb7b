/*
 * Files every proxy's bounding volume in one of 33 trees, picked by its filter group, and keeps
 * the pair cache in step with those volumes. Creating a proxy, or moving one far enough to be
 * re-filed, searches the trees at once for new neighbours. Pairs that have come apart stay in the
 * cache until calculateOverlappingPairs sweeps them out, which it does only when a volume has been
 * re-filed since the last sweep. Ray and box queries walk all the trees and leave filtering to
 * their callbacks.
 */
#include "engine/physics/LayeredBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <bit>
#include <new>

namespace engine {
namespace {

// Turns each leaf met by a tree walk into a pair with `self`. A proxy's own leaf can lie in a
// searched tree, hence the identity check. Meeting a known neighbour again adds no duplicate,
// because the hashed cache returns the existing pair.
struct PairFinder : btDbvt::ICollide {
    PairFinder(btOverlappingPairCache& p, btBroadphaseProxy& s) : pairs(p), self(s) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btBroadphaseProxy*>(leaf->data);
        if (other != &self) pairs.addOverlappingPair(&self, other);
    }
    btOverlappingPairCache& pairs;
    btBroadphaseProxy& self;
};

// Hands every leaf a tree walk reaches to a ray or box query's callback.
template <class Callback>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(Callback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    Callback& callback;
};

}  // namespace

LayeredBroadphase::LayeredBroadphase() : pairs_(std::make_unique<btHashedOverlappingPairCache>()) {}

LayeredBroadphase::~LayeredBroadphase() = default;

// Maps a group with exactly one bit to that bit's position: 8 gives tree 3. Groups such as 0 or 6
// (two bits) go to the extra tree 32. The cast is needed because the bit functions take unsigned
// types only, and bit 31 makes the int negative.
int LayeredBroadphase::treeOf(int group) {
    const auto bits = static_cast<unsigned>(group);
    return std::popcount(bits) == 1 ? std::countr_zero(bits) : kLayers;
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int, void* userPtr,
                                                  int collisionFilterGroup, int collisionFilterMask, btDispatcher*) {
    // The memory comes from Bullet's aligned allocator because the proxy holds btVector3 members,
    // so destroyProxy must pair it with an explicit destructor call and btAlignedFree, not delete.
    auto* proxy = new (btAlignedAlloc(sizeof(Proxy), 16)) Proxy(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    proxy->m_uniqueId = ++nextId_;
    proxy->tree = treeOf(collisionFilterGroup);
    proxy->leaf = trees_[proxy->tree].insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    // The leaf must be filed first, as the search uses its volume. moved_ stays as it is: a new
    // proxy cannot drive an existing pair apart.
    findPairs(*proxy);
    return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<Proxy*>(absProxy);
    trees_[proxy->tree].remove(proxy->leaf);
    // The cache holds raw proxy pointers, so the pairs must go before the memory is freed.
    pairs_->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    proxy->~Proxy();
    btAlignedFree(proxy);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher*) {
    auto* proxy = static_cast<Proxy*>(absProxy);
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    btDbvt& tree = trees_[proxy->tree];
    bool refiled = false;
    // Compares with the filed volume, which may be larger than the last exact box. No contact with
    // it counts as a jump, and the new box is then filed without margin or prediction.
    if (Intersect(proxy->leaf->volume, volume)) {
        // Moving: the new volume reaches ahead along the motion, by the prediction times half its size.
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        // For a box 2 wide and a prediction of 0.5 the reach is 2 / 2 * 0.5 = 0.5, turned negative
        // when the box moves towards -x. An axis without motion keeps the positive reach.
        btVector3 velocity((proxy->m_aabbMax - proxy->m_aabbMin) / 2 * prediction_);
        if (delta[0] < 0) velocity[0] = -velocity[0];
        if (delta[1] < 0) velocity[1] = -velocity[1];
        if (delta[2] < 0) velocity[2] = -velocity[2];
        // Returns false and leaves the tree alone while the filed volume still contains the new
        // box.
        refiled = tree.update(proxy->leaf, volume, velocity, gDbvtMargin);
    } else {
        tree.update(proxy->leaf, volume);  // teleported
        refiled = true;
    }
    // The exact box is stored even without re-filing, since getAabb and the next call's motion
    // delta read it.
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (!refiled) return;
    moved_ = true;
    findPairs(*proxy);
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

// Searches with the filed volume, the same one dropApartPairs tests, so both agree on what meets.
// A mask of 5 searches trees 0 and 2, then tree 32; a proxy that itself sits in tree 32 searches
// them all.
void LayeredBroadphase::findPairs(Proxy& proxy) {
    PairFinder finder(*pairs_, proxy);
    const btDbvtVolume& volume = proxy.leaf->volume;
    const auto mask = static_cast<unsigned>(proxy.m_collisionFilterMask);
    for (int t = 0; t < kLayers; ++t)
        if (((mask >> t) & 1u) || proxy.tree == kLayers) trees_[t].collideTV(trees_[t].m_root, volume, finder);
    trees_[kLayers].collideTV(trees_[kLayers].m_root, volume, finder);
}

void LayeredBroadphase::dropApartPairs(btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = pairs_->getOverlappingPairArray();
    // The index advances only past pairs that are kept. With five pairs, removing number 1 moves
    // number 4 into its place, and that one is tested next.
    for (int i = 0; i < pairs.size();) {
        const auto* a = static_cast<const Proxy*>(pairs[i].m_pProxy0);
        const auto* b = static_cast<const Proxy*>(pairs[i].m_pProxy1);
        if (Intersect(a->leaf->volume, b->leaf->volume)) {
            ++i;
            continue;
        }
        // The last pair takes this one's place.
        pairs_->removeOverlappingPair(pairs[i].m_pProxy0, pairs[i].m_pProxy1, dispatcher);
    }
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Without a re-filed volume no pair can have come apart, so the sweep is skipped.
    if (!moved_) return;
    moved_ = false;
    dropApartPairs(dispatcher);
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
    // Leaves arrive tree by tree, not sorted by distance. The box corners widen the ray for swept
    // shapes and are zero for a plain ray. rayStack_ is reused between calls, so only one ray may
    // be walked at a time.
    LeafVisitor<btBroadphaseRayCallback> visitor(rayCallback);
    for (btDbvt& tree : trees_)
        tree.rayTestInternal(tree.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                             rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, visitor);
}

// Reports candidates by filed volume, so an object's exact box may still lie outside the bounds.
void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    LeafVisitor<btBroadphaseAabbCallback> visitor(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& tree : trees_) tree.collideTV(tree.m_root, bounds, visitor);
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtVolume bounds;
    bool any = false;
    for (const btDbvt& tree : trees_) {
        // Empty trees have no root. The first root found is copied rather than merged, because
        // `bounds` starts uninitialised; with no proxies at all the result is a zero-size box at
        // the origin.
        if (!tree.m_root) continue;
        if (any)
            Merge(bounds, tree.m_root->volume, bounds);
        else
            bounds = tree.m_root->volume;
        any = true;
    }
    if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}

}  // namespace engine
