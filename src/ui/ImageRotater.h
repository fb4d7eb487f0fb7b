#pragma once
// Spins its object about its local z axis at 30 degrees per second of game time.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class ImageRotater : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 30;
    static void reflect(engine::Reflector<ImageRotater>&) {}
    void update() override;
};

}  // namespace game
