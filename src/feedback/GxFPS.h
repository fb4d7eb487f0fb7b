#pragma once
// A frame-rate display: the smoothed frame time shown as frames per second.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Text.h"

namespace game {

class GxFPS : public engine::Component {
public:
    float deltaTime = 0;
    engine::Ref<engine::Text> textFps;

    static void reflect(engine::Reflector<GxFPS>& r) { r.field("textFps", &GxFPS::textFps); }

    void update() override;

    // A number with up to two decimals and no trailing zeros ("0.##").
    static std::string formatNumber(float value);
};

}  // namespace game
