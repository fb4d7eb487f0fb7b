#pragma once
// The directional light of the scene (the first enabled one), shining along its object's forward,
// with a soft two-colour ambient: sky colour from above, ground colour from below.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class Light : public Component {
public:
    Color color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 0.62f;
    Color ambientSky{0.5f, 0.53f, 0.6f, 1.0f};
    Color ambientGround{0.32f, 0.29f, 0.28f, 1.0f};

    static void reflect(Reflector<Light>& r) {
        r.field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("ambientSky", &Light::ambientSky)
            .field("ambientGround", &Light::ambientGround);
    }

    Vector3 direction() const;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
