/*
 * Steers the agents of one navigation mesh through a dtCrowd, whose slot numbers are the indices
 * callers hold. setTarget first tries to bend an agent's present corridor and only then asks for a
 * new path. A step in update sets the shortcut flags, lets Detour move everyone, pushes crowded
 * walkers apart and takes the moved ones back onto the mesh, in slices when there are many. Those
 * slices share the member vectors filled by separate but work on different agents. Results of
 * recent mesh queries are shared between agents as well, so they hold only while the mesh stays
 * unchanged.
 */
#include "engine/navigation/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/JobPool.h"
#include "engine/navigation/NavMeshData.h"

namespace engine {
namespace {

// A target that moved less than this keeps its path, which is stretched to the new point.
constexpr float kAdjustDistance = 1.5f;
// The length of every corridor DetourCrowd makes (dtCrowd::init).
constexpr int kCorridorLength = 256;
// The filter constants are slots in the crowd's filter table: init sets their flags, toDetour
// stores one in each agent as queryFilterType, and the target caches use it as part of their key.
constexpr int kFilterAll = 0;
// Caps the number of slices by the work there is: 400 moved agents give at most 400 / 24 = 16
// slices, however many workers the pool has.
constexpr size_t kAgentsPerSlice = 24;
constexpr int kFilterNoLinks = 1;

// Exactly the same three floats, bit for bit (a cached result is only reused for the very same input).
bool sameBits(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

// Leaves out the height, so a target that only rises or sinks, as on a slope, still counts as
// close in setTarget.
float horizontalDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Ranges scale with the radius: 0.5 gives a neighbour query range of 4 and a path optimization
// range of 15.
dtCrowdAgentParams toDetour(const NavAgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    d.collisionQueryRange = p.radius * 8.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Level 0 leaves the avoidance flag off; levels 1 to 4 map to the parameter slots 0 to 3 that
    // init fills, so 3 selects slot 2. Values outside 0 to 4 are clamped, which keeps the slot in
    // range.
    const int avoidance = std::clamp(p.avoidance, 0, 4);
    if (avoidance > 0) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    d.obstacleAvoidanceType = static_cast<unsigned char>(std::max(0, avoidance - 1));
    d.queryFilterType = p.offMeshLinks ? kFilterAll : kFilterNoLinks;
    return d;
}

}  // namespace

// An empty mesh or a failed init leaves crowd_ null, which is what ready() reports. Room for at
// least one agent is made even when zero or less is asked for.
NavCrowd::NavCrowd(NavMeshData& mesh, int maxAgents) : mesh_(mesh) {
    if (mesh.empty()) return;
    if (!init(std::max(1, maxAgents))) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
    }
}

// Puts a new crowd in crowd_ without freeing the one there, so callers set the old one aside
// first. On failure crowd_ may hold a half-made crowd that the caller must free, while capacity_
// and lastTargets_ are still untouched.
bool NavCrowd::init(int maxAgents) {
    crowd_ = dtAllocCrowd();
    // Four agent radii, but at least 2: a mesh radius of 0.3 gives 2, one of 0.8 gives 3.2.
    const float maxRadius = std::max(2.0f, mesh_.settings().agentRadius * 4);
    if (!crowd_ || !crowd_->init(maxAgents, maxRadius, mesh_.detourMesh())) return false;
    capacity_ = maxAgents;
    // Resizing keeps the entries already there, so after grow the agents still have their records
    // under the same slots.
    lastTargets_.resize(static_cast<size_t>(maxAgents));
    crowd_->getEditableFilter(kFilterAll)->setIncludeFlags(NavWalk | NavOffMeshLink);
    crowd_->getEditableFilter(kFilterNoLinks)->setIncludeFlags(NavWalk);
    // The exclusion is needed besides the include flags: a polygon carrying both flags would pass
    // the include test through NavWalk alone.
    crowd_->getEditableFilter(kFilterNoLinks)->setExcludeFlags(NavOffMeshLink);
    // Avoidance qualities low, medium, good, high (adaptive sampling).
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    // Slot 0 serves as the template even after the first turn has changed it, because the fields
    // changed here are set again for every slot.
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(0);
        params.velBias = 0.5f;
        params.adaptiveDivs = divs[i];
        params.adaptiveRings = rings[i];
        params.adaptiveDepth = depth[i];
        crowd_->setObstacleAvoidanceParams(i, &params);
    }
    return true;
}

