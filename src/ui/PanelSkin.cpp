/*
 * Ties the base panel's selection to the stored skin: opening copies it into curSkin and selects
 * its slot, and closing compares that copy with the slot chosen meanwhile.
 */
#include "ui/PanelSkin.h"

#include "combat/PlayerSkinChanger.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "services/GxAnalytics.h"
#include "ui/Slot.h"

namespace game {

KNOCKOUT_COMPONENT(PanelSkin);

void PanelSkin::reflect(engine::Reflector<PanelSkin>& r) {
    r.base<PanelScrollView>();
    r.field("skinChanger", &PanelSkin::skinChanger).field("curSkin", &PanelSkin::curSkin);
}

void PanelSkin::panelOpen() {
    PanelScrollView::panelOpen();
    curSkin = DataManager::instance ? DataManager::instance->getSkin() : 0;
    checkCurSelect(curSkin);
}

void PanelSkin::panelClose() {
    PanelScrollView::panelClose();
    // With no slot selected there is nothing to wear, so the progress report is skipped too.
    if (!curSlot) return;
    if (curSlot->id != curSkin && GxAnalytics::instance) GxAnalytics::instance->Korvane_costume_change();
    if (skinChanger) skinChanger->changeSkin(curSlot->id);
    GameManager::reportProgress();
}

// The key is this panel's own, so its count is kept under a separate name.
bool PanelSkin::checkNew() { return checkNewAgainst(storedCountKey); }

}  // namespace game
