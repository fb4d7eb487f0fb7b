#pragma once
// A soft round shadow on the ground (height 0) under its object; it shrinks and fades as the object
// rises. Cheap enough for hundreds of fighters: all blobs are one instanced draw.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {

class BlobShadow : public Component {
public:
    float radius = 0.7f;
    float opacity = 0.5f;
    // Ground height the blob lies on.
    float groundHeight = 0;

    static void reflect(Reflector<BlobShadow>& r) {
        r.field("radius", &BlobShadow::radius)
            .field("opacity", &BlobShadow::opacity)
            .field("groundHeight", &BlobShadow::groundHeight);
    }

    void onEnable() override;
    void onDisable() override;
};

}  // namespace engine