// DetourCrowd has a fixed size: a bigger crowd is made and every agent moves over into the same
// slot (free slots are filled with stand-ins while adding, then freed), keeping its corridor, its
// target and its motion. Paths being planned are asked for again.
bool NavCrowd::grow(int maxAgents) {
    dtCrowd* old = crowd_;
    const int oldCount = old->getAgentCount();
    int anchor = -1;
    for (int i = 0; i < oldCount && anchor < 0; ++i)
        if (old->getAgent(i)->active) anchor = i;
    // Cleared so that the failure path frees only what init made, never the old crowd, which then
    // goes back in place with its own capacity.
    crowd_ = nullptr;
    if (anchor < 0 || !init(maxAgents)) {
        dtFreeCrowd(crowd_);
        crowd_ = old;
        capacity_ = old->getAgentCount();
        return false;
    }
    std::vector<int> standIns;
    for (int i = 0; i < oldCount; ++i) {
        const dtCrowdAgent* from = old->getAgent(i);
        const dtCrowdAgent* source = from->active ? from : old->getAgent(anchor);
        const int index = crowd_->addAgent(source->npos, &source->params);
        if (index != i) {
            dtFreeCrowd(crowd_);
            crowd_ = old;
            capacity_ = old->getAgentCount();
            return false;
        }
        if (!from->active) {
            standIns.push_back(i);
            continue;
        }
        dtCrowdAgent* to = crowd_->getEditableAgent(i);
        to->state = from->state;
        to->partial = from->partial;
        // reset comes first because it sets the corridor's position but cuts the path to one
        // polygon; setCorridor then restores the target and the whole path without touching the
        // position.
        to->corridor.reset(from->corridor.getFirstPoly(), from->corridor.getPos());
        to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(), from->corridor.getPathCount());
        to->topologyOptTime = from->topologyOptTime;
        to->desiredSpeed = from->desiredSpeed;
        // addAgent has placed the agent by its own search for the nearest mesh point, so the exact
        // old position is written back over it.
        dtVcopy(to->npos, from->npos);
        dtVcopy(to->disp, from->disp);
        dtVcopy(to->dvel, from->dvel);
        dtVcopy(to->nvel, from->nvel);
        dtVcopy(to->vel, from->vel);
        to->targetState = from->targetState;
        to->targetRef = from->targetRef;
        dtVcopy(to->targetPos, from->targetPos);
        to->targetReplan = from->targetReplan;
        to->targetReplanTime = from->targetReplanTime;
        // A path request in progress belongs to the old crowd's queue, which is freed below. Going
        // back to REQUESTING makes the new crowd start the search itself.
        if (from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
            from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            to->targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    }
    // Done only after every agent is in: a slot freed earlier would be taken by the next addAgent
    // and shift the agents behind it.
    for (int i : standIns) crowd_->removeAgent(i);
    dtFreeCrowd(old);
    return true;
}

NavCrowd::~NavCrowd() {
    for (dtNavMeshQuery* q : sliceQueries_) dtFreeNavMeshQuery(q);
    dtFreeCrowd(crowd_);
}

int NavCrowd::add(const Vector3& position, const NavAgentParams& params) {
    if (!crowd_) return -1;
    const float p[3] = {position.x, position.y, position.z};
    const dtCrowdAgentParams d = toDetour(params);
    int index = crowd_->addAgent(p, &d);
    // Growing is tried only when the failure comes from a full crowd. The room doubles up to the
    // limit, so 64 becomes 128 and 5000 becomes 8192. The slot numbers survive, so indices held by
    // callers stay good.
    if (index < 0 && activeCount() == capacity_ && capacity_ < kMaxCapacity && grow(std::min(capacity_ * 2, kMaxCapacity)))
        index = crowd_->addAgent(p, &d);
    // Detour hands out a slot even when it finds no polygon near the point and marks the agent
    // invalid, so the slot has to be given back here.
    if (index >= 0 && !onMesh(index)) {
        crowd_->removeAgent(index);
        return -1;
    }
    // The slot may have had an earlier agent, whose remembered target must not satisfy the first
    // setTarget of this one.
    if (index >= 0) lastTargets_[static_cast<size_t>(index)] = LastTarget{};
    return index;
}

