/*
 * Records where an object has been as a short, time-limited list of points, and keeps the
 * component listed in RenderWorld while it is enabled.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/render/RenderWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Clock.h"

namespace engine {

KNOCKOUT_COMPONENT(TrailRenderer);

void TrailRenderer::awake() { points_.reserve(kMaxPoints); }

void TrailRenderer::onEnable() {
    points_.clear();
    scene()->system<RenderWorld>().trails.add(this);
}

void TrailRenderer::onDisable() {
    points_.clear();
    scene()->system<RenderWorld>().trails.remove(this);
}

void TrailRenderer::sample(double t) {
    now_ = t;
    const double oldest = t - std::max(time, 0.0f);
    size_t drop = 0;
    while (drop < points_.size() && points_[drop].time < oldest) ++drop;
    if (drop) points_.erase(points_.begin(), points_.begin() + static_cast<long>(drop));
    if (!emitting) return;
    const Vector3 p = transform().position();
    // The newest point is provisional, so the distance is taken from the one before it. With
    // minVertexDistance 0.05, being 0.03 from that point just moves the head.
    if (points_.size() >= 2 && distance(points_[points_.size() - 2].position, p) < minVertexDistance) {
        points_.back() = Point{p, t};  // the head follows the object until it has moved far enough
        return;
    }
    // Dropping the oldest point keeps the list within its reserved capacity.
    if (points_.size() >= kMaxPoints) points_.erase(points_.begin());
    points_.push_back(Point{p, t});
}

void TrailRenderer::lateUpdate() { sample(Time::time()); }

}  // namespace engine
