#pragma once
// Navigation of one scene: the navigation meshes, their crowds and the agents on them. Reached with
// scene.system<NavMeshSystem>(). Each frame, in the animate phase (before the animators), every crowd
// is updated with the frame's scaled time step and the agents move their objects.
#include <cstdint>
#include <vector>

#include "engine/navigation/NavMeshSettings.h"
#include "engine/scene/Scene.h"

namespace engine {

class NavMesh;
class NavMeshAgent;

class NavMeshSystem : public SceneSystem {
public:
    explicit NavMeshSystem(Scene& scene) : scene_(scene) {}
    ~NavMeshSystem() override;

    void onAnimate(Scene& scene, float dt) override;
    int order() const override { return -50; }

    // Adds a NavMesh to `root` (or takes the one there), sets its settings and builds it now from the
    // static colliders below the root. The mesh goes with the root when it is destroyed.
    NavMesh* build(GameObject& root, const NavMeshSettings& settings = {});
    // The mesh an agent at `position` would use: the newest one whose bounds hold the point.
    NavMesh* meshAt(const Vector3& position) const;
    // One frame of agent motion (the animate phase calls it).
    void update(float dt);
    size_t agentCount() const { return agents_.size(); }

    // Called by the components.
    void addMesh(NavMesh& mesh);
    void removeMesh(NavMesh& mesh);
    void meshChanging(NavMesh& mesh);
    void meshBuilt(NavMesh& mesh);
    void addAgent(NavMeshAgent& agent);
    void removeAgent(NavMeshAgent& agent);
    bool place(NavMeshAgent& agent);

private:
    void detach(NavMeshAgent& agent);
    void driveBody(NavMeshAgent& agent, bool driven);
    void syncIn(NavMeshAgent& agent);
    void syncOut(NavMeshAgent& agent, float dt);
    void moveOnMesh(NavMeshAgent& agent, const Vector3& meshPoint);
    void prefetchAgent(size_t i) const;

    Scene& scene_;
    std::vector<NavMesh*> meshes_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshAgent*> detached_;
    uint64_t enabledFrame_ = ~0ull;
    std::vector<NavMeshAgent*> enabledThisFrame_;
};

}  // namespace engine