bool NavCrowd::reserve(int count) {
    if (!crowd_) return false;
    count = std::clamp(count, 1, kMaxCapacity);
    if (count == capacity_) return true;
    // A crowd with agents is not shrunk: asking for less than its capacity succeeds and changes
    // nothing.
    if (activeCount() > 0) return count < capacity_ || grow(count);
    // The old crowd is kept until the new one is ready, so a failure leaves the former capacity in
    // use instead of no crowd at all.
    dtCrowd* old = crowd_;
    crowd_ = nullptr;
    if (!init(count)) {
        dtFreeCrowd(crowd_);
        crowd_ = old;
        capacity_ = old->getAgentCount();
        lastTargets_.resize(static_cast<size_t>(capacity_));
        return false;
    }
    dtFreeCrowd(old);
    return true;
}

void NavCrowd::remove(int index) {
    // Accepts the -1 that a failed add returns, and does nothing with it.
    if (crowd_ && index >= 0) crowd_->removeAgent(index);
}

// Rewrites all update flags, including the shortcut flag that skipIdleVisibilityChecks may have
// cleared; the next update decides on that flag again.
void NavCrowd::setParams(int index, const NavAgentParams& params) {
    if (!crowd_ || index < 0) return;
    const dtCrowdAgentParams d = toDetour(params);
    crowd_->updateAgentParameters(index, &d);
}

