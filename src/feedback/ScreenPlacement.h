#pragma once
// Where a UI element that marks a world point goes on the screen-space canvas: the point's viewport
// position in the main camera, relative to the canvas centre, less the element's offset (half its
// width, so that a left-pivoted element is centred on the point).
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class RectTransform;
}

namespace game {

// The anchored position for `worldPos`; the canvas centre when there is no main camera.
engine::Vector2 screenPlacement(const engine::Vector3& worldPos, const engine::RectTransform& canvas,
                                const engine::Vector2& offset);

// Moves `element` under `canvas` keeping its world placement, with scale 1; returns (half its width, 0).
engine::Vector2 attachToCanvas(engine::RectTransform& element, engine::RectTransform& canvas);

// The rectangle that marks are placed on when a scene names none: the object's own rectangle (a layer
// stretched over the canvas), else the nearest canvas above it; null when there is neither.
engine::RectTransform* defaultCanvas(engine::GameObject& owner);

}  // namespace game
