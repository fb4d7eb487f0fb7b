#pragma once
// The options panel: the sound and vibration switches. Each opening shows the stored settings; a
// press stores the opposite setting at once and applies it to the switch picture (white on, grey off)
// and to the effects volume or the vibration switch.
//
//   UIManager::instance->openOptions();   // the HUD's gear button, or any code that wants the panel
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Image.h"

namespace game {

class DataManager;

class PanelOption : public engine::Component {
public:
    static inline const engine::Color onColor{1.0f, 1.0f, 1.0f, 1.0f};
    static inline const engine::Color offColor{0.5f, 0.5f, 0.5f, 1.0f};

    engine::Ref<engine::Image> imgSound;
    engine::Ref<engine::Image> imgHaptic;
    engine::Ref<DataManager> dm;

    static void reflect(engine::Reflector<PanelOption>& r);

    void panelOpen();
    void panelClose();
    void btnSound();
    void btnHaptic();
    void setSoundState();
    void setHapticState();
};

}  // namespace game
