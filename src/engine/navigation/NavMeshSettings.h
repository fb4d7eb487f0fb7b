#pragma once
// How a navigation mesh is built: the agent it is built for and the Recast voxel grid.
#include "engine/scene/Registry.h"

namespace engine {

// How Recast cuts the walkable area into polygons: monotone is the fastest (about half the time of
// watershed on a stage), watershed gives the fewest and roundest polygons.
enum class NavPartition { Monotone = 0, Watershed = 1, Layers = 2 };

struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float minRegionSize = 2.4f;  // islands smaller than this many metres across are dropped
    // Starting room of the mesh's crowd. 0 leaves it to the scene: as many agents as it reserves
    // (NavMesh::reserveAgents, e.g. a stage for its fighters), or kDefaultCrowd. A full crowd grows.
    int maxAgents = 0;
    static constexpr int kDefaultCrowd = 32;
    NavPartition partition = NavPartition::Monotone;

    static void reflect(Reflector<NavMeshSettings>& r) {
        r.field("agentRadius", &NavMeshSettings::agentRadius)
            .field("agentHeight", &NavMeshSettings::agentHeight)
            .field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
            .field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
            .field("cellSize", &NavMeshSettings::cellSize)
            .field("cellHeight", &NavMeshSettings::cellHeight)
            .field("minRegionSize", &NavMeshSettings::minRegionSize)
            .field("maxAgents", &NavMeshSettings::maxAgents)
            .field("partition", &NavMeshSettings::partition);
    }
};

}  // namespace engine
