#pragma once
// A component whose own properties animation clips can drive (widgets: a RectTransform's anchored
// position and scale, an Image's or Text's alpha). A property track on an object binds to the first
// component there that accepts the property; "position" and "scale" fall back to the object's local
// Transform when none does, and "active" always drives the object's active flag.
#include "engine/animation/AnimationClip.h"
#include "engine/core/Math.h"

namespace engine {

class PropertyAnimatable {
public:
    virtual ~PropertyAnimatable() = default;
    virtual bool acceptsAnimatedProperty(AnimatedProperty property) const = 0;
    // Scalar properties (alpha) arrive in value.x.
    virtual void setAnimatedProperty(AnimatedProperty property, const Vector3& value) = 0;
};

}  // namespace engine
