/*
 * Builds a walkable mesh and its crowd from the static colliders under this object, and keeps the
 * two in step. Sampling a point or reserving agents goes through ensureBuilt, which builds while
 * built_ is false, and awake clears that flag. The navigation system is told just before and just
 * after a build, and enabling or disabling the component registers or unregisters it there.
 */
#include "engine/navigation/NavMesh.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/scene/Scene.h"

namespace engine {

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

bool NavMesh::build() {
    NavMeshSystem* system = scene() ? &scene()->system<NavMeshSystem>() : nullptr;
    if (system) system->meshChanging(*this);
    // The crowd was constructed on *data_, so it is dropped before the mesh.
    crowd_.reset();
    data_.reset();
    // Set before the outcome is known: after a failed build, ensureBuilt does not try again. Only
    // awake() or a direct build() does.
    built_ = true;
    NavGeometry geometry;
    geometry.addStaticColliders(*gameObject(), groundFromBounds);
    std::string error;
    data_ = NavMeshBuilder::buildShared(geometry, settings, error);
    if (data_) crowd_ = std::make_unique<NavCrowd>(*data_, startingCrowd());
    else logError("navmesh \"{}\" not built: {}; its agents are off the mesh", gameObject()->name, error);
    if (system) system->meshBuilt(*this);
    return data_ != nullptr;
}

void NavMesh::prepare() const {
    NavGeometry geometry;
    geometry.addStaticColliders(*gameObject(), groundFromBounds);
    NavMeshBuilder::prepare(geometry, settings);
}

int NavMesh::startingCrowd() const {
    // The larger number wins: maxAgents 50 with 80 reserved starts the crowd at 80.
    if (settings.maxAgents > 0) return std::max(settings.maxAgents, reserved_);
    return reserved_ > 0 ? reserved_ : NavMeshSettings::kDefaultCrowd;
}

void NavMesh::reserveAgents(int count) {
    reserved_ = std::max(reserved_, std::min(count, NavCrowd::kMaxCapacity));
    ensureBuilt();
    if (crowd_) crowd_->reserve(startingCrowd());
}

int NavMesh::crowdCapacity() const { return crowd_ ? crowd_->capacity() : 0; }

void NavMesh::ensureBuilt() {
    if (!built_) build();
}

bool NavMesh::empty() const { return !data_ || data_->empty(); }
int NavMesh::polygonCount() const { return data_ ? data_->polygonCount() : 0; }

bool NavMesh::samplePosition(const Vector3& source, float maxDistance, Vector3& hit) {
    ensureBuilt();
    Vector3 p;
    // The search box reaches maxDistance along each axis, so its corners are about 1.73 times as
    // far away. The distance test below narrows it to a sphere, and `hit` is left unchanged on
    // failure.
    if (!data_ || !data_->nearestPoint(source, Vector3(maxDistance), p)) return false;
    if (distance(p, source) > maxDistance) return false;
    hit = p;
    return true;
}

void NavMesh::awake() { built_ = false; }

void NavMesh::onEnable() {
    if (Scene* s = scene()) {
        s->system<NavMeshSystem>().addMesh(*this);
        registered_ = true;
    }
}

void NavMesh::onDisable() {
    // onDestroy calls this too; the flag makes the second call do nothing.
    if (!registered_) return;
    registered_ = false;
    if (NavMeshSystem* system = scene() ? scene()->findSystem<NavMeshSystem>() : nullptr) system->removeMesh(*this);
}

void NavMesh::onDestroy() { onDisable(); }

KNOCKOUT_COMPONENT(NavMesh);

}  // namespace engine
