#pragma once
// The desktop pause menu: Escape (or a gamepad's Start) stops game time and shows resume, options and
// quit; Escape, Start or the back button again, or resume, goes on at the time scale the game had.
// The options entry shows only when the scene has an options panel, and opens it through UIManager;
// the menu steps aside while that panel is open. Phones keep their own back key behaviour: there the
// menu never opens by key.
//
// The component sits on an object that stays active; `panel` is the part that shows.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace game {

class PanelPause : public engine::Component {
public:
    static inline engine::Ref<PanelPause> instance;

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> btnOptions;

    static void reflect(engine::Reflector<PanelPause>& r) {
        r.field("panel", &PanelPause::panel)
            .field("btnOptions", &PanelPause::btnOptions)
            .method("pauseOpen", &PanelPause::pauseOpen)
            .method("resume", &PanelPause::resume)
            .method("options", &PanelPause::options)
            .method("quit", &PanelPause::quit);
    }

    void pauseOpen();
    void resume();
    void options();
    void quit();
    bool isOpen() const { return open_; }

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    bool optionsShowing() const;
    bool hasOptions() const;

    bool open_ = false;
    float resumeTimeScale_ = 1;
};

}  // namespace game
