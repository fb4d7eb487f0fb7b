/*
 * Owns one Detour mesh, made from a single tile, and answers questions about points and heights on
 * it. adopt() comes first: it wraps the tile, makes the query object and then records which ground
 * polygons are level. Until it succeeds, the lookups return false and the polygon count is 0. Both
 * point searches share the query object and the filter set up in the constructor, while
 * flatHeight() reads the recorded table without searching.
 */
#include "engine/navigation/NavMeshData.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

NavMeshData::NavMeshData() : filter_(std::make_unique<dtQueryFilter>()) {
    // Detour passes a polygon that has at least one included flag and no excluded one, so a
    // polygon with flags 0 is not found.
    filter_->setIncludeFlags(NavWalk | NavOffMeshLink);
    filter_->setExcludeFlags(0);
}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first. Both calls accept null, which covers an
    // object that never adopted a tile.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// The tile data belongs to this object from the call on, even when it returns false, so the caller
// must not free it. Members are set once both Detour objects exist; a failure leaves them as they
// were.
bool NavMeshData::adopt(unsigned char* tileData, int size, const NavMeshSettings& settings, const Vector3& min,
                        const Vector3& max) {
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(tileData, size, DT_TILE_FREE_DATA))) {
        // A failed init() has not taken the data, so it is freed here. After a successful one,
        // DT_TILE_FREE_DATA makes the mesh free it, and freeing it again in the next failure
        // branch would be a double free.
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
    mesh_ = mesh;
    query_ = query;
    settings_ = settings;
    min_ = min;
    max_ = max;
    findFlatPolygons();
    return true;
}

void NavMeshData::findFlatPolygons() {
    // The const pointer selects Detour's public getTile(); the non-const overload is private and
    // would not compile.
    const dtNavMesh* m = mesh_;
    flatHeights_.assign(static_cast<size_t>(m->getMaxTiles()), {});
    for (int t = 0; t < m->getMaxTiles(); ++t) {
        const dtMeshTile* tile = m->getTile(t);
        if (!tile || !tile->header) continue;
        std::vector<float>& heights = flatHeights_[static_cast<size_t>(t)];
        heights.assign(static_cast<size_t>(tile->header->polyCount), std::numeric_limits<float>::quiet_NaN());
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0 || !tile->detailMeshes) continue;
            const float y = tile->verts[poly.verts[0] * 3 + 1];
            // Detour's height on a polygon at -0 comes out as +0.
            bool flat = std::isfinite(y) && !(y == 0 && std::signbit(y));
            // Comparing bytes allows no tolerance: corners one float step apart already make the
            // polygon uneven.
            for (int i = 1; i < poly.vertCount && flat; ++i) flat = std::memcmp(&tile->verts[poly.verts[i] * 3 + 1], &y, sizeof y) == 0;
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (unsigned int i = 0; i < detail.vertCount && flat; ++i)
                flat = std::memcmp(&tile->detailVerts[(detail.vertBase + i) * 3 + 1], &y, sizeof y) == 0;
            if (flat) heights[static_cast<size_t>(p)] = y;
        }
    }
}

bool NavMeshData::flatHeight(unsigned int polyRef, float& y) const {
    // A reference carries a salt, so one to a replaced tile is refused before its indices are
    // used.
    if (!mesh_ || !mesh_->isValidPolyRef(polyRef)) return false;
    unsigned int salt = 0, tile = 0, poly = 0;
    mesh_->decodePolyId(polyRef, salt, tile, poly);
    if (tile >= flatHeights_.size() || poly >= flatHeights_[tile].size()) return false;
    y = flatHeights_[tile][poly];
    return !std::isnan(y);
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
    // A search that finds nothing still succeeds but leaves ref at 0, hence both tests. `out` is
    // untouched on false.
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
    // The search box is square, this test round: with maxHorizontal 0.5, offsets 0.3 and 0.4 give
    // 0.5 and pass, while 0.5 and 0.5 give 0.71 and fail.
    if (std::sqrt(dx * dx + dz * dz) > maxHorizontal + 1e-4f || std::abs(nearest[1] - p.y) > maxVertical) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

}  // namespace engine
