#pragma once
// A broad phase with one tree of volumes per collision layer (a proxy's group is the bit of its
// layer). A proxy looks for new neighbours only in the trees of the layers its mask lists, so a
// crowd of objects that ignore each other (enemies, and the wall sensors they carry) costs no
// neighbour search among themselves however densely it packs; a single tree would be walked
// through the whole crowd at every re-filing.
//
// Volumes are kept as Bullet's own tree keeps its moving objects: fattened by a margin and, with a
// velocity prediction, stretched ahead along the motion, and re-filed only when the object leaves
// its volume. A pair lives while the two volumes meet. Proxies get increasing ids, as Bullet's
// broad phase gives them, which is what the ordered dispatch of pairs sorts by.
#include <btBulletCollisionCommon.h>

#include <memory>

namespace engine {

class LayeredBroadphase : public btBroadphaseInterface {
public:
    static constexpr int kLayers = 32;

    LayeredBroadphase();
    ~LayeredBroadphase() override;
    LayeredBroadphase(const LayeredBroadphase&) = delete;
    LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

    // How far a moving volume reaches ahead, in halves of its size (0: not at all).
    void setVelocityPrediction(btScalar prediction) { prediction_ = prediction; }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

private:
    struct Proxy : btBroadphaseProxy {
        using btBroadphaseProxy::btBroadphaseProxy;
        btDbvtNode* leaf = nullptr;
        int tree = 0;
    };

    static int treeOf(int group);
    // Pairs the proxy with every proxy of the layers it looks for whose volume meets its own.
    void findPairs(Proxy& proxy);
    // Drops the pairs whose two volumes no longer meet.
    void dropApartPairs(btDispatcher* dispatcher);

    btDbvt trees_[kLayers + 1];  // the last one holds proxies of no single layer, seen by all
    std::unique_ptr<btHashedOverlappingPairCache> pairs_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    btScalar prediction_ = 0;
    int nextId_ = 0;
    bool moved_ = false;
};

}  // namespace engine
