/*
 * Sets eventDone only after a page was opened, so an entry while the panel is absent does not use
 * up the single showing.
 */
#include "stage/ShowTutor.h"

#include "engine/physics/Collider.h"
#include "stage/StagePanels.h"

namespace game {

KNOCKOUT_COMPONENT(ShowTutor);

void ShowTutor::onTriggerEnter(engine::Collider& other) {
    if (playOnetime && eventDone) return;
    if (!other.compareTag("pl") || !StagePanels::tutorExists()) return;
    StagePanels::openTutor(tutorIndex);
    eventDone = true;
}

}  // namespace game
