#pragma once
// The navigation mesh of a stage: built with Recast from the static solid colliders of its object
// and everything below it (the ground and the obstacles), for the agent size in `settings`. One
// crowd (DetourCrowd) moves the agents standing on it.
//
// It is built at the first need after the component wakes (an agent being placed, or the next
// frame), or at once with build(). A failed build logs why and leaves an empty mesh: agents then
// find no mesh under them.
#include <memory>

#include "engine/navigation/NavMeshSettings.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class NavMeshData;
class NavCrowd;

class NavMesh : public Component {
public:
    NavMeshSettings settings;
    // Add a ground rectangle at height 0 under the colliders' extent (unless a collider on the
    // "Ground" layer is the ground).
    bool groundFromBounds = true;

    NavMesh();
    ~NavMesh() override;

    static void reflect(Reflector<NavMesh>& r) {
        r.field("settings", &NavMesh::settings).field("groundFromBounds", &NavMesh::groundFromBounds);
    }

    // Builds (or rebuilds) now; false when the build failed (the mesh is then empty).
    bool build();
    void ensureBuilt();
    // Starts building, on a worker thread, the mesh build() would make now from this object's
    // colliders (a stage template not yet played asks ahead); a later build() of the same geometry
    // takes it (NavMeshBuilder).
    void prepare() const;
    bool built() const { return built_; }
    bool empty() const;
    int polygonCount() const;
    // The nearest mesh point within maxDistance of `source`.
    bool samplePosition(const Vector3& source, float maxDistance, Vector3& hit);
    // Room in the crowd for `count` agents, made now (building the mesh if it is not yet built) and
    // kept through rebuilds. A scene that knows how many fighters it holds asks before they walk.
    void reserveAgents(int count);
    int crowdCapacity() const;

    NavMeshData* data() const { return data_.get(); }
    NavCrowd* crowd() const { return crowd_.get(); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    int startingCrowd() const;

    std::unique_ptr<NavMeshData> data_;
    std::unique_ptr<NavCrowd> crowd_;
    int reserved_ = 0;
    bool built_ = false;
    bool registered_ = false;
};

}  // namespace engine
