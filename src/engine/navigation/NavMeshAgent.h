#pragma once
// An agent walking on the navigation mesh under it (DetourCrowd). While enabled and on the mesh it
// moves its object each frame (after the updates and routines, before the animators); disabled, it
// leaves the object to physics. Enabling it places it on the mesh point under the object when one
// lies within its radius across and half its height up or down; otherwise it is enabled but not on
// the mesh (isOnNavMesh() false) until it is enabled again or warped. Moving the object by code by
// more than the agent's radius (or half a metre) re-places it there; smaller moves are overridden.
#include "engine/core/Math.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class NavMesh;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120;  // degrees per second the object turns towards its motion; 0 leaves it
    float acceleration = 8;
    float stoppingDistance = 0;
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;
    bool autoTraverseOffMeshLink = true;
    int obstacleAvoidanceType = 1;  // 0 none, 1 low, 2 medium, 3 good, 4 high

    static void reflect(Reflector<NavMeshAgent>& r) {
        r.field("speed", &NavMeshAgent::speed)
            .field("angularSpeed", &NavMeshAgent::angularSpeed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .field("radius", &NavMeshAgent::radius)
            .field("height", &NavMeshAgent::height)
            .field("baseOffset", &NavMeshAgent::baseOffset)
            .field("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink)
            .field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
    }

    bool isOnNavMesh() const;
    // Heads for the mesh point nearest to `target`; false (and nothing changes) when the agent is not
    // on the mesh or no mesh point is near the target. Stops within stoppingDistance of it.
    bool setDestination(const Vector3& target);
    const Vector3& destination() const { return destination_; }
    // Drops the path and stands still where it is.
    void resetPath();
    // Moves the object to `position` and places the agent there; false when it is off the mesh.
    bool warp(const Vector3& position);

    bool hasPath() const;
    bool pathPending() const;
    // Path length left to the destination; infinity while unknown, 0 without a destination.
    float remainingDistance() const;
    Vector3 velocity() const;
    NavMesh* navMesh() const { return mesh_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class NavMeshSystem;
    NavAgentParams params() const;

    NavMesh* mesh_ = nullptr;
    int index_ = -1;
    NavAgentParams applied_;
    Vector3 written_{0.0f};
    Vector3 destination_{0.0f};
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool registered_ = false;
};

}  // namespace engine
