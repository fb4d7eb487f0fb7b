#pragma once
// The combo power: every contact of the fighter's attacks raises a bonus that multiplies its damage
// by 1 + curValue; without hits for decreaseTime seconds it drains again, a little each frame.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class AddedPower : public engine::Component {
public:
    using UICallback = std::function<void(float per, bool ani)>;

    UICallback uiCallback;  // the HUD gauge; `ani` only after an increase
    float curValue = 0;
    float increaseValue = 0.05f;
    float maxValue = 1;
    float decreaseTime = 2;
    float decreaseValue = 1;
    float decreaseSpeed = 0.5f;
    float lastIncrease = 0;

    static void reflect(engine::Reflector<AddedPower>& r) {
        r.field("curValue", &AddedPower::curValue)
            .field("increaseValue", &AddedPower::increaseValue)
            .field("maxValue", &AddedPower::maxValue)
            .field("decreaseTime", &AddedPower::decreaseTime)
            .field("decreaseValue", &AddedPower::decreaseValue)
            .field("decreaseSpeed", &AddedPower::decreaseSpeed)
            .method("addValue", &AddedPower::addValue)
            .method("setValue", &AddedPower::setValue);
    }

    void addValue();
    void setValue(float value);
    void update() override;

private:
    float clampToRange(float v) const;
    void report(bool ani) const;
};

}  // namespace game
