/*
 * Forwards a weapon index to the player without checking its range here, then stores it if asked.
 */
#include "combat/PlayerWeaponChanger.h"

#include "combat/Player.h"
#include "combat/WarnOnce.h"
#include "flow/DataManager.h"

namespace game {

KNOCKOUT_COMPONENT(PlayerWeaponChanger);

void PlayerWeaponChanger::reflect(engine::Reflector<PlayerWeaponChanger>& r) {
    r.field("player", &PlayerWeaponChanger::player);
}

void PlayerWeaponChanger::changeWeapon(int index, bool save) {
    if (!player) {
        warnOnce("weaponChanger:player", "the weapon changer has no player");
        return;
    }
    player->weaponChange(index);
    // With save false the stored choice stays as it was, so a weapon can be worn without being
    // kept.
    if (save)
        if (DataManager* data = DataManager::instance.get()) data->setWeapon(index);
}

}  // namespace game
