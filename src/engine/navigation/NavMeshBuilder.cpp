/*
 * Turns triangles and obstacle volumes into a single Detour tile with Recast, then wraps the
 * tile's bytes in a NavMeshData. The geometry becomes voxels, then regions, contours and polygons,
 * and a failing step ends the build with an error text and no bytes. buildShared and prepare go
 * through a short list of recent builds, matched by exact input, whose tiles are held as futures,
 * so a finished build and one still running on a worker are read the same way. The list has no
 * lock and must stay on one thread.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <future>
#include <list>
#include <vector>

namespace engine {
namespace {

// Recast's progress messages are of no use here; its errors are reported through `error`.
class QuietContext : public rcContext {
public:
    // Logging has to stay enabled: rcContext skips doLog when it is off, and firstError would then
    // stay empty.
    QuietContext() : rcContext(true) { enableTimer(false); }
    std::string firstError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR && firstError.empty()) firstError = msg;
    }
};

// The free function is a template argument, so the deleter carries no state. With these pointers,
// the early returns in buildTile release whatever Recast objects exist by then.
template <class T, void (*Free)(T*)> struct RecastFree {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using DetailMesh = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// The comparisons are negated so that NaN is rejected as well: NaN > 0.01f is false, hence !(NaN >
// 0.01f) is true.
bool validSettings(const NavMeshSettings& s, std::string& error) {
    if (!(s.cellSize > 0.01f) || !(s.cellHeight > 0.01f)) {
        error = "cell size and cell height must be above 0.01";
        return false;
    }
    if (!(s.agentRadius >= 0) || !(s.agentHeight > 0) || !(s.agentMaxClimb >= 0) || !(s.agentMaxSlope > 0 && s.agentMaxSlope < 90)) {
        error = "agent radius, height, climb and slope are out of range";
        return false;
    }
    return true;
}

// A built tile as Detour data, with the bounds of its polygons; empty bytes and `error` when the
// build failed. Made from its input alone (no shared state), so a worker thread may make it.
struct Tile {
    std::vector<unsigned char> bytes;
    Vector3 min{0.0f}, max{0.0f};
    std::string error;
};

Tile buildTile(const NavGeometry& geometry, const NavMeshSettings& s);

// Copies the tile, because a kept tile may serve several meshes while each mesh owns and frees its
// own bytes. The copy comes from dtAlloc since Detour releases it with dtFree.
std::unique_ptr<NavMeshData> meshOf(const Tile& tile, const NavMeshSettings& s, std::string& error) {
    if (tile.bytes.empty()) {
        error = tile.error;
        return nullptr;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory for the mesh";
        return nullptr;
    }
    std::memcpy(data, tile.bytes.data(), tile.bytes.size());
    auto mesh = std::make_unique<NavMeshData>();
    // adopt() takes over `data` whether it succeeds or fails, so it must not be freed here.
    if (!mesh->adopt(data, static_cast<int>(tile.bytes.size()), s, tile.min, tile.max)) {
        error = "Detour could not load the mesh";
        return nullptr;
    }
    return mesh;
}

// Compares exactly the settings buildTile reads. maxAgents is left out because it does not alter
// the tile. A setting newly used by buildTile must be added here, or a tile made with another
// value would be reused.
bool sameSettings(const NavMeshSettings& a, const NavMeshSettings& b) {
    return a.agentRadius == b.agentRadius && a.agentHeight == b.agentHeight && a.agentMaxClimb == b.agentMaxClimb &&
           a.agentMaxSlope == b.agentMaxSlope && a.cellSize == b.cellSize && a.cellHeight == b.cellHeight &&
           a.minRegionSize == b.minRegionSize && a.partition == b.partition;
}

// Exact and order-sensitive: the same triangles listed in another order count as different, which
// costs a rebuild but never yields a wrong tile.
bool sameGeometry(const NavGeometry& a, const NavGeometry& b) {
    if (a.vertices() != b.vertices() || a.triangles() != b.triangles() || a.volumes().size() != b.volumes().size())
        return false;
    for (size_t i = 0; i < a.volumes().size(); ++i) {
        const NavGeometry::Volume& x = a.volumes()[i];
        const NavGeometry::Volume& y = b.volumes()[i];
        if (x.footprint != y.footprint || x.minY != y.minY || x.maxY != y.maxY) return false;
    }
    return true;
}

// The kept builds, most recently used first. Only the main thread touches the list; a worker only
// fills the tile of its own entry, read through the future.
class KeptBuilds {
public:
    static constexpr size_t kKept = 4;
    struct Entry {
        NavGeometry geometry;
        NavMeshSettings settings;
        std::shared_future<Tile> tile;
    };
    static KeptBuilds& instance() {
        static KeptBuilds kept;
        return kept;
    }
    Entry* find(const NavGeometry& g, const NavMeshSettings& s) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (sameSettings(it->settings, s) && sameGeometry(it->geometry, g)) {
                // splice relinks the node without copying it, so the entry and its future stay
                // where they are in memory.
                entries_.splice(entries_.begin(), entries_, it);
                return &entries_.front();
            }
        return nullptr;
    }
    Entry& add(const NavGeometry& g, const NavMeshSettings& s, std::shared_future<Tile> tile) {
        // The newest entry goes in front, so a fifth build pushes out the least recently used one.
        // If that entry's worker is still running and no other future shares its result, dropping
        // it waits for the worker, as futures from std::async do.
        entries_.push_front(Entry{g, s, std::move(tile)});
        while (entries_.size() > kKept) entries_.pop_back();
        return entries_.front();
    }
    void clear() { entries_.clear(); }
    // Kept outside the list, so clear() does not reset the counts.
    NavMeshBuilder::Counts counts;

private:
    std::list<Entry> entries_;
};

}  // namespace

std::unique_ptr<NavMeshData> NavMeshBuilder::build(const NavGeometry& geometry, const NavMeshSettings& s, std::string& error) {
    return meshOf(buildTile(geometry, s), s, error);
}

// A failed build is kept like a good one: asking again with the same input returns the same error
// without repeating the work.
std::unique_ptr<NavMeshData> NavMeshBuilder::buildShared(const NavGeometry& geometry, const NavMeshSettings& s,
                                                         std::string& error) {
    KeptBuilds& kept = KeptBuilds::instance();
    if (KeptBuilds::Entry* e = kept.find(geometry, s)) {
        ++kept.counts.reused;
        // get() blocks until the worker has finished if the entry came from prepare().
        return meshOf(e->tile.get(), s, error);
    }
    ++kept.counts.built;
    // A promise already fulfilled gives this direct build the same future type as a prepared one.
    std::promise<Tile> done;
    done.set_value(buildTile(geometry, s));
    return meshOf(kept.add(geometry, s, done.get_future().share()).tile.get(), s, error);
}

void NavMeshBuilder::prepare(const NavGeometry& geometry, const NavMeshSettings& s) {
    KeptBuilds& kept = KeptBuilds::instance();
    // A match needs no new build, but find() has moved it to the front, which delays its eviction.
    if (kept.find(geometry, s)) return;
    // The lambda captures copies because the caller's geometry may be gone before the worker ends;
    // NavMesh::prepare passes a local.
    kept.add(geometry, s, std::async(std::launch::async, [geometry, s] { return buildTile(geometry, s); }).share());
}

NavMeshBuilder::Counts NavMeshBuilder::counts() { return KeptBuilds::instance().counts; }

void NavMeshBuilder::forget() { KeptBuilds::instance().clear(); }

namespace {

Tile buildTile(const NavGeometry& geometry, const NavMeshSettings& s) {
    Tile tile;
    std::string& error = tile.error;
    if (!validSettings(s, error)) return tile;
    if (geometry.empty()) {
        error = "no walkable geometry";
        return tile;
    }
    QuietContext ctx;
    // Returns the tile with its bytes still empty, which meshOf takes as failure. The text is the
    // step's name, followed by Recast's first error if it logged one.
    auto fail = [&](const char* step) {
        error = std::string(step) + (ctx.firstError.empty() ? "" : ": " + ctx.firstError);
        return tile;
    };

    const float* verts = geometry.vertices().data();
    const int nverts = geometry.vertexCount();
    const int* tris = geometry.triangles().data();
    const int ntris = geometry.triangleCount();

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Rounding goes to the strict side: height and radius up, climb down. With cellHeight 0.3, a
    // height of 2 becomes 7 voxels and a climb of 0.5 becomes 1; with cellSize 0.2, a radius of
    // 0.5 becomes 3 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // minRegionSize is a side length in world units, while Recast wants an area in cells: 2 at
    // cellSize 0.25 gives 8 cells, so 64.
    const int minRegion = static_cast<int>(s.minRegionSize / cfg.cs);
    cfg.minRegionArea = minRegion * minRegion;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // A surface is raised to the top of its voxel: start the grid just under one voxel below the
    // lowest surface so that the ground ends up at its own height rather than a voxel above it.
    cfg.bmin[1] -= cfg.ch * 0.99f;
    // Leaves room for an agent standing on the highest surface.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Caps the grid at 16777216 columns, for example 4096 by 4096, which at cellSize 0.25 is a
    // square of 1024 units.
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<long>(cfg.width) * cfg.height > 16l * 1024 * 1024) {
        error = "the stage is too large for the cell size";
        return tile;
    }

    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    // Areas start at 0, Recast's null area, and triangles within the slope limit are then marked
    // walkable. Steeper ones keep 0 but are still rasterised, so they block the space they fill.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb))
        return fail("rasterising");
    // This filter must run before the ledge filter: it makes low steps walkable again and would
    // otherwise undo what the ledge filter removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    solid.reset();
    // Obstacles are solid: clear any floor inside them (their tops stay), before the erosion keeps
    // agents a radius away from them.
    std::vector<float> footprint;
    for (const NavGeometry::Volume& v : geometry.volumes()) {
        footprint.clear();
        // Recast expects x, y, z triples, so minY fills the middle value. The cleared height range
        // comes from the two arguments passed below.
        for (size_t i = 0; i + 1 < v.footprint.size(); i += 2) footprint.insert(footprint.end(), {v.footprint[i], v.minY, v.footprint[i + 1]});
        // The range starts one climb below the base to catch the floor the obstacle stands on, and
        // ends half a voxel under the top so the top survives. A box from 0 to 1 with climb 0.4
        // and cellHeight 0.2 clears from -0.4 to 0.9.
        rcMarkConvexPolyArea(&ctx, footprint.data(), static_cast<int>(footprint.size() / 3), v.minY - s.agentMaxClimb,
                             v.maxY - cfg.ch * 0.5f, RC_NULL_AREA, *chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding by the agent radius");
    if (s.partition == NavPartition::Watershed) {
        // Only the watershed partition needs the distance field; the other two sweep the cells
        // directly.
        if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
        if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
    } else if (s.partition == NavPartition::Layers) {
        if (!rcBuildLayerRegions(&ctx, *chf, 0, cfg.minRegionArea)) return fail("regions");
    } else if (!rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        return fail("regions");
    }

    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    DetailMesh dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    if (pmesh->npolys == 0) {
        error = "no walkable area is left once the agent radius is taken off";
        return tile;
    }
    // Polygons store 16-bit vertex indices and 0xffff marks an unused slot, so the count must stay
    // below it.
    if (pmesh->nverts >= 0xffff) {
        error = "too many vertices for one tile";
        return tile;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // The flag is derived before the area is overwritten on the next line. Flag 0 matches
        // nothing in the query filter, so such a polygon is never found.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? NavWalk : 0;
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike the voxel counts of the same names in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour refused the polygon mesh";
        return tile;
    }
    // The bytes move into an ordinary vector so the tile can be copied and kept without Detour's
    // allocator.
    tile.bytes.assign(data, data + size);
    dtFree(data);
    // These bounds come from the voxel grid, including the height added above, so they are not
    // tight around the polygons.
    tile.min = {pmesh->bmin[0], pmesh->bmin[1], pmesh->bmin[2]};
    tile.max = {pmesh->bmax[0], pmesh->bmax[1], pmesh->bmax[2]};
    return tile;
}

}  // namespace

}  // namespace engine
