/*
 * Keeps the canvas's root rectangle matched to the screen. Its size, placement and safe area all
 * go through scaleFactor(), which reads Screen afresh on each call, so a resized window takes
 * effect at the next refresh(). Enabling the canvas registers it with the scene's UiSystem and
 * refreshes it at once; disabling it takes it off that list.
 */
#include "engine/widgets/Canvas.h"

#include <cmath>

#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/UiSystem.h"

namespace engine {

KNOCKOUT_COMPONENT(Canvas);

float Canvas::scaleFactor() const {
    if (fitReference) {
        const PixelRect safe = Screen::safeArea();
        return std::min(safe.width / std::max(1.0f, referenceResolution.x),
                        safe.height / std::max(1.0f, referenceResolution.y));
    }
    // Blending logarithms lets opposite deviations cancel: at twice the reference width and half
    // its height, w = 1 and h = -1, so a match of 0.5 gives scale 1.
    const float w = std::log2(static_cast<float>(Screen::width()) / std::max(1.0f, referenceResolution.x));
    const float h = std::log2(static_cast<float>(Screen::height()) / std::max(1.0f, referenceResolution.y));
    return std::exp2(w + (h - w) * std::clamp(matchWidthOrHeight, 0.0f, 1.0f));
}

Vector2 Canvas::size() const {
    return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

UiRect Canvas::safeRect() const {
    const PixelRect safe = Screen::safeArea();
    const float s = scaleFactor();
    // Screen pixels count from a corner, but the canvas pivot is its centre, so half the screen is
    // subtracted before scaling.
    return UiRect{(safe.x - Screen::width() * 0.5f) / s, (safe.y - Screen::height() * 0.5f) / s, safe.width / s,
                  safe.height / s};
}

RectTransform& Canvas::rectTransform() {
    if (!rect_) {
        rect_ = gameObject()->getComponent<RectTransform>();
        if (!rect_) rect_ = gameObject()->addComponent<RectTransform>();
        // Makes RectTransform's own layout skip the root, which refresh() places instead.
        rect_->canvasRoot_ = true;
    }
    return *rect_;
}

void Canvas::refresh() {
    RectTransform& rt = rectTransform();
    const float s = scaleFactor();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vector2(0.5f);
    rt.anchoredPosition = Vector2(0.0f);
    rt.sizeDelta = size();
    Transform& t = transform();
    const Vector3 centre(Screen::width() * 0.5f, Screen::height() * 0.5f, 0.0f);
    if (t.position() != centre) t.setPosition(centre);
    const Vector3 parentScale = t.parent() ? t.parent()->lossyScale() : Vector3(1.0f);
    // Divides out the parent's scale so the world scale becomes s.
    const Vector3 scale(s / parentScale.x, s / parentScale.y, 1.0f);
    if (t.localScale() != scale) t.setLocalScale(scale);
    if (t.localRotation() != Quaternion(1, 0, 0, 0)) t.setLocalRotation(Quaternion(1, 0, 0, 0));
}

void Canvas::awake() { refresh(); }

void Canvas::onEnable() {
    scene()->system<UiSystem>().canvases.add(this);
    refresh();
}

void Canvas::onDisable() { scene()->system<UiSystem>().canvases.remove(this); }

}  // namespace engine
