/*
 * Switches a slot between locked and unlocked, changing the button, the lock picture, the level
 * label and the isLock flag together, and passes a press on to the owning panel. setSelect relies
 * on that flag, so the state should change only through lockSlot and unlockSlot.
 */
#include "ui/Slot.h"

#include "engine/scene/GameObject.h"
#include "ui/GxLocalization.h"
#include "ui/PanelScrollView.h"

namespace game {

KNOCKOUT_COMPONENT(Slot);

void Slot::reflect(engine::Reflector<Slot>& r) {
    r.field("master", &Slot::master)
        .field("id", &Slot::id)
        .field("unlockLevel", &Slot::unlockLevel)
        .field("button", &Slot::button)
        .field("imgLock", &Slot::imgLock)
        .field("textLevel", &Slot::textLevel)
        .field("isLock", &Slot::isLock)
        .field("icon", &Slot::icon)
        .method("setSelect", &Slot::setSelect);
}

void Slot::setSelect() {
    // The button is not clickable while locked; a call from elsewhere must not pick a locked slot.
    if (isLock) return;
    if (master) master->setSelectSlot(this);
}

void Slot::lockSlot() {
    if (button) button->setInteractable(false);
    if (imgLock) imgLock->gameObject()->setActive(true);
    if (textLevel) {
        textLevel->gameObject()->setActive(true);
        const GxLocalization* loc = GxLocalization::instance.get();
        const std::string word = loc ? loc->getCurLanguageString("lang", "level").value_or("") : "";
        // The number follows the word directly, so any space has to come from the translated text.
        // Without a translation, a slot for level 5 shows just "5".
        textLevel->setText(word + std::to_string(unlockLevel));
    }
    isLock = true;
}

void Slot::unlockSlot() {
    if (button) button->setInteractable(true);
    if (imgLock) imgLock->gameObject()->setActive(false);
    if (textLevel) textLevel->gameObject()->setActive(false);
    isLock = false;
}

}  // namespace game
