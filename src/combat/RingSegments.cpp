/*
 * Spaces box objects evenly around a circle in the parent's XZ plane and returns their renderers
 * in order of angle. The scene objects own the renderers, so the returned pointers are usable only
 * while the segments exist.
 */
#include "combat/RingSegments.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

using engine::Vector3;

std::vector<engine::MeshRenderer*> buildRingSegments(engine::Scene& scene, engine::GameObject& parent,
                                                     const RingShape& shape, engine::Color color) {
    // Zero, negative or tiny counts become three, which also keeps the divisions by n valid.
    const int n = std::max(3, shape.segments);
    const float pi = 3.14159265f;
    const float arc = 2.0f * pi * shape.radius / static_cast<float>(n);
    std::vector<engine::MeshRenderer*> segments;
    segments.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Angle zero lies on +Z and grows toward +X: with 16 segments, i = 4 gives a quarter turn
        // and the position (radius, 0, 0).
        const float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(n);
        engine::GameObject* seg = scene.createObject("Segment", &parent);
        seg->transform().setLocalPosition(Vector3(std::sin(a) * shape.radius, 0, std::cos(a) * shape.radius));
        seg->transform().setLocalRotation(engine::angleAxis(a * 180.0f / pi + 90.0f, Vector3(0, 1, 0)));
        seg->transform().setLocalScale(Vector3(arc * shape.fill, 0.03f, shape.thickness));
        auto* mr = seg->addComponent<engine::MeshRenderer>();
        mr->mesh = engine::PrimitiveType::Box;
        engine::Material m;
        m.unlit = true;
        m.color = color;
        mr->setMaterial(m);
        segments.push_back(mr);
    }
    return segments;
}

}  // namespace game
