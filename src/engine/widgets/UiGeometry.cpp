/*
 * Expands each quad into two triangles whose vertices carry everything the shader needs. Positions
 * go through the current matrix, while lengths such as radius and outline are multiplied by the
 * pixel scale. The matrix, clip and alpha are running state, so they must be set before add is
 * called.
 */
#include "engine/widgets/UiGeometry.h"

#include <algorithm>

namespace engine {

void UiGeometry::setMatrix(const Matrix4& m) {
    matrix_ = m;
    // The first column is where one unit along x lands, so its length is the x scale even under
    // rotation.
    pixelScale_ = glm::length(Vector3(m[0]));
}

void UiGeometry::add(const Quad& q) {
    if (q.rect.width <= 0 || q.rect.height <= 0) return;
    Color c = q.color;
    c.a *= alpha;
    // A transparent fill is still kept when its outline would show.
    if (c.a <= 0.002f && (q.outline <= 0 || q.outlineColor.a * alpha <= 0.002f)) return;
    const float k = pixelScale_;
    const Vector2 centre = q.shape.center();
    const Vector2 half = q.shape.size() * 0.5f * k;
    // A radius above half the shorter side is cut to it, which gives a pill shape.
    const float radius = std::min(q.radius * k, std::min(half.x, half.y));
    const Vector4 shape(radius, std::max(q.softness, 0.001f), static_cast<float>(q.mode), q.outline * k);
    Color outline = q.outlineColor;
    outline.a *= alpha;
    auto vertex = [&](float x, float y, float u, float v) {
        UiVertex vert;
        vert.position = Vector2(matrix_ * Vector4(x, y, 0, 1));
        vert.uv = Vector2(u, v);
        vert.color = c;
        if (q.gradient > 0 && q.shape.height > 0) {
            const float t = std::clamp((y - q.shape.y) / q.shape.height, 0.0f, 1.0f);
            // With a gradient of 0.3 the bottom edge keeps 0.7 of the colour, the middle 0.85 and
            // the top all of it.
            vert.color = Color(Vector3(c) * (1.0f - q.gradient * (1.0f - t)), c.a);
        }
        vert.local = Vector4((Vector2(x, y) - centre) * k, half);
        vert.shape = shape;
        vert.outlineColor = outline;
        vert.clip = clip;
        return vert;
    };
    const UiRect& r = q.rect;
    // Picture coordinates follow the drawn area within the shape (a partly filled bar shows the
    // matching part of its picture).
    auto uAt = [&](float x) {
        const float t = q.shape.width > 0 ? (x - q.shape.x) / q.shape.width : 0;
        return q.uvMin.x + (q.uvMax.x - q.uvMin.x) * t;
    };
    auto vAt = [&](float y) {
        const float t = q.shape.height > 0 ? (y - q.shape.y) / q.shape.height : 0;
        // Widget y points up while uvMin is the top-left, so v runs from uvMax.y at the bottom to
        // uvMin.y at the top.
        return q.uvMax.y + (q.uvMin.y - q.uvMax.y) * t;
    };
    const UiVertex a = vertex(r.x, r.y, uAt(r.x), vAt(r.y));
    const UiVertex b = vertex(r.x + r.width, r.y, uAt(r.x + r.width), vAt(r.y));
    const UiVertex d = vertex(r.x + r.width, r.y + r.height, uAt(r.x + r.width), vAt(r.y + r.height));
    const UiVertex e = vertex(r.x, r.y + r.height, uAt(r.x), vAt(r.y + r.height));
    out_.insert(out_.end(), {a, b, d, a, d, e});
}

}  // namespace engine
