#pragma once
// Collects the quads of the canvases for the renderer: each widget adds quads in its own rectangle
// units, and the builder maps them to screen pixels with the widget's transform, the current clip
// rectangle and the current group alpha.
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class UiGeometry {
public:
    struct Quad {
        UiRect rect;   // area drawn, in the widget's units
        UiRect shape;  // the rounded rectangle whose edge is drawn (usually the whole widget)
        Vector2 uvMin{0.0f}, uvMax{0.0f};  // uvMin at the top-left
        Color color{1.0f};
        UiMode mode = UiMode::Shape;
        float radius = 0;    // corner radius, widget units
        float softness = 1;  // edge width, pixels
        float outline = 0;   // outline width, widget units
        Color outlineColor{0.0f};
        // The colour darkens towards the bottom of the shape by this fraction.
        float gradient = 0;
    };

    explicit UiGeometry(std::vector<UiVertex>& out) : out_(out) {}

    // Widget space to screen pixels, for the quads that follow.
    void setMatrix(const Matrix4& m);
    const Matrix4& matrix() const { return matrix_; }
    // Screen pixels per widget unit along x under the current matrix.
    float pixelScale() const { return pixelScale_; }
    void add(const Quad& q);

    Vector4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
    float alpha = 1;
    size_t vertexCount() const { return out_.size(); }

private:
    std::vector<UiVertex>& out_;
    Matrix4 matrix_{1.0f};
    float pixelScale_ = 1;
};

}  // namespace engine
