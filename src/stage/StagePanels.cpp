#include "stage/StagePanels.h"

#include "engine/scene/GameObject.h"
#include "ui/PanelRate.h"
#include "ui/PanelTutor.h"
#include "ui/UIManager.h"
#if __has_include("ui/PanelUpgrade.h")
#include "ui/PanelUpgrade.h"
#define KNOCKOUT_HAS_PANEL_UPGRADE 1
#endif
#if __has_include("ui/PanelRandomWeapon.h")
#include "ui/PanelRandomWeapon.h"
#define KNOCKOUT_HAS_PANEL_RANDOM_WEAPON 1
#endif

namespace game {
namespace {

UIManager* ui() { return UIManager::instance.get(); }

}  // namespace

void StagePanels::openUpgrade() {
#ifdef KNOCKOUT_HAS_PANEL_UPGRADE
    if (UIManager* u = ui())
        if (PanelUpgrade* p = u->panleUpgrade.get()) p->panelOpen();
#endif
}

void StagePanels::closeUpgrade() {
#ifdef KNOCKOUT_HAS_PANEL_UPGRADE
    if (UIManager* u = ui())
        if (PanelUpgrade* p = u->panleUpgrade.get()) p->panelClose();
#endif
}

bool StagePanels::openRate(bool forceOpen) {
    if (UIManager* u = ui())
        if (PanelRate* p = u->panelRate.get()) return p->openPanel(forceOpen);
    return false;
}

void StagePanels::openRandomWeapon() {
#ifdef KNOCKOUT_HAS_PANEL_RANDOM_WEAPON
    if (UIManager* u = ui())
        if (PanelRandomWeapon* p = u->panelRandomWeapon.get()) p->panelOpen();
#endif
}

bool StagePanels::tutorExists() {
    UIManager* u = ui();
    return u && u->panelTutor;
}

void StagePanels::openTutor(int tutorIndex) {
    UIManager* u = ui();
    PanelTutor* tutor = u ? u->panelTutor.get() : nullptr;
    if (!tutor) return;
    tutor->tutorIndex = tutorIndex;
    tutor->panelOpen();
}

void StagePanels::showNextWeapon() {
    UIManager* u = ui();
    PanelUI* hud = u ? u->panelUI.get() : nullptr;
    if (!hud) return;
    if (engine::GameObject* viewer = hud->nextWeapon.get()) viewer->sendMessage("show");
}

}  // namespace game
