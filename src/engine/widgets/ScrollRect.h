#pragma once
// Scrolling content (a list of slots): dragging a touch over the view moves `content` inside this
// object's rectangle; on release it glides on (inertia) and springs back inside its bounds. Put a
// RectMask on the same object to clip the content. Normalised position: 0 = bottom/left, 1 = top/right.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

class ScrollRect : public Component {
public:
    Ref<RectTransform> content;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    // Fraction of the speed kept after one second of gliding.
    float decelerationRate = 0.135f;
    // Seconds the spring takes to pull overscrolled content back.
    float elasticity = 0.1f;

    static void reflect(Reflector<ScrollRect>& r) {
        r.field("content", &ScrollRect::content)
            .field("horizontal", &ScrollRect::horizontal)
            .field("vertical", &ScrollRect::vertical)
            .field("inertia", &ScrollRect::inertia)
            .field("decelerationRate", &ScrollRect::decelerationRate)
            .field("elasticity", &ScrollRect::elasticity);
    }

    Vector2 normalizedPosition();
    void setNormalizedPosition(Vector2 p);
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float v);
    bool dragging() const { return dragging_; }
    Vector2 velocity() const { return velocity_; }

    // Driven by the UI system with screen positions of the dragging touch.
    void beginDrag(Vector2 screenPos);
    void drag(Vector2 screenPos);
    void endDrag();

    void lateUpdate() override;

private:
    RectTransform* view() const;
    // Offset that would bring the content back inside the view (view units).
    Vector2 overscroll() const;
    Vector2 toViewUnits(Vector2 screenDelta) const;
    void moveContent(Vector2 delta);

    bool dragging_ = false;
    Vector2 lastPointer_{0.0f};
    Vector2 velocity_{0.0f};
    Vector2 springVelocity_{0.0f};
};

// Lays out the active children of its object: a vertical or horizontal list, or a grid of cells
// filled row by row from the top left. With fitContent the object's own size grows to hold them.
class LayoutGroup : public Component {
public:
    // "vertical", "horizontal" or "grid".
    std::string kind = "vertical";
    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{10.0f, 10.0f};
    // left, right, top, bottom
    Vector4 padding{0.0f};
    // Grid columns; 0 fits as many as the width allows.
    int columns = 0;
    bool fitContent = true;

    static void reflect(Reflector<LayoutGroup>& r) {
        r.field("kind", &LayoutGroup::kind)
            .field("cellSize", &LayoutGroup::cellSize)
            .field("spacing", &LayoutGroup::spacing)
            .field("padding", &LayoutGroup::padding)
            .field("columns", &LayoutGroup::columns)
            .field("fitContent", &LayoutGroup::fitContent);
    }

    // Places the children now (the UI system does it every frame).
    void arrange();

private:
    std::vector<RectTransform*> items_;
};

}  // namespace engine
