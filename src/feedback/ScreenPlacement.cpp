/*
 * Turns world points into canvas coordinates measured from the centre, and readies elements for
 * them: attachToCanvas returns the offset that callers later pass to screenPlacement.
 */
#include "feedback/ScreenPlacement.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

namespace game {

engine::Vector2 screenPlacement(const engine::Vector3& worldPos, const engine::RectTransform& canvas,
                                const engine::Vector2& offset) {
    const engine::Vector2 size = canvas.size();
    engine::Vector2 viewport(0.5f, 0.5f);
    if (const engine::Camera* cam = engine::Camera::main()) {
        const engine::Vector3 v = cam->worldToViewportPoint(worldPos);
        viewport = {v.x, v.y};
    }
    // On a canvas 1000 wide, viewport x 0.75 gives 750, less 500 for the centre and less an offset
    // of 40: 210.
    return {viewport.x * size.x - size.x * 0.5f - offset.x, viewport.y * size.y - size.y * 0.5f - offset.y};
}

engine::Vector2 attachToCanvas(engine::RectTransform& element, engine::RectTransform& canvas) {
    element.gameObject()->setParent(canvas.gameObject(), true);
    // Keeping the world placement can alter the local scale during the move, so the scale is set
    // afterwards.
    element.setLocalScale(engine::Vector3(1.0f));
    // A marker follows its world point over the whole screen, notch or not.
    element.ignoreSafeArea = true;
    return {element.size().x * 0.5f, 0.0f};
}

engine::RectTransform* defaultCanvas(engine::GameObject& owner) {
    if (auto* own = owner.getComponent<engine::RectTransform>()) return own;
    if (auto* canvas = owner.getComponentInParent<engine::Canvas>()) return &canvas->rectTransform();
    return nullptr;
}

}  // namespace game
