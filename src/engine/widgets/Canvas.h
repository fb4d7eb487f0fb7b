#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view. Its rectangle is the screen
// measured in canvas units: the reference resolution (720x1280) scaled to the window by
// scale = 2^lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight), so a 540x960
// window shows a 720x1280 canvas at scale 0.75. Canvases draw in order of sortingOrder.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    Vector2 referenceResolution{720.0f, 1280.0f};
    // 0 matches the width, 1 the height, between them a blend.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    static void reflect(Reflector<Canvas>& r) {
        r.field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("sortingOrder", &Canvas::sortingOrder);
    }

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in canvas units (W, H of the screen placement formula).
    Vector2 size() const;
    RectTransform& rectTransform();
    // Fits the canvas rectangle to the screen (the UI system calls it every frame).
    void refresh();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    RectTransform* rect_ = nullptr;
};

}  // namespace engine
