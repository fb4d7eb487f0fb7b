#pragma once
// Base of every visible widget (Image, Text): a colour and whether it takes pointer events.
// The alpha setter and the "alpha" animation track change only the colour's alpha. Buttons tint a
// graphic through `tint` without touching the colour code and designers set.
#include "engine/animation/PropertyAnimatable.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class RectTransform;
class UiGeometry;

class Graphic : public Component, public PropertyAnimatable {
public:
    Color color{1.0f};
    bool raycastTarget = true;

    static void reflect(Reflector<Graphic>& r) {
        r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    }

    const Color& getColor() const { return color; }
    void setColor(const Color& c) { color = c; }
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
    Color tint{1.0f};

    RectTransform* rectTransform() const;

    // Appends the widget's quads (screen pixels) to the geometry.
    virtual void buildGeometry(UiGeometry& out) = 0;

    bool acceptsAnimatedProperty(AnimatedProperty property) const override;
    void setAnimatedProperty(AnimatedProperty property, const Vector3& value) override;
};

// Fades and blocks a whole subtree: its alpha multiplies every graphic below it; with interactable
// or blocksRaycasts false the subtree takes no pointer events.
class CanvasGroup : public Component, public PropertyAnimatable {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    static void reflect(Reflector<CanvasGroup>& r) {
        r.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
    void setAlpha(float a) { alpha = a; }
    bool acceptsAnimatedProperty(AnimatedProperty p) const override { return p == AnimatedProperty::Alpha; }
    void setAnimatedProperty(AnimatedProperty, const Vector3& v) override { alpha = v.x; }
};

// Clips everything below it to its rectangle (scroll views).
class RectMask : public Component {
public:
    static void reflect(Reflector<RectMask>&) {}
};

}  // namespace engine
