/*
 * Copies the chosen skin template into the scene, hands the copy to the player and then records
 * the index in DataManager, if there is one. Both checks come before the copy is made, so a
 * refused call creates no object and stores nothing.
 */
#include "combat/PlayerSkinChanger.h"

#include "combat/Player.h"
#include "combat/WarnOnce.h"
#include "engine/scene/Scene.h"
#include "flow/DataManager.h"

namespace game {

KNOCKOUT_COMPONENT(PlayerSkinChanger);

void PlayerSkinChanger::reflect(engine::Reflector<PlayerSkinChanger>& r) {
    r.field("player", &PlayerSkinChanger::player)
        .field("skinData", &PlayerSkinChanger::skinData)
        .method("changeSkin", &PlayerSkinChanger::changeSkin);
}

void PlayerSkinChanger::changeSkin(int index) {
    // The range test must stay first because it guards the element access; an empty slot is
    // refused like a bad index.
    if (index < 0 || index >= static_cast<int>(skinData.skin.size()) || !skinData.skin[static_cast<size_t>(index)]) {
        warnOnce("skin:" + std::to_string(index), "there is no skin " + std::to_string(index));
        return;
    }
    if (!player) {
        warnOnce("skinChanger:player", "the skin changer has no player");
        return;
    }
    engine::GameObject* copy = scene()->instantiate(*skinData.skin[static_cast<size_t>(index)]);
    player->skinChange(copy);
    if (DataManager* data = DataManager::instance.get()) data->setSkin(index);
}

}  // namespace game
