#pragma once
// A fighter's floating health bar on the screen-space canvas. Hidden until the fighter is hurt; each
// hit with hit points left shows it, following its target, until 2 s of game time after the latest
// hit. A hit that leaves no hit points destroys the bar.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"

namespace game {

class GxHPBar : public engine::Component {
public:
    static constexpr float kShowSeconds = 2.0f;
    static constexpr const char* kUpdateRoutine = "OnUpdate";

    engine::Ref<engine::Image> bg;
    engine::Ref<engine::Image> gauge;
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vector2 offset{0.0f};
    float originalWidth = 0;
    float lastShow = 0;
    engine::Ref<engine::GameObject> target;
    // Name of the running OnUpdate routine; empty when none runs.
    std::string cur;

    static void reflect(engine::Reflector<GxHPBar>& r) {
        r.field("bg", &GxHPBar::bg).field("gauge", &GxHPBar::gauge).method("destroy", &GxHPBar::destroy);
    }

    void init(engine::RectTransform* cv);
    void updateGauge(float m, float c);
    void destroy();
    void setTarget(engine::GameObject* newTarget) { target = newTarget; }
    void setGaugeColor(engine::Color clr);
    bool isShown() const;

    void onDisable() override;

private:
    engine::Routine OnUpdate();
    void setShown(bool shown);
    void place();
};

}  // namespace game
