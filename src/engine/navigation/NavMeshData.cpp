/*
 * Owns a Detour mesh with its query object and answers nearest-point questions on it. adopt() must
 * succeed first; until then the point queries return false and the polygon count is 0. Both
 * searches share one filter, so they see the same polygons.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

namespace engine {

// A polygon passes when it has at least one included flag, so one with flag 0 never does.
NavMeshData::NavMeshData() : filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(NavWalk | NavOffMeshLink);
    filter_->setExcludeFlags(0);
}

NavMeshData::~NavMeshData() {
    // The query refers to the mesh, so it is freed first.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

bool NavMeshData::adopt(unsigned char* tileData, int size, const NavMeshSettings& settings, const Vector3& min,
                        const Vector3& max) {
    dtNavMesh* mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands tileData to the mesh once init succeeds. Before that it is freed by
    // hand; in the later failure branch, freeing the mesh frees it too.
    if (!mesh || dtStatusFailed(mesh->init(tileData, size, DT_TILE_FREE_DATA))) {
        dtFree(tileData);
        dtFreeNavMesh(mesh);
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return false;
    }
    // Members are set only after both objects work, so a failed call leaves them unchanged.
    mesh_ = mesh;
    query_ = query;
    settings_ = settings;
    min_ = min;
    max_ = max;
    return true;
}

int NavMeshData::polygonCount() const {
    if (!mesh_) return 0;
    int n = 0;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

bool NavMeshData::nearestPoint(const Vector3& p, const Vector3& halfExtents, Vector3& out) const {
    if (!query_) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Finding no polygon still counts as success in Detour and leaves ref at 0, hence the second
    // test.
    if (dtStatusFailed(query_->findNearestPoly(center, ext, filter_.get(), &ref, nearest)) || !ref) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavMeshData::pointUnder(const Vector3& p, float maxHorizontal, float maxVertical, Vector3& out) const {
    if (!query_) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    bool overPoly = false;
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {maxHorizontal, maxVertical, maxHorizontal};
    if (dtStatusFailed(query_->findNearestPoly(center, ext, filter_.get(), &ref, nearest, &overPoly)) || !ref) return false;
    // Detour may answer a polygon whose nearest point lies outside the search box: check it here.
    const float dx = nearest[0] - p.x, dz = nearest[2] - p.z;
    // Also rounds the square box to a circle: with maxHorizontal 0.5, a point 0.4 away in both x
    // and z is about 0.57 off and is refused.
    if (std::sqrt(dx * dx + dz * dz) > maxHorizontal + 1e-4f || std::abs(nearest[1] - p.y) > maxVertical) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

}  // namespace engine
