#pragma once
// The floating joystick: a background disc where the finger first touched and a handle that follows
// the finger within maxHandleDistance. It only draws; the player reads the same touch to steer.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/RectTransform.h"

namespace game {

class PanelControl : public engine::Component {
public:
    static constexpr float maxHandleDistance = 70.0f;

    engine::Ref<engine::RectTransform> imgJoyBG;
    engine::Ref<engine::RectTransform> imgJoyHandle;
    engine::Vector3 downPos{0.0f};
    engine::Vector3 movePos{0.0f};

    static void reflect(engine::Reflector<PanelControl>& r) {
        r.field("imgJoyBG", &PanelControl::imgJoyBG).field("imgJoyHandle", &PanelControl::imgJoyHandle);
    }

    void update() override;

private:
    void touchBegan(engine::Vector3 point);
    void touchMoved(engine::Vector3 point);
    void showJoystick(bool visible);
};

}  // namespace game
