/*
 * Ties agents to the crowds of the scene's meshes and carries motion between crowds and objects.
 * Each update() first lets meshes build, then passes object and parameter changes into the crowds,
 * steps the crowds, and writes the results back to the objects. place() binds an agent to a mesh
 * and a crowd slot, and detach() undoes it; mesh and agent events go through these two. A null
 * mesh_ means the agent is off the mesh, and the per-frame steps skip it.
 */
#include "engine/navigation/NavMeshSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

float horizontalDistance(const Vector3& a, const Vector3& b) { return glm::length(Vector2(a.x - b.x, a.z - b.z)); }

// Removes every occurrence, which matters for enabledThisFrame_, where repeated addAgent() calls
// in one frame list an agent more than once.
template <class T> void eraseValue(std::vector<T*>& v, T* value) { v.erase(std::remove(v.begin(), v.end(), value), v.end()); }

}  // namespace

// The agents are not owned here, so they are only cut loose: no crowd slot is released and no body
// handed back, unlike in detach().
NavMeshSystem::~NavMeshSystem() {
    for (NavMeshAgent* a : agents_) {
        a->mesh_ = nullptr;
        a->index_ = -1;
        a->registered_ = false;
    }
}

void NavMeshSystem::onAnimate(Scene&, float dt) { update(dt); }

NavMesh* NavMeshSystem::build(GameObject& root, const NavMeshSettings& settings) {
    NavMesh* mesh = root.getComponent<NavMesh>();
    if (!mesh) mesh = root.addComponent<NavMesh>();
    mesh->settings = settings;
    mesh->build();
    return mesh;
}

// Bounds are widened by 1 on each side and height is ignored: a mesh from x 0 to 10 accepts x from
// -1 to 11. Meshes without data are passed over.
NavMesh* NavMeshSystem::meshAt(const Vector3& p) const {
    for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it) {
        const NavMeshData* d = (*it)->data();
        if (!d) continue;
        const Vector3& lo = d->boundsMin();
        const Vector3& hi = d->boundsMax();
        if (p.x >= lo.x - 1 && p.x <= hi.x + 1 && p.z >= lo.z - 1 && p.z <= hi.z + 1) return *it;
    }
    return nullptr;
}

// Adding a mesh twice keeps one entry. The retry runs over a copy of the list, so changes to it
// during place() cannot break the loop, and the frame check keeps a list from an earlier frame
// out.
void NavMeshSystem::addMesh(NavMesh& mesh) {
    if (std::find(meshes_.begin(), meshes_.end(), &mesh) == meshes_.end()) meshes_.push_back(&mesh);
    // Agents enabled earlier in this frame (objects created before their stage) get their chance.
    if (enabledFrame_ == scene_.clock().frameCount)
        for (NavMeshAgent* a : std::vector<NavMeshAgent*>(enabledThisFrame_))
            if (a->registered_ && !a->mesh_) place(*a);
}

// Must run while the mesh still has its crowd, because detach() releases the slots through it.
void NavMeshSystem::removeMesh(NavMesh& mesh) {
    for (NavMeshAgent* a : agents_)
        if (a->mesh_ == &mesh) detach(*a);
    eraseValue(meshes_, &mesh);
}

// Call before the old crowd goes, and follow with meshBuilt() before another mesh changes: the
// list is cleared here and holds the agents of one mesh at a time.
void NavMeshSystem::meshChanging(NavMesh& mesh) {
    detached_.clear();
    for (NavMeshAgent* a : agents_)
        if (a->mesh_ == &mesh) {
            detach(*a);
            detached_.push_back(a);
        }
}

void NavMeshSystem::meshBuilt(NavMesh&) {
    std::vector<NavMeshAgent*> again;
    // Swapping leaves detached_ empty and free for use while place() runs.
    again.swap(detached_);
    for (NavMeshAgent* a : again)
        if (a->registered_) place(*a);
}

