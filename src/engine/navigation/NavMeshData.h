#pragma once
// A built navigation mesh (Detour) with its query object. Empty when the build failed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// Polygon flags: every polygon is walkable; off-mesh links carry their own flag so that agents
// that do not traverse them can leave them out.
enum NavPolyFlags : uint16_t { NavWalk = 1, NavOffMeshLink = 2 };

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Takes over Detour tile data made by dtCreateNavMeshData; false when Detour refuses it.
    bool adopt(unsigned char* tileData, int size, const NavMeshSettings& settings, const Vector3& min, const Vector3& max);

    bool empty() const { return !mesh_; }
    int polygonCount() const;
    const NavMeshSettings& settings() const { return settings_; }
    const Vector3& boundsMin() const { return min_; }
    const Vector3& boundsMax() const { return max_; }

    // The nearest mesh point within a box of half extents around p (false when none).
    bool nearestPoint(const Vector3& p, const Vector3& halfExtents, Vector3& out) const;
    // The mesh point under (or near) p when it lies within maxHorizontal across and maxVertical up or
    // down: the test for "standing on the mesh".
    bool pointUnder(const Vector3& p, float maxHorizontal, float maxVertical, Vector3& out) const;

    // The height of a ground polygon whose corners and detail points all lie at one height, to the
    // bit (false for any other polygon): Detour's height anywhere on it is that height.
    bool flatHeight(unsigned int polyRef, float& y) const;

    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }

private:
    void findFlatPolygons();

    dtNavMesh* mesh_ = nullptr;
    // Per tile, per polygon: its one height, or NaN.
    std::vector<std::vector<float>> flatHeights_;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshSettings settings_;
    Vector3 min_{0.0f}, max_{0.0f};
};

}  // namespace engine
