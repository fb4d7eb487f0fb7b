#pragma once
// The HUD widget shown when a stage's reward area opens: the picture of the next weapon and the
// progress toward it, counted up in ten steps to the stored stage's share of its ten stages.
//   stage s: next weapon (s - 1) / 10 + 1, progress (s mod 10) x 10 % (100 % at a multiple of ten);
//   from stage 91 on there is no next weapon and the widget stays hidden.
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace game {

class NextWeaponViewer : public engine::Component {
public:
    static constexpr double countStepSeconds = 0.07;
    static constexpr int lastWeaponStage = 90;

    engine::Ref<engine::Text> textTitle;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> textPer;
    std::vector<engine::SpritePtr> iconList;
    int index = 0;
    int per = 0;

    static void reflect(engine::Reflector<NextWeaponViewer>& r);

    void show();
    void close();

    engine::Routine OnCount();
};

}  // namespace game
