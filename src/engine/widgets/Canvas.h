#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view. Its rectangle is the screen
// measured in canvas units. With fitReference (the default) the scale matches the width or the
// height, whichever keeps the whole reference layout (720x1280) inside the safe area:
// scale = min(safeW / refW, safeH / refH); a 540x960 window shows a 720x1280 canvas at scale 0.75,
// a 540x1170 one a 720x1560 canvas, a 960x540 one a 2276x1280 canvas. Without it the scale is
// 2^lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight).
//
// The canvas's own children are laid out inside the safe area (Screen::safeArea), unless their
// RectTransform says ignoreSafeArea (full-screen fades, markers that follow world points).
// Canvases draw in order of sortingOrder.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class RectTransform;
struct UiRect;

class Canvas : public Component {
public:
    Vector2 referenceResolution{720.0f, 1280.0f};
    bool fitReference = true;
    // Without fitReference: 0 matches the width, 1 the height, between them a blend.
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    static void reflect(Reflector<Canvas>& r) {
        r.field("referenceResolution", &Canvas::referenceResolution)
            .field("fitReference", &Canvas::fitReference)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("sortingOrder", &Canvas::sortingOrder);
    }

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in canvas units (W, H of the screen placement formula).
    Vector2 size() const;
    // The safe area in the canvas rectangle's own units (its centre at the origin).
    UiRect safeRect() const;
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
