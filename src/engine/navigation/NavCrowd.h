#pragma once
// The crowd of one navigation mesh (DetourCrowd): agents steering along their paths and around
// each other. Indices are crowd slots.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

class dtCrowd;

namespace engine {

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
    // Adds an agent at a point on the mesh; -1 when the crowd is full or the point is off the mesh.
    int add(const Vector3& position, const NavAgentParams& params);
    void remove(int index);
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

private:
    // DetourCrowd averages the pushes between neighbours, which lets a dense crowd heading for one
    // point squeeze agents into each other; a few rounds of pairwise pushes, kept on the mesh, undo it.
    void separate();

    NavMeshData& mesh_;
    dtCrowd* crowd_ = nullptr;
    std::vector<int> walking_;
    std::vector<Vector2> positions_;
    std::vector<Vector2> start_;
    std::vector<float> radii_;
    std::vector<std::pair<int64_t, int>> cells_;
    std::vector<std::pair<int, int>> pairs_;
};

}  // namespace engine
