#pragma once
// A tutorial trigger of the first stages: the player walking in opens page `tutorIndex` of the
// tutorial panel (once when playOnetime). Does nothing once the tutorial panel is gone.
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"

namespace engine {
class Collider;
}

namespace game {

class ShowTutor : public engine::Component {
public:
    int tutorIndex = 0;
    bool playOnetime = true;
    bool eventDone = false;

    static void reflect(engine::Reflector<ShowTutor>& r) {
        r.field("tutorIndex", &ShowTutor::tutorIndex).field("playOnetime", &ShowTutor::playOnetime);
    }

    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
