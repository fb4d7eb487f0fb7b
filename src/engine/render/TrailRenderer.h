#pragma once
// A ribbon behind a moving object: the object's positions of the last `time` seconds, drawn as a
// camera-facing strip that narrows from startWidth to endWidth and fades from startColor to endColor.
// Switching the object off clears the trail; it grows again from where the object is when it comes
// back. The points are recorded headless too (after the animators, in lateUpdate).
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class TrailRenderer : public Component {
public:
    static constexpr size_t kMaxPoints = 64;

    float time = 0.25f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    Color startColor{1.0f, 1.0f, 1.0f, 0.8f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance = 0.05f;
    // While false no new points are added (the old ones fade out).
    bool emitting = true;

    static void reflect(Reflector<TrailRenderer>& r) {
        r.field("time", &TrailRenderer::time)
            .field("startWidth", &TrailRenderer::startWidth)
            .field("endWidth", &TrailRenderer::endWidth)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .field("emitting", &TrailRenderer::emitting);
    }

    struct Point {
        Vector3 position;
        double time;
    };
    // Oldest first.
    const std::vector<Point>& points() const { return points_; }
    void clear() { points_.clear(); }
    // Records the object's position at a given game time (lateUpdate does it every frame).
    void sample(double now);
    double now() const { return now_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    std::vector<Point> points_;
    double now_ = 0;
};

}  // namespace engine
