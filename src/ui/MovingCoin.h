#pragma once
// One coin icon of the result panel's shower: flies in a straight line to its target at a fixed
// speed, plays its sound on arrival and removes itself.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"
#include "feedback/SoundInfo.h"

namespace game {

class MovingCoin : public engine::Component {
public:
    static constexpr float speed = 3000.0f;
    static constexpr float arrivalDistance = 1.0f;

    SoundInfo sound;
    engine::Ref<engine::RectTransform> rt;
    engine::Vector2 targetPos{0.0f};

    static void reflect(engine::Reflector<MovingCoin>& r) { r.field("sound", &MovingCoin::sound); }

    // Joins parentPanel, keeping its place on screen, at scale 1.
    void init(engine::RectTransform* parentPanel);
    void move(engine::Vector2 startPos, engine::Vector2 target);

private:
    engine::Routine OnMove();
};

}  // namespace game
