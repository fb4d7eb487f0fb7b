#pragma once
// The placement of a UI element inside its parent's rectangle, on top of its object's Transform.
//
// The anchors (anchorMin, anchorMax: fractions of the parent's rectangle) give a reference point and,
// when they differ, stretch the element with the parent. anchoredPosition is the offset of the pivot
// from that reference point, sizeDelta the size beyond the anchored span (the size itself when both
// anchors are equal). Units are canvas units (the 720x1280 reference canvas); under a screen-space
// canvas the objects' world positions are screen pixels with the origin bottom left, so
// transform().position() of a widget is where it is on screen, and setting it moves the widget there
// (anchoredPosition follows).
//
// Plain setters (setAnchoredPosition, setSizeDelta, setWidth, setLocalScale...) take effect at once;
// animation tracks drive "position" (anchoredPosition) and "scale".
#include <array>

#include "engine/animation/PropertyAnimatable.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component, public PropertyAnimatable {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
    // For a direct child of a canvas: lay out against the whole screen instead of its safe area.
    bool ignoreSafeArea = false;

    static void reflect(Reflector<RectTransform>& r) {
        r.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta)
            .field("ignoreSafeArea", &RectTransform::ignoreSafeArea);
    }

    Vector2 getAnchoredPosition();
    void setAnchoredPosition(Vector2 p);
    Vector2 getSizeDelta() const { return sizeDelta; }
    void setSizeDelta(Vector2 s);
    // The element's size in canvas units.
    Vector2 size() const;
    void setSize(Vector2 s);
    void setWidth(float w);
    void setHeight(float h);
    void setAnchors(Vector2 min, Vector2 max);
    void setPivot(Vector2 p);
    Vector3 localScale() const;
    void setLocalScale(const Vector3& s);

    // The rectangle in the element's own space (the pivot at the origin).
    UiRect rect() const;
    // rect() when the area it is laid out in (parentArea()) is already known.
    UiRect rectIn(const UiRect& area) const {
        const Vector2 s = area.size() * (anchorMax - anchorMin) + sizeDelta;
        return UiRect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
    }
    // Corners in world space (screen pixels under a screen-space canvas): bottom left, top left,
    // top right, bottom right.
    std::array<Vector2, 4> worldCorners() const;
    Vector2 worldCenter() const;
    // True when a world (screen) point lies inside the rectangle, whatever the rotation and scale.
    bool containsWorldPoint(Vector2 p) const;

    RectTransform* parentRect() const;
    // Places the transform from the anchors (called by the UI system each frame and by the setters).
    void layout();
    // layout() with the parent's rectangle already known (the same for every child of one parent).
    void layoutIn(const UiRect& parentRect);
    // True when layoutIn(parentRect) would change nothing: the element stands where its anchors put
    // it in that rectangle, and `localStamp` (its transform's) is still the one it wrote or took over.
    bool placedIn(const UiRect& parentRect, uint64_t localStamp) const {
        return placed_ && !canvasRoot_ && localStamp == writtenStamp_ && anchorReferenceIn(parentRect) == writtenReference_;
    }
    // The rectangle of an object's RectTransform, or the screen for none.
    static UiRect rectOf(const GameObject* object);
    // The part of the parent's rectangle this element is laid out in: the parent's rectangle, or for
    // a child of a canvas the canvas's safe area (unless ignoreSafeArea).
    UiRect parentArea() const;
    // parentArea() of a child when the parent's rectangle and, for a canvas, its safe area are known.
    UiRect areaIn(const UiRect& parentRect, const UiRect* canvasSafeRect) const {
        return canvasSafeRect && !ignoreSafeArea ? *canvasSafeRect : parentRect;
    }
    bool isCanvasRoot() const { return canvasRoot_; }
    // Re-lays the element and every element below it.
    void layoutTree();

    bool acceptsAnimatedProperty(AnimatedProperty property) const override;
    void setAnimatedProperty(AnimatedProperty property, const Vector3& value) override;

    void awake() override;

private:
    friend class Canvas;
    Vector2 parentSize() const;
    Vector2 anchorReference() const;
    Vector2 anchorReferenceIn(const UiRect& parent) const {
        const Vector2 lo = parent.min() + parent.size() * anchorMin;
        const Vector2 hi = parent.min() + parent.size() * anchorMax;
        return lo + (hi - lo) * pivot;
    }
    // Takes over a position written to the Transform directly.
    void sync();
    void write(Vector2 reference);

    bool canvasRoot_ = false;
    bool placed_ = false;
    uint64_t writtenStamp_ = 0;
    Vector2 writtenReference_{0.0f};
};

}  // namespace engine
