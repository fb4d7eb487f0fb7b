/*
 * Passes an agent's orders and questions to the crowd of the mesh it stands on, where index_
 * identifies it. The calls check isOnNavMesh before using the crowd, since mesh_ or its crowd may
 * be null. The destination and the two flags beside it are held here, so an arrived agent is
 * answered differently from one under way.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <limits>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/scene/Scene.h"

namespace engine {

NavAgentParams NavMeshAgent::params() const {
    NavAgentParams p;
    p.radius = radius;
    p.height = height;
    p.maxSpeed = speed;
    p.maxAcceleration = acceleration;
    p.avoidance = obstacleAvoidanceType;
    p.offMeshLinks = autoTraverseOffMeshLink;
    return p;
}

bool NavMeshAgent::isOnNavMesh() const { return mesh_ && mesh_->crowd() && mesh_->crowd()->onMesh(index_); }

bool NavMeshAgent::setDestination(const Vector3& target) {
    if (!isOnNavMesh()) return false;
    NavCrowd& crowd = *mesh_->crowd();
    const Vector3 here = crowd.position(index_);
    // Distance here ignores height. With stoppingDistance 2, an arrived agent given a target 1.5
    // away stays arrived and just records the new destination, without asking the crowd for a
    // path.
    if (arrived_ && glm::length(Vector2(target.x - here.x, target.z - here.z)) <= stoppingDistance) {
        destination_ = target;
        return true;
    }
    // The crowd is asked before any field changes, so a refused target leaves the previous
    // destination in force.
    if (!crowd.setTarget(index_, target)) return false;
    destination_ = target;
    hasDestination_ = true;
    arrived_ = false;
    return true;
}

void NavMeshAgent::resetPath() {
    hasDestination_ = false;
    arrived_ = false;
    if (isOnNavMesh()) mesh_->crowd()->stop(index_);
}

bool NavMeshAgent::warp(const Vector3& position) {
    transform().setPosition(position);
    // The object has already been moved at this point, even though an unregistered agent gets
    // false.
    if (!registered_) return false;
    return scene()->system<NavMeshSystem>().place(*this);
}

bool NavMeshAgent::hasPath() const { return isOnNavMesh() && hasDestination_ && !arrived_ && mesh_->crowd()->hasTarget(index_); }

bool NavMeshAgent::pathPending() const { return isOnNavMesh() && mesh_->crowd()->pathPending(index_); }

float NavMeshAgent::remainingDistance() const {
    if (!isOnNavMesh()) return std::numeric_limits<float>::infinity();
    if (!hasDestination_) return 0;
    const Vector3 here = mesh_->crowd()->position(index_);
    // Once arrived, the straight horizontal distance replaces the path length.
    if (arrived_) return glm::length(Vector2(destination_.x - here.x, destination_.z - here.z));
    bool complete = false;
    const float left = mesh_->crowd()->remainingDistance(index_, complete);
    // An incomplete length would make the destination look nearer than it is, so it is reported as
    // infinity.
    return complete ? left : std::numeric_limits<float>::infinity();
}

Vector3 NavMeshAgent::velocity() const { return isOnNavMesh() ? mesh_->crowd()->velocity(index_) : Vector3(0.0f); }

void NavMeshAgent::onEnable() {
    if (Scene* s = scene()) s->system<NavMeshSystem>().addAgent(*this);
}

void NavMeshAgent::onDisable() {
    if (!registered_) return;
    if (NavMeshSystem* system = scene() ? scene()->findSystem<NavMeshSystem>() : nullptr) system->removeAgent(*this);
    registered_ = false;
}

void NavMeshAgent::onDestroy() { onDisable(); }

KNOCKOUT_COMPONENT(NavMeshAgent);

}  // namespace engine
