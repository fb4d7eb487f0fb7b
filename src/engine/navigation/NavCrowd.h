#pragma once
// The crowd of one navigation mesh (DetourCrowd): agents steering along their paths and around
// each other. Indices are crowd slots.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/navigation/NavPointGrid.h"
#include "engine/navigation/NavSeparation.h"

class dtCrowd;
class dtNavMeshQuery;
class dtPathCorridor;

namespace engine {

class JobPool;
class NavMeshData;

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float maxSpeed = 3.5f;
    float maxAcceleration = 8.0f;
    int avoidance = 3;  // 0 none, 1 low ... 4 high quality
    bool offMeshLinks = true;
    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
public:
    NavCrowd(NavMeshData& mesh, int maxAgents);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    bool ready() const { return crowd_ != nullptr; }
    // Adds an agent at a point on the mesh; -1 when the point is off the mesh. A full crowd grows
    // (twice the room, every agent kept in its slot with its path) up to kMaxCapacity.
    int add(const Vector3& position, const NavAgentParams& params);
    void remove(int index);
    // Room for `count` agents (up to kMaxCapacity) before they come: an empty crowd is made anew at
    // exactly that size, one with agents only grows, as a full one does. False when that fails.
    bool reserve(int count);
    void setParams(int index, const NavAgentParams& params);
    // Heads for the mesh point nearest to `target`; a target moved a little adjusts the current path
    // instead of planning a new one. False when no mesh point is near the target.
    bool setTarget(int index, const Vector3& target);
    // Drops the target and stands still at once.
    void stop(int index);
    void update(float dt);

    bool onMesh(int index) const;
    Vector3 position(int index) const;
    Vector3 velocity(int index) const;
    bool hasTarget(int index) const;
    bool pathPending(int index) const;
    // Length of the path left to the target; `complete` is false while only its start is known.
    float remainingDistance(int index, bool& complete) const;
    int activeCount() const;
    int capacity() const { return capacity_; }
    // Asks for the memory of an agent's position and target state ahead of reading them.
    void prefetch(int index) const;

    static constexpr int kMaxCapacity = 8192;
    // The pool that moves the separated agents back onto the mesh (JobPool::shared() unless set),
    // once at least `slicedFrom` agents moved; the result is the same whatever its number of threads.
    void setJobPool(JobPool& pool, size_t slicedFrom = kSlicedMovesFrom) {
        pool_ = &pool;
        slicedMovesFrom_ = slicedFrom;
    }
    // Fewer separated agents than this are moved onto the mesh by the caller alone: below it, handing
    // them to the workers and their results back cost more than the workers saved.
    static constexpr size_t kSlicedMovesFrom = 400;
    // For the tests: every agent casts Detour's shortcut ray each step, even where it cannot change
    // the corridor.
    void keepAllVisibilityChecks(bool keep) { keepAllVisibilityChecks_ = keep; }
    // For the tests: whether crowds with at least `from` pairs of walking agents are pushed apart in waves.
    void separateInWaves(bool on, size_t from = NavSeparation::kWavesFrom) { separation_.setWaves(on, from); }
    // For the tests: whether pushes that stay inside a flat polygon skip Detour's walk along the surface.
    void moveWithinFlatPolygons(bool on) { flatMoves_ = on; }

private:
    // DetourCrowd averages the pushes between neighbours, which lets a dense crowd heading for one
    // point squeeze agents into each other; a few rounds of pairwise pushes, kept on the mesh, undo it.
    void separate();
    // Moves each separated agent along the mesh surface to its pushed position: agents apart in
    // slices, each slice with a mesh query of its own (a query's search nodes are its state).
    void moveSeparatedOntoMesh();
    void skipIdleVisibilityChecks();
    void moveSliceOntoMesh(size_t slice);
    bool moveWithinFlatPolygon(dtPathCorridor& corridor, const float* target) const;
    bool init(int maxAgents);
    bool grow(int maxAgents);
    // findNearestPoly for a target, remembered for the last few targets: a crowd chasing one fighter
    // asks for the same point once per agent each frame.
    bool nearestOnMesh(const float* target, int filterType, unsigned int& ref, float* nearest);
    // dtPathCorridor::moveTargetPosition, step for step, with the walk along the surface shared: a
    // crowd chasing one fighter moves many corridors' ends from the same point to the same point.
    bool moveCorridorTarget(int index, const float* target, int filterType);

    struct SurfaceMove {
        unsigned int start = 0;
        float from[3] = {0, 0, 0};
        float to[3] = {0, 0, 0};
        int filterType = -1;
        bool moved = false;
        float result[3] = {0, 0, 0};
        unsigned int visited[16] = {};
        int visitedCount = 0;
    };

    struct NearestQuery {
        float target[3] = {0, 0, 0};
        int filterType = -1;
        unsigned int ref = 0;
        float nearest[3] = {0, 0, 0};
    };
    // What setTarget last left an agent heading for: asking again for the very same point changes nothing.
    struct LastTarget {
        float requested[3] = {0, 0, 0};
        float targetPos[3] = {0, 0, 0};
        unsigned int targetRef = 0;
        bool valid = false;
    };

    NavMeshData& mesh_;
    NearestQuery nearest_[4];
    int nextNearest_ = 0;
    SurfaceMove surfaceMoves_[4];
    int nextSurfaceMove_ = 0;
    std::vector<unsigned int> corridorPath_;
    std::vector<LastTarget> lastTargets_;
    dtCrowd* crowd_ = nullptr;
    int capacity_ = 0;
    std::vector<int> walking_;
    std::vector<Vector2> positions_;
    std::vector<Vector2> start_;
    std::vector<float> radii_;
    NavPointGrid grid_;
    NavSeparation separation_;
    std::vector<int> firstPartners_;
    std::vector<int> partners_;
    std::vector<int> moved_;
    std::vector<dtNavMeshQuery*> sliceQueries_;
    size_t slices_ = 1;
    JobPool* pool_ = nullptr;
    size_t slicedMovesFrom_ = kSlicedMovesFrom;
    bool keepAllVisibilityChecks_ = false;
    bool flatMoves_ = true;
};

}  // namespace engine
