#pragma once
// The look of a stage band that is not geometry: the main camera's background colour (the top of the
// sky) while the stage is loaded. The generator writes it on every stage root with the band's colours.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class StageLook : public engine::Component {
public:
    std::string band;
    engine::Color backgroundColor{0.55f, 0.78f, 0.95f, 1.0f};

    static void reflect(engine::Reflector<StageLook>& r) {
        r.field("band", &StageLook::band).field("backgroundColor", &StageLook::backgroundColor);
    }

    void start() override;
};

}  // namespace game
