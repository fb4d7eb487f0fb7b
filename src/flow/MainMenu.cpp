/*
 * Prepares the display figure once at start: the player is initialised and held still, then the
 * stored skin and weapon go on if the progress store exists.
 */
#include "flow/MainMenu.h"

#include "combat/Player.h"
#include "combat/PlayerSkinChanger.h"
#include "combat/PlayerWeaponChanger.h"
#include "flow/DataManager.h"

namespace game {

KNOCKOUT_COMPONENT(MainMenu);

void MainMenu::reflect(engine::Reflector<MainMenu>& r) {
    r.field("player", &MainMenu::player)
        .field("skinChanger", &MainMenu::skinChanger)
        .field("weaponChanger", &MainMenu::weaponChanger);
}

void MainMenu::start() {
    if (player) {
        player->init();
        // Set after init(), so the figure stays still whatever init() leaves in moveEnable.
        player->moveEnable = false;
    }
    DataManager* dm = DataManager::instance.get();
    if (!dm) return;
    if (skinChanger) skinChanger->changeSkin(dm->getSkin());
    if (weaponChanger) weaponChanger->changeWeapon(dm->getWeapon(), false);
}

}  // namespace game
