#include "stage/StagePanels.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "ui/UIManager.h"
#if __has_include("ui/PanelUpgrade.h")
#include "ui/PanelUpgrade.h"
#define KNOCKOUT_HAS_PANEL_UPGRADE 1
#endif
#if __has_include("ui/PanelRate.h")
#include "ui/PanelRate.h"
#define KNOCKOUT_HAS_PANEL_RATE 1
#endif
#if __has_include("ui/PanelRandomWeapon.h")
#include "ui/PanelRandomWeapon.h"
#define KNOCKOUT_HAS_PANEL_RANDOM_WEAPON 1
#endif

namespace game {
namespace {

UIManager* ui() { return UIManager::instance.get(); }

// Sets an int field of a component through its reflected field list (the tutorial panel's page).
void setReflectedInt(engine::Component& c, const char* field, int value) {
    const engine::TypeInfo* type = c.typeInfo();
    if (!type) return;
    const engine::FieldInfo* f = type->fields().field(field);
    if (!f) return;
    engine::ReadContext ctx;
    ctx.file = "tutorial page";
    f->read(type->self(&c), engine::Json(value), ctx);
}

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
#ifdef KNOCKOUT_HAS_PANEL_RATE
    if (UIManager* u = ui())
        if (PanelRate* p = u->panelRate.get()) return p->openPanel(forceOpen);
#else
    (void)forceOpen;
#endif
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
    PanelBase* tutor = u ? u->panelTutor.get() : nullptr;
    if (!tutor) return;
    setReflectedInt(*tutor, "tutorIndex", tutorIndex);
    tutor->panelOpen();
}

void StagePanels::showNextWeapon() {
    UIManager* u = ui();
    PanelUI* hud = u ? u->panelUI.get() : nullptr;
    if (!hud) return;
    if (engine::GameObject* viewer = hud->nextWeapon.get()) viewer->sendMessage("show");
}

}  // namespace game