void NavMeshSystem::addAgent(NavMeshAgent& agent) {
    if (!agent.registered_) {
        agents_.push_back(&agent);
        agent.registered_ = true;
    }
    // The first agent enabled in a new frame empties the list of the previous one. The starting
    // value ~0 makes the very first call do so too.
    if (enabledFrame_ != scene_.clock().frameCount) {
        enabledFrame_ = scene_.clock().frameCount;
        enabledThisFrame_.clear();
    }
    enabledThisFrame_.push_back(&agent);
    place(agent);
}

// Detaches first, while mesh and slot are known, then drops the agent from all three lists so that
// none keeps a pointer to it.
void NavMeshSystem::removeAgent(NavMeshAgent& agent) {
    detach(agent);
    eraseValue(agents_, &agent);
    eraseValue(enabledThisFrame_, &agent);
    eraseValue(detached_, &agent);
    agent.registered_ = false;
}

// Also fine for an agent off the mesh, where it just resets fields. The destination is kept and
// arrived_ cleared, so a later place() sets off for it again.
void NavMeshSystem::detach(NavMeshAgent& agent) {
    if (agent.mesh_) driveBody(agent, false);
    if (agent.mesh_ && agent.mesh_->crowd()) agent.mesh_->crowd()->remove(agent.index_);
    agent.mesh_ = nullptr;
    agent.index_ = -1;
    agent.arrived_ = false;
}

