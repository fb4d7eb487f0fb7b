/*
 * Passes stage events on to the UI panels through static calls that hold no state. Each call
 * fetches the UIManager again and then tests the panel reference, so a panel that has gone since
 * the last call is noticed. A missing panel usually ends the call quietly, but openRandomWeapon
 * falls back to the upgrade panel.
 */
#include "stage/StagePanels.h"

#include "engine/scene/GameObject.h"
#include "ui/NextWeaponViewer.h"
#include "ui/PanelRandomWeapon.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/PanelUpgrade.h"
#include "ui/UIManager.h"

namespace game {
namespace {

UIManager* ui() { return UIManager::instance.get(); }

}  // namespace

void StagePanels::openUpgrade() {
    if (UIManager* u = ui())
        if (PanelUpgrade* p = u->panleUpgrade.get()) p->panelOpen();
}

void StagePanels::closeUpgrade() {
    if (UIManager* u = ui())
        if (PanelUpgrade* p = u->panleUpgrade.get()) p->panelClose();
}

bool StagePanels::openRate(bool forceOpen) {
    if (UIManager* u = ui())
        if (PanelRate* p = u->panelRate.get()) return p->openPanel(forceOpen);
    return false;
}

void StagePanels::openRandomWeapon() {
    UIManager* u = ui();
    // Without a manager the fallback could not open anything either.
    if (!u) return;
    // A scene without the offer still owes the player the upgrade panel of this checkpoint.
    if (PanelRandomWeapon* p = u->panelRandomWeapon.get())
        p->panelOpen();
    else
        openUpgrade();
}

bool StagePanels::tutorExists() {
    UIManager* u = ui();
    return u && u->panelTutor;
}

void StagePanels::openTutor(int tutorIndex) {
    UIManager* u = ui();
    PanelTutor* tutor = u ? u->panelTutor.get() : nullptr;
    if (!tutor) return;
    // Set before panelOpen, so the requested page is already in place when the panel opens.
    tutor->tutorIndex = tutorIndex;
    tutor->panelOpen();
}

void StagePanels::showNextWeapon() {
    UIManager* u = ui();
    // The viewer belongs to the HUD panel, so the manager, the HUD and the viewer are tested in
    // turn.
    PanelUI* hud = u ? u->panelUI.get() : nullptr;
    if (!hud) return;
    if (NextWeaponViewer* viewer = hud->nextWeapon.get()) viewer->show();
}

}  // namespace game
