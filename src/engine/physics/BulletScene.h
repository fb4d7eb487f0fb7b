#pragma once
// The Bullet side of a PhysicsWorld (engine-internal: includes Bullet). Keeps one slot per registered
// collider and body, builds and re-files their Bullet objects, mirrors transforms in before a step
// and out after it, and answers queries.
//
// Slot layout:
//   a solid collider of a body     a child shape of the body's btRigidBody (no object of its own)
//   a solid collider without body  its own static btCollisionObject
//   a trigger                      its own btPairCachingGhostObject (contact response off), placed
//                                  from its transform, also when it sits below a body
// Collision objects carry (kind, slot) in their user indices.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "engine/physics/ColliderShape.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMatrix.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

class BulletScene {
public:
    enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

    // The fields a step reads for every collider come first.
    struct ColliderSlot {
        Collider* collider = nullptr;
        const GameObject* owner = nullptr;  // the collider's object
        const GameObject* parent = nullptr;  // the object's parent when the home was found
        int home = -1;  // body slot, -1 when static
        uint32_t generation = 0;
        bool trigger = false;
        bool member = false;  // a child shape of its home body
        bool built = false;
        bool inWorld = false;
        // The shape as built equals itself (no NaN), so an unscaled shape and scale equal to the ones
        // it was scaled from give it again.
        bool shapeComparable = false;
        int layer = 0;
        uint32_t layerStamp = 0;
        uint64_t placedStamp = ~0ull;  // world stamp at the last placement (own objects)
        uint64_t localStamp = ~0ull;   // stamps between the collider's object and its body (members)
        uint64_t scaleStamp = ~0ull;   // world stamp when `scale` was read
        Vector3 scale{1.0f};           // the object's lossy scale at `scaleStamp`
        std::unique_ptr<btCollisionObject> object;
        ColliderShape shape;  // scaled, as built
        ColliderShape unscaled;  // an unscaled shape and scale that `shape` equals once scaled
        Vector3 unscaledScale{1.0f};
        btTransform centerPose = btTransform::getIdentity();  // the shape's centre in its object (own objects)
        std::unique_ptr<btCollisionShape> btShape;
    };

    struct Member {
        int slot;
        uint32_t generation;
    };

    struct BodySlot {
        Rigidbody* body = nullptr;
        GameObject* owner = nullptr;  // the body's object
        uint32_t generation = 0;
        std::vector<int> homed;           // slots of the colliders homed here, ascending
        std::vector<Member> builtOrder;   // child index -> collider, as last built
        std::vector<std::unique_ptr<btCollisionShape>> childShapes;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btMotionState> motion;
        std::unique_ptr<btRigidBody> rb;
        btTransform offset = btTransform::getIdentity();  // object pose -> Bullet body pose
        bool dirty = true;
        bool inWorld = false;
        bool hasSolids = false;
        // Settings as applied to Bullet.
        float mass = -1;
        bool kinematic = false;
        bool gravity = true;
        int constraints = -1;
        int layer = 0;
        uint32_t layerStamp = 0;
        uint64_t syncedStamp = ~0ull;
        // The Bullet pose the object was last written from after a step, and the object's world stamp
        // right after that write (~0 before the first write).
        btTransform writtenPose = btTransform::getIdentity();
        uint64_t writtenStamp = ~0ull;
    };

    explicit BulletScene(LayerMatrix& matrix);
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    int addCollider(Collider& c);
    void removeCollider(int slot);
    int addBody(Rigidbody& b);
    void removeBody(int slot);

    // Mirrors the scene into Bullet: homes, shapes, layers, settings, teleports, forces.
    void syncIn();
    void stepSimulation(float step);
    // Mirrors Bullet into the scene: body poses and velocities (with drag), then places triggers.
    void syncOut(float step);

    void setGravity(const Vector3& g);
    Vector3 gravity() const;
    // Whether pairs of static and kinematic solids are left out of the broad phase (the default).
    void setSkipsInertPairs(bool skip);
    // Whether the broad phase stretches the volumes of moving objects ahead of them (the default).
    void setPredictsMotion(bool predict);
    // Whether a pose equal to the bit to the one in place is neither written again nor re-filed in the
    // broad phase (the default).
    void setSkipsUnchangedPoses(bool skip) { skipsUnchangedPoses_ = skip; }
    int pairCount() const;

    const ColliderSlot* colliderSlot(int slot) const;
    ColliderSlot* colliderSlot(int slot);
    const BodySlot* bodySlot(int slot) const;
    int colliderSlotCount() const { return static_cast<int>(colliders_.size()); }
    // The collider slot of a contact on a Bullet object (childIndex from the contact or ray), or -1.
    int colliderAt(const btCollisionObject* object, int childIndex) const;
    Rigidbody* bodyOfCollider(int slot) const;
    // Dynamic (non-kinematic) bodies only.
    bool isDynamic(const btCollisionObject* object) const;
    LayerMatrix& matrix() { return matrix_; }
    btDiscreteDynamicsWorld& world() { return *world_; }
    const btDiscreteDynamicsWorld& world() const { return *world_; }

    bool raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                 LayerMask mask, bool hitTriggers) const;
    void overlapSphere(const Vector3& center, float radius, LayerMask mask, bool includeTriggers,
                       std::vector<int>& slots) const;

    int activeBodyCount() const;
    int activeColliderCount() const;

private:
    class Lineage;
    void rehome();
    int findHome(const Collider& c) const;
    void assignHome(int slot, int home);
    void setHome(int slot, int home);
    void refreshCollider(int slot);
    void buildOwnObject(ColliderSlot& s, int slot);
    void dropOwnObject(ColliderSlot& s);
    btTransform ownObjectPose(const ColliderSlot& s, const Lineage& line);
    void placeOwnObject(ColliderSlot& s, const Lineage& line, uint64_t stamp);
    void refreshScale(ColliderSlot& s, const Lineage& line, uint64_t stamp);
    bool shapeUnchanged(ColliderSlot& s, const ColliderShape& unscaled);
    void prefetchCollider(size_t ahead) const;
    void prefetchBody(size_t ahead) const;
    void refreshBody(int slot);
    void rebuildBody(BodySlot& b, int slot);
    void applySettings(BodySlot& b);
    void removeFromWorld(BodySlot& b);
    void teleportBody(BodySlot& b, const Lineage& line, uint64_t stamp);
    bool restsWhereWritten(const BodySlot& b, const Transform& t) const;
    void writePose(BodySlot& b, Transform& t);
    btTransform objectPose(const GameObject& o) const;
    int bodyLayer(const BodySlot& b) const;

    LayerMatrix& matrix_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btGhostPairCallback> ghostCallback_;
    std::unique_ptr<btOverlapFilterCallback> pairFilter_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btSphereShape> placeholder_;

    std::vector<ColliderSlot> colliders_;
    std::vector<int> freeColliders_;
    std::vector<BodySlot> bodies_;
    std::vector<int> freeBodies_;
    struct HomeObject {
        const GameObject* object;
        int slot;
    };
    std::vector<HomeObject> homeObjects_;  // rehome's scratch: home objects, ordered by address
    // The last own object's pose worked out in a pass over the colliders, with what it came from.
    struct PlacedPose {
        const GameObject* parent = nullptr;
        uint64_t parentStamp = 0;
        Vector3 localPosition{0.0f};
        Quaternion localRotation{1, 0, 0, 0};
        Vector3 center{0.0f};
        btTransform pose;
    };
    PlacedPose lastPlaced_;
    bool homesDirty_ = false;
    bool skipsUnchangedPoses_ = true;
};

}  // namespace engine
