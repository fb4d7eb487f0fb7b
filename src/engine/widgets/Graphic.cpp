/*
 * Finds a graphic's rectangle on its own object and lets animation drive its alpha from the x
 * component; without an object or a RectTransform the rectangle is null, so callers must check it.
 */
#include "engine/widgets/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/widgets/RectTransform.h"

namespace engine {

KNOCKOUT_COMPONENT(CanvasGroup);
KNOCKOUT_COMPONENT(RectMask);

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->getComponent<RectTransform>() : nullptr; }

bool Graphic::acceptsAnimatedProperty(AnimatedProperty p) const { return p == AnimatedProperty::Alpha; }

void Graphic::setAnimatedProperty(AnimatedProperty p, const Vector3& v) {
    if (p == AnimatedProperty::Alpha) setAlpha(v.x);
}

}  // namespace engine
