#pragma once
// One pooled damage number: a UI text that pops up over a world point for one second of game time
// and then returns to its pool by deactivating its object (free while inactive, busy while active).
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace game {

class DamageText : public engine::Component {
public:
    static constexpr float kShowSeconds = 1.0f;

    engine::Ref<engine::Animator> ani;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vector2 offset{0.0f};

    static void reflect(engine::Reflector<DamageText>& r) {
        r.field("ani", &DamageText::ani).field("text", &DamageText::text);
    }

    void init(engine::RectTransform* cv);
    void show(engine::Vector3 worldPos, const std::string& str, engine::Color clr);
    void show(engine::Vector3 worldPos, const std::string& str);

private:
    engine::Routine hide();
};

}  // namespace game
