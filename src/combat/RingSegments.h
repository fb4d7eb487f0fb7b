#pragma once
// A flat ring on the ground made of short boxes along its tangent: the shape of the fighter's
// ground markers. The boxes are unlit children of `parent`, clockwise from the front seen from above.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace game {

struct RingShape {
    int segments = 16;
    float radius = 0.85f;
    float thickness = 0.12f;
    // Share of each segment's arc that the box covers; the rest is the gap to the next one.
    float fill = 0.8f;
};

std::vector<engine::MeshRenderer*> buildRingSegments(engine::Scene& scene, engine::GameObject& parent,
                                                     const RingShape& shape, engine::Color color);

}  // namespace game
