#pragma once
// Makes the fighters' health bars: a copy of the template bar on the screen-space canvas per fighter.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/GxHPBar.h"

namespace game {

class GxHPBarGenerator : public engine::Component {
public:
    static inline engine::Ref<GxHPBarGenerator> instance;

    // The canvas rectangle; by default the generator's own full-canvas
    // layer (or the nearest canvas above it).
    engine::Ref<engine::RectTransform> rootCanvas;
    engine::Ref<GxHPBar> barTemplate;

    static void reflect(engine::Reflector<GxHPBarGenerator>& r) {
        r.field("rootCanvas", &GxHPBarGenerator::rootCanvas).field("barTemplate", &GxHPBarGenerator::barTemplate);
    }

    void awake() override;

    // A new hidden bar following _targetPos; null without a template.
    GxHPBar* createHPBar(engine::GameObject* _targetPos);
};

}  // namespace game