// Tries the newest mesh first and falls back to older ones when the point is not on it or its
// crowd has no room. On false the agent is left detached, even if it was on a mesh before.
bool NavMeshSystem::place(NavMeshAgent& agent) {
    detach(agent);
    // Indexing stays valid if meshes_ grows during a build, where iterators would not.
    for (size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->ensureBuilt();
    const Vector3 at = agent.transform().position() - Vector3(0, agent.baseOffset, 0);
    // The lower limits let tiny agents find the mesh: radius 0 still searches 0.05 across, and
    // height 0 searches 0.25 up and down, while height 2 searches 1.
    const float across = std::max(agent.radius, 0.05f);
    const float upDown = std::max(agent.height * 0.5f, 0.25f);
    for (auto it = meshes_.rbegin(); it != meshes_.rend(); ++it) {
        NavMesh* m = *it;
        Vector3 point;
        if (!m->data() || !m->crowd() || !m->data()->pointUnder(at, across, upDown, point)) continue;
        const NavAgentParams params = agent.params();
        const int index = m->crowd()->add(point, params);
        if (index < 0) {
            logWarn("navmesh \"{}\": no room in its crowd for {}", m->gameObject()->name, agent.gameObject()->name);
            continue;
        }
        agent.mesh_ = m;
        agent.index_ = index;
        agent.applied_ = params;
        driveBody(agent, true);
        moveOnMesh(agent, m->crowd()->position(index));
        if (agent.hasDestination_) m->crowd()->setTarget(index, agent.destination_);
        return true;
    }
    return false;
}

// An agent on the mesh moves its object's body kinematically; off it the physics has the body again.
void NavMeshSystem::driveBody(NavMeshAgent& agent, bool driven) {
    if (Rigidbody* body = agent.gameObject()->getComponent<Rigidbody>()) body->setDrivenByAgent(driven);
}

void NavMeshSystem::syncIn(NavMeshAgent& agent) {
    const NavAgentParams params = agent.params();
    if (!(params == agent.applied_)) {
        agent.mesh_->crowd()->setParams(agent.index_, params);
        agent.applied_ = params;
    }
    // The crowd owns the position; a move by code beyond a small distance is a teleport.
    const Vector3 p = agent.transform().position();
    // Compares with what was last written, not with the crowd's point, since baseOffset and a kept
    // height make those differ. With radius 0.3 the limit is 0.5: a shift of 0.4 is overwritten by
    // syncOut(), one of 0.6 re-places the agent.
    if (horizontalDistance(p, agent.written_) > std::max(agent.radius, 0.5f) ||
        std::abs(p.y - agent.written_.y) > std::max(agent.height * 0.5f, 0.25f))
        place(agent);
}

// The mesh floor is a voxel approximation: an object within half a voxel of it keeps its height, so a
// fighter put at exactly 0 on flat ground stays there.
void NavMeshSystem::moveOnMesh(NavMeshAgent& agent, const Vector3& meshPoint) {
    Transform& t = agent.transform();
    Vector3 p = meshPoint + Vector3(0, agent.baseOffset, 0);
    const float y = t.position().y;
    // With cellHeight 0.2 the limit is 0.1: an object at 0 over a mesh point at 0.08 stays at 0,
    // over one at 0.15 it moves to 0.15.
    if (std::abs(y - p.y) < agent.mesh_->settings.cellHeight * 0.5f) p.y = y;
    t.setPosition(p);
    // Read back rather than copied from p, so that syncIn() compares against what position()
    // really returns.
    agent.written_ = t.position();
}

void NavMeshSystem::syncOut(NavMeshAgent& agent, float dt) {
    NavCrowd& crowd = *agent.mesh_->crowd();
    Transform& t = agent.transform();
    moveOnMesh(agent, crowd.position(agent.index_));
    const Vector3 v = crowd.velocity(agent.index_);
    // Below 0.1 the direction is too unsteady to face. Dropping v.y keeps the object from tilting
    // on slopes. At 120 degrees per second and a dt of 0.02 it turns at most 2.4 degrees.
    if (agent.angularSpeed > 0 && glm::length(Vector2(v.x, v.z)) > 0.1f)
        t.setRotation(rotateTowards(t.rotation(), lookRotation(Vector3(v.x, 0, v.z)), agent.angularSpeed * dt));
    if (agent.hasDestination_ && !agent.arrived_ && crowd.hasTarget(agent.index_)) {
        bool complete = false;
        const float left = crowd.remainingDistance(agent.index_, complete);
        // The floor of 0.01 lets an agent with stoppingDistance 0 arrive without hitting the point
        // exactly.
        if (complete && left <= std::max(agent.stoppingDistance, 0.01f)) {
            crowd.stop(agent.index_);
            agent.arrived_ = true;
        }
    }
}

// A crowd of a thousand agents, their objects and their crowd slots lie all over memory and are
// out of the cache by the time they are synced: the agent is asked for some slots ahead, its object
// and slot (read through the agent) half as far ahead.
void NavMeshSystem::prefetchAgent(size_t i) const {
    // At i = 0 this asks for agent 8 and for the object and slot of agent 4. Prefetching is a hint
    // and changes no result.
    constexpr size_t kAgentAhead = 8, kObjectAhead = 4;
    if (i + kAgentAhead < agents_.size()) __builtin_prefetch(agents_[i + kAgentAhead]);
    if (i + kObjectAhead >= agents_.size()) return;
    const NavMeshAgent& a = *agents_[i + kObjectAhead];
    __builtin_prefetch(&a.transform());
    if (a.mesh_ && a.mesh_->crowd()) a.mesh_->crowd()->prefetch(a.index_);
}

void NavMeshSystem::update(float dt) {
    for (size_t i = 0; i < meshes_.size(); ++i) meshes_[i]->ensureBuilt();
    // Written this way a NaN step is refused as well as zero. Meshes are still built while time
    // stands still.
    if (!(dt > 0)) return;
    for (size_t i = 0; i < agents_.size(); ++i) {
        prefetchAgent(i);
        if (agents_[i]->mesh_) syncIn(*agents_[i]);
    }
    for (NavMesh* m : meshes_)
        if (m->crowd()) m->crowd()->update(dt);
    for (size_t i = 0; i < agents_.size(); ++i) {
        prefetchAgent(i);
        // mesh_ is tested again because syncIn() may have re-placed the agent without finding a
        // mesh.
        if (agents_[i]->mesh_) syncOut(*agents_[i], dt);
    }
}

}  // namespace engine