// Looks through a ring of four recent answers before asking the mesh. Misses are kept too, as ref
// 0, so a crowd sent to an unreachable point does not repeat the failed search. Unused entries
// have filter type -1, which matches no agent.
bool NavCrowd::nearestOnMesh(const float* target, int filterType, unsigned int& ref, float* nearest) {
    for (const NearestQuery& q : nearest_)
        if (q.filterType == filterType && q.target[0] == target[0] && q.target[1] == target[1] && q.target[2] == target[2]) {
            ref = q.ref;
            dtVcopy(nearest, q.nearest);
            return ref != 0;
        }
    // Half extents: the search reaches 2 units to each side along x and z, and 4 up and down. It
    // can succeed without finding a polygon, so the result rests on the reference and not on the
    // status.
    const float ext[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef found = 0;
    float point[3] = {0, 0, 0};
    if (dtStatusFailed(mesh_.query()->findNearestPoly(target, ext, crowd_->getFilter(filterType), &found, point))) found = 0;
    NearestQuery& q = nearest_[nextNearest_];
    nextNearest_ = (nextNearest_ + 1) % static_cast<int>(std::size(nearest_));
    dtVcopy(q.target, target);
    q.filterType = filterType;
    q.ref = found;
    dtVcopy(q.nearest, point);
    ref = found;
    dtVcopy(nearest, point);
    return found != 0;
}

// Needs a corridor with at least one polygon, since the walk starts from its last one. False means
// the surface walk failed and the corridor is unchanged; true does not promise that the end
// reached the target, which setTarget checks for itself.
bool NavCrowd::moveCorridorTarget(int index, const float* target, int filterType) {
    dtPathCorridor& corridor = crowd_->getEditableAgent(index)->corridor;
    const int count = corridor.getPathCount();
    const dtPolyRef start = corridor.getPath()[count - 1];
    const float* from = corridor.getTarget();
    const SurfaceMove* move = nullptr;
    for (const SurfaceMove& m : surfaceMoves_)
        if (m.start == start && m.filterType == filterType && sameBits(m.from, from) && sameBits(m.to, target)) {
            move = &m;
            break;
        }
    if (!move) {
        // Overwrites the oldest of the remembered walks. A failed walk is stored as well, with
        // moved false, so the next agent with the same input fails without walking again.
        SurfaceMove& m = surfaceMoves_[nextSurfaceMove_];
        nextSurfaceMove_ = (nextSurfaceMove_ + 1) % static_cast<int>(std::size(surfaceMoves_));
        m.start = start;
        m.filterType = filterType;
        dtVcopy(m.from, from);
        dtVcopy(m.to, target);
        m.visitedCount = 0;
        const dtStatus status = mesh_.query()->moveAlongSurface(start, from, target, crowd_->getFilter(filterType), m.result, m.visited,
                                                                &m.visitedCount, static_cast<int>(std::size(m.visited)));
        m.moved = dtStatusSucceed(status);
        move = &m;
    }
    if (!move->moved) return false;
    // The scratch path has the full corridor length because the merge can add polygons behind the
    // present end.
    corridorPath_.resize(kCorridorLength);
    std::copy(corridor.getPath(), corridor.getPath() + count, corridorPath_.begin());
    // Joins the walk to the path at the polygon they share. Path A B C with a walk over C D
    // becomes A B C D; with a walk back over C B it becomes A B.
    const int merged = dtMergeCorridorEndMoved(corridorPath_.data(), count, kCorridorLength, move->visited, move->visitedCount);
    corridor.setCorridor(move->result, corridorPath_.data(), merged);
    return true;
}

bool NavCrowd::setTarget(int index, const Vector3& target) {
    if (!onMesh(index)) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    const float t[3] = {target.x, target.y, target.z};
    LastTarget& last = lastTargets_[static_cast<size_t>(index)];
    // Comparing the agent's present target with the recorded one matters because the crowd may
    // have changed it since; only an untouched, valid target makes the repeated request free.
    if (last.valid && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->targetRef == last.targetRef &&
        dtVequal(ag->targetPos, last.targetPos) && last.requested[0] == t[0] && last.requested[1] == t[1] &&
        last.requested[2] == t[2])
        return true;
    // Cleared before the work starts, so leaving early or planning a new path leaves no stale
    // record. Only the adjusting branch sets it again: a first call plans, a repeat once the path
    // is valid adjusts and records, and further repeats return above.
    last.valid = false;
    dtPolyRef ref = 0;
    float nearest[3];
    // When nothing is found the agent keeps the target it had.
    if (!nearestOnMesh(t, ag->params.queryFilterType, ref, nearest)) return false;

    const bool close = ag->targetRef && horizontalDistance(nearest, ag->targetPos) < kAdjustDistance;
    if (close && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        dtCrowdAgent* e = crowd_->getEditableAgent(index);
        // The surface walk stops at walls, so the corridor's end can stay short of the wanted
        // point. Beyond 0.05 the adjustment does not count and a new path is requested below.
        if (moveCorridorTarget(index, nearest, ag->params.queryFilterType) &&
            horizontalDistance(e->corridor.getTarget(), nearest) < 0.05f) {
            // The agent's target must match the corridor's real end, both point and polygon:
            // skipIdleVisibilityChecks compares targetRef with the corridor, and the early return
            // above compares both with the record.
            dtVcopy(e->targetPos, e->corridor.getTarget());
            e->targetRef = e->corridor.getLastPoly();
            dtVcopy(last.requested, t);
            dtVcopy(last.targetPos, e->targetPos);
            last.targetRef = e->targetRef;
            last.valid = true;
            return true;
        }
    }
    // A path already being planned towards nearly the same point is left to finish.
    const bool planning = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    // The agent goes on towards the earlier point, less than kAdjustDistance away. A later call,
    // once the path is valid, can move the corridor's end to the new one.
    if (close && planning) return true;
    return crowd_->requestMoveTarget(index, ref, nearest);
}

void NavCrowd::stop(int index) {
    if (!crowd_ || index < 0) return;
    crowd_->resetMoveTarget(index);
    dtCrowdAgent* e = crowd_->getEditableAgent(index);
    if (!e) return;
    // Dropping the target alone would let the agent brake at its acceleration limit; clearing the
    // velocities halts it at once.
    dtVset(e->vel, 0, 0, 0);
    dtVset(e->nvel, 0, 0, 0);
    dtVset(e->dvel, 0, 0, 0);
}

void NavCrowd::update(float dt) {
    // Written as a negation so that a NaN time step is turned away along with zero and negative
    // ones.
    if (!crowd_ || !(dt > 0)) return;
    // The flags must be set before the step that reads them, and separation must follow it because
    // it works on the positions the step produced.
    skipIdleVisibilityChecks();
    crowd_->update(dt, nullptr);
    separate();
}

// Each step Detour casts a ray along every agent's corridor, looking for a shortcut to the corner
// after next. A corridor of a single polygon has none to take: the ray starts in that polygon, which
// is the furthest one the corridor and the ray share, so the corridor stays as it was. An agent keeps
// that single polygon through the step when its target is valid and lies in it and the polygon is
// still on the mesh (nothing is then planned anew before the corners are found); it skips the cast.
// Every other agent gets the cast back, so that keeping all of them takes effect at the next step.
void NavCrowd::skipIdleVisibilityChecks() {
    const dtNavMeshQuery* query = mesh_.query();
    for (int i = 0; i < crowd_->getAgentCount(); ++i) {
        dtCrowdAgent* ag = crowd_->getEditableAgent(i);
        if (!ag->active) continue;
        const dtPathCorridor& c = ag->corridor;
        const bool idle = !keepAllVisibilityChecks_ && ag->state == DT_CROWDAGENT_STATE_WALKING &&
                          ag->targetState == DT_CROWDAGENT_TARGET_VALID && c.getPathCount() == 1 && c.getFirstPoly() == ag->targetRef &&
                          query->isValidPolyRef(ag->targetRef, crowd_->getFilter(ag->params.queryFilterType));
        if (idle)
            ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
        else
            ag->params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    }
}

// Fills walking_, positions_ and radii_ in parallel: entry k of each is the same agent, and
// walking_[k] is its crowd slot. The positions are flat, with world z stored as y.
void NavCrowd::separate() {
    walking_.clear();
    positions_.clear();
    radii_.clear();
    // The cell ends up at least as wide as the largest agent, so two overlapping agents are less
    // than a cell apart: radii 0.5 and 1 give a cell of 2, and they touch at 1.5. The starting
    // value keeps it positive when all radii are zero.
    float cell = 0.1f;
    for (int i = 0; i < crowd_->getAgentCount(); ++i) {
        const dtCrowdAgent* ag = crowd_->getAgent(i);
        if (!ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        walking_.push_back(i);
        positions_.emplace_back(ag->npos[0], ag->npos[2]);
        radii_.push_back(ag->params.radius);
        cell = std::max(cell, 2 * ag->params.radius);
    }
    const int n = static_cast<int>(walking_.size());
    if (n < 2) return;
    // Kept to tell afterwards who was really pushed; agents that shifted less than 0.0001 skip the
    // mesh work.
    start_ = positions_;
    grid_.build(positions_, cell);
    grid_.neighbours(firstPartners_, partners_);
    separation_.pushApart(positions_, radii_, walking_, firstPartners_, partners_, 3);
    moved_.clear();
    for (int k = 0; k < n; ++k)
        if (!(glm::length(positions_[static_cast<size_t>(k)] - start_[static_cast<size_t>(k)]) < 1e-4f)) moved_.push_back(k);
    moveSeparatedOntoMesh();
}

void NavCrowd::moveSeparatedOntoMesh() {
    JobPool& pool = pool_ ? *pool_ : JobPool::shared();
    const size_t count = moved_.size();
    slices_ = 1;
    if (pool.workerCount() > 0 && count >= slicedMovesFrom_)
        slices_ = std::min(static_cast<size_t>(pool.workerCount()) + 1, count / kAgentsPerSlice);
    // Slice 0 uses the mesh's own query; the others are made once and kept.
    while (sliceQueries_.size() + 1 < slices_) {
        dtNavMeshQuery* q = dtAllocNavMeshQuery();
        // If a query cannot be made, the work is divided among those that exist, so every slice
        // still has one of its own: with two made, three slices remain, counting slice 0.
        if (!q || dtStatusFailed(q->init(mesh_.detourMesh(), 64))) {
            dtFreeNavMeshQuery(q);
            slices_ = sliceQueries_.size() + 1;
            break;
        }
        sliceQueries_.push_back(q);
    }
    pool.forEach(slices_, [this](size_t slice) { moveSliceOntoMesh(slice); }, 2);
}

void NavCrowd::moveSliceOntoMesh(size_t slice) {
    dtNavMeshQuery* query = slice == 0 ? mesh_.query() : sliceQueries_[slice - 1];
    const size_t count = moved_.size();
    // The end of one slice is computed like the start of the next, so no agent is missed or
    // handled twice: 100 agents in 3 slices give 0 to 33, 33 to 66 and 66 to 100.
    const size_t end = count * (slice + 1) / slices_;
    for (size_t i = count * slice / slices_; i < end; ++i) {
        const size_t k = static_cast<size_t>(moved_[i]);
        const Vector2& p = positions_[k];
        dtCrowdAgent* ag = crowd_->getEditableAgent(walking_[k]);
        // The push was flat, so the height comes from the agent. The position finally written back
        // is the corridor's, which can differ from this target at a wall.
        const float target[3] = {p.x, ag->npos[1], p.y};
        // Moving along the mesh surface keeps the push out of walls.
        if (moveWithinFlatPolygon(ag->corridor, target) ||
            ag->corridor.movePosition(target, query, crowd_->getFilter(ag->params.queryFilterType)))
            dtVcopy(ag->npos, ag->corridor.getPos());
    }
}

// dtPathCorridor::movePosition where its outcome is known beforehand: the point stays inside the
// corridor's first polygon, a flat one, on which the corridor already stands. Detour's walk along the
// surface then ends at the point itself having visited that polygon alone, which leaves the corridor
// as it is, and the height it finds there is the polygon's (or, failing that, the one it had). False,
// with nothing changed, when any of that does not hold.
bool NavCrowd::moveWithinFlatPolygon(dtPathCorridor& corridor, const float* target) const {
    if (!flatMoves_) return false;
    const int count = corridor.getPathCount();
    // The upper limit keeps the path within the local copy made below.
    if (count < 1 || count >= kCorridorLength) return false;
    const dtPolyRef* path = corridor.getPath();
    // flatHeight also tells a polygon reference that is no longer on the mesh.
    float y = 0;
    if (!mesh_.flatHeight(path[0], y)) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // This lookup does not validate the reference, so it has to come after the flatHeight test.
    mesh_.detourMesh()->getTileAndPolyByRefUnsafe(path[0], &tile, &poly);
    const float* pos = corridor.getPos();
    // The heights must agree bit for bit: the corridor is given y below, which must be the height
    // it already had.
    if (std::memcmp(&pos[1], &y, sizeof y) != 0 || !dtVisfinite(pos) || !dtVisfinite(target)) return false;
    // A later visit of the same polygon would cut the corridor short there.
    if (std::find(path + 1, path + count, path[0]) != path + count) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    if (!dtPointInPolygon(target, verts, poly->vertCount)) return false;
    // The path pointer leads into the corridor itself, and reset overwrites the start of the path
    // and the target. Both are therefore copied out first and put back by setCorridor around the
    // new position.
    dtPolyRef kept[kCorridorLength];
    std::copy(path, path + count, kept);
    float end[3];
    dtVcopy(end, corridor.getTarget());
    const float moved[3] = {target[0], y, target[2]};
    corridor.reset(kept[0], moved);
    corridor.setCorridor(end, kept, count);
    return true;
}

// The common guard of the target and path queries: it covers a missing crowd, an index out of
// range, a free slot and an agent that has lost the mesh.
bool NavCrowd::onMesh(int index) const {
    if (!crowd_ || index < 0 || index >= crowd_->getAgentCount()) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    return ag && ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

// Reads the slot unchecked, as velocity does, so the crowd must be ready and the index within its
// slots.
Vector3 NavCrowd::position(int index) const {
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    return {ag->npos[0], ag->npos[1], ag->npos[2]};
}

Vector3 NavCrowd::velocity(int index) const {
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    return {ag->vel[0], ag->vel[1], ag->vel[2]};
}

// A target whose path is still being planned counts as one; pathPending tells the two cases apart.
bool NavCrowd::hasTarget(int index) const {
    if (!onMesh(index)) return false;
    const auto state = crowd_->getAgent(index)->targetState;
    return state != DT_CROWDAGENT_TARGET_NONE && state != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavCrowd::pathPending(int index) const {
    if (!onMesh(index)) return false;
    const auto state = crowd_->getAgent(index)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavCrowd::remainingDistance(int index, bool& complete) const {
    complete = false;
    if (!onMesh(index)) return 0;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    // No length is known here, so 0 is returned and only `complete` tells the cases apart: true
    // when there is no target, false while a path is being planned or after planning failed.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        complete = ag->targetState == DT_CROWDAGENT_TARGET_NONE;
        return 0;
    }
    // Without corners ahead the straight horizontal distance to the target stands in for the path.
    if (ag->ncorners == 0) {
        complete = true;
        return dtVdist2D(ag->npos, ag->targetPos);
    }
    // Adds up horizontal legs: an agent at (0, 0) with corners at (3, 0) and (3, 4) has 3 + 4 = 7
    // left. Detour keeps only the next few corners, so the sum reaches the target only if the last
    // corner carries the end flag.
    float d = dtVdist2D(ag->npos, &ag->cornerVerts[0]);
    for (int i = 1; i < ag->ncorners; ++i) d += dtVdist2D(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
    complete = (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    return d;
}

void NavCrowd::prefetch(int index) const {
    const dtCrowdAgent* ag = crowd_ ? crowd_->getAgent(index) : nullptr;
    if (!ag) return;
    // The two fields lie far apart in the large agent record, so each needs its own hint.
    __builtin_prefetch(ag->npos);
    __builtin_prefetch(&ag->targetState);
}

// Walks every slot on each call, and counts agents that are off the mesh too, since those still
// occupy their slots.
int NavCrowd::activeCount() const {
    if (!crowd_) return 0;
    int n = 0;
    for (int i = 0; i < crowd_->getAgentCount(); ++i) n += crowd_->getAgent(i)->active ? 1 : 0;
    return n;
}

}  // namespace engine
