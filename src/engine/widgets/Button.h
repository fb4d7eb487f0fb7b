#pragma once
// A pressable widget. A touch that begins on it presses it (its graphic takes the pressed tint and
// it shrinks slightly); releasing the touch inside it clicks: onClick (a component method bound by
// name in the scene, "#Panels/Upgrade:PanelUpgrade.upgradeAttack") is called with clickString and
// clickInt as arguments, then every listener added in code. Not interactable: greyed, no clicks.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/widgets/Graphic.h"

namespace engine {

class Button : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor{1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.6f};
    float pressedScale = 0.95f;
    MethodRef onClick;
    std::string clickString;
    int clickInt = 0;

    static void reflect(Reflector<Button>& r) {
        r.field("interactable", &Button::interactable)
            .field("targetGraphic", &Button::targetGraphic)
            .field("normalColor", &Button::normalColor)
            .field("pressedColor", &Button::pressedColor)
            .field("disabledColor", &Button::disabledColor)
            .field("pressedScale", &Button::pressedScale)
            .field("onClick", &Button::onClick)
            .field("clickString", &Button::clickString)
            .field("clickInt", &Button::clickInt)
            .method("click", &Button::click);
    }

    void setInteractable(bool on);
    bool isInteractable() const { return interactable; }
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed);
    // Runs the click as if released inside (when interactable); returns whether it ran.
    bool clickNow();
    void click() { clickNow(); }
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    int clickCount() const { return clicks_; }

    Graphic* graphic() const;
    void awake() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    void applyTint();
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
    int clicks_ = 0;
};

}  // namespace engine
