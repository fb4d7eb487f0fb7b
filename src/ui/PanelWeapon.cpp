/*
 * Selects the stored weapon when the collection opens and equips the selected slot when it closes,
 * leaving the list and the selection itself to PanelScrollView. curWeapon keeps the index from the
 * opening, which is how closing recognises a change.
 */
#include "ui/PanelWeapon.h"

#include "combat/PlayerWeaponChanger.h"
#include "flow/DataManager.h"
#include "flow/GameManager.h"
#include "flow/PlayData.h"
#include "services/GxAnalytics.h"
#include "ui/Slot.h"

namespace game {

KNOCKOUT_COMPONENT(PanelWeapon);

void PanelWeapon::reflect(engine::Reflector<PanelWeapon>& r) {
    r.base<PanelScrollView>();
    r.field("weaponChanger", &PanelWeapon::weaponChanger).field("curWeapon", &PanelWeapon::curWeapon);
}

void PanelWeapon::panelOpen() {
    PanelScrollView::panelOpen();
    curWeapon = DataManager::instance ? DataManager::instance->getWeapon() : 0;
    checkCurSelect(curWeapon);
}

void PanelWeapon::panelClose() {
    PanelScrollView::panelClose();
    // With no slot selected the fighter keeps the current weapon, and progress is not reported
    // either.
    if (!curSlot) return;
    if (curSlot->id != curWeapon && GxAnalytics::instance) GxAnalytics::instance->Korvane_weapon_change();
    if (weaponChanger) {
        weaponChanger->changeWeapon(curSlot->id, true);
        // The fighter now holds the stored weapon: a borrowed one is gone.
        PlayData::isRandomWeapon = false;
    }
    GameManager::reportProgress();
}

bool PanelWeapon::checkNew() { return checkNewAgainst(storedCountKey); }

}  // namespace game
