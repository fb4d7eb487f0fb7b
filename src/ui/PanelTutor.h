#pragma once
// The tutorial panel: one page at a time, chosen by the stage's tutorial trigger before it opens the
// panel. Pages 0 and 1 close by themselves after three seconds of game time (an opening of another
// page cancels that); the other pages stay until a control on the page closes the panel.
//
//   tutor->tutorIndex = 2; tutor->panelOpen();   // ShowTutor, when the player walks in
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/time/Routine.h"
#include "engine/widgets/Text.h"
#include "ui/PanelBase.h"

namespace game {

class PanelTutor : public PanelBase {
public:
    static constexpr float autoCloseSeconds = 3.0f;

    int tutorIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> tutor;
    engine::Ref<engine::Text> textLevel;

    static void reflect(engine::Reflector<PanelTutor>& r);

    void awake() override;
    void whenOpen() override;
    void whenClose() override;
    // Destroys the panel's own object.
    void destroyTutor();

    engine::Routine closeLater();

private:
    void hideAll();
};

}  // namespace game
