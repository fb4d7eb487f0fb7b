#pragma once
// Base of the panels that open and close with a sound and tell their subclass (the tutorial and
// loading panels): panelOpen() shows the panel, plays sndOpen and calls whenOpen(); panelClose() plays
// sndClose, calls whenClose() and hides the panel.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "feedback/SoundInfo.h"

namespace game {

class PanelBase : public engine::Component {
public:
    SoundInfo sndOpen;
    SoundInfo sndClose;

    static void reflect(engine::Reflector<PanelBase>& r) {
        r.field("sndOpen", &PanelBase::sndOpen)
            .field("sndClose", &PanelBase::sndClose)
            .method("panelOpen", &PanelBase::panelOpen)
            .method("panelClose", &PanelBase::panelClose)
            .method("changeScene", &PanelBase::changeScene);
    }

    void panelOpen();
    void panelClose();

    virtual void whenOpen() {}
    virtual void whenClose() {}
    // Loads the named scene, replacing the current one and everything in it.
    virtual void changeScene(const std::string& sceneName);
};

}  // namespace game
