/*
 * Offers one randomly chosen locked weapon after a short delay and leads on to the upgrade panel.
 * The draw is kept in randomWeaponID until getWeapon() equips it, so it has to be made before the
 * reward is paid. Both the rewarded and the free path equip first and then close, and closing
 * opens the upgrade panel. With no weapon left to offer, the panel goes there directly.
 */
#include "ui/PanelRandomWeapon.h"

#include "combat/Player.h"
#include "combat/PlayerWeaponChanger.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "feedback/SoundManager.h"
#include "flow/DataManager.h"
#include "flow/PlayData.h"
#include "services/GxAnalytics.h"
#include "services/PrimaryAds.h"
#include "services/SecondaryAds.h"
#include "ui/PanelUpgrade.h"
#include "ui/PanelWeapon.h"
#include "ui/Slot.h"

namespace game {

KNOCKOUT_COMPONENT(PanelRandomWeapon);

void PanelRandomWeapon::reflect(engine::Reflector<PanelRandomWeapon>& r) {
    r.field("panelUpgrade", &PanelRandomWeapon::panelUpgrade)
        .field("panelWeapon", &PanelRandomWeapon::panelWeapon)
        .field("weaponChanger", &PanelRandomWeapon::weaponChanger)
        .field("icon", &PanelRandomWeapon::icon)
        .field("textGet", &PanelRandomWeapon::textGet)
        .field("iconList", &PanelRandomWeapon::iconList)
        .field("randomWeaponID", &PanelRandomWeapon::randomWeaponID)
        .field("getFX", &PanelRandomWeapon::getFX)
        .field("sound", &PanelRandomWeapon::sound)
        .field("mainWindow", &PanelRandomWeapon::mainWindow)
        .method("panelOpen", &PanelRandomWeapon::panelOpen)
        .method("panelClose", &PanelRandomWeapon::panelClose)
        .method("requestRewardAds", &PanelRandomWeapon::requestRewardAds)
        .method("getWeapon", &PanelRandomWeapon::getWeapon)
        .method("getWeaponFree", &PanelRandomWeapon::getWeaponFree);
}

void PanelRandomWeapon::panelOpen() {
    gameObject()->setActive(true);
    if (mainWindow) mainWindow->setActive(false);
    // Two waiting routines would each draw a weapon, and the second could replace the one already
    // shown.
    stopRoutine("OnOpen");
    startRoutine("OnOpen", OnOpen());
}

void PanelRandomWeapon::panelClose() {
    // Closing ends the defeat, so code that needs the flag has to read it before calling this.
    if (DataManager::instance) DataManager::instance->isDead = false;
    gameObject()->setActive(false);
    openUpgrade();
}

void PanelRandomWeapon::openUpgrade() {
    if (panelUpgrade) panelUpgrade->panelOpen();
}

std::vector<int> PanelRandomWeapon::lockedWeapons() const {
    std::vector<int> ids;
    if (!panelWeapon) return ids;
    // Collects slot ids, not positions in the list. Empty slot references are skipped, and a
    // missing weapon panel gives an empty list, which OnOpen treats as nothing to offer.
    for (const engine::Ref<Slot>& s : panelWeapon->getSlot())
        if (s && s->isLock) ids.push_back(s->id);
    return ids;
}

engine::Routine PanelRandomWeapon::OnOpen() {
    co_await engine::seconds(windowDelaySeconds);
    if (mainWindow) mainWindow->setActive(true);
    const std::vector<int> locked = lockedWeapons();
    if (locked.empty()) {
        openUpgrade();
        gameObject()->setActive(false);
        co_return;
    }
    // The draw picks a position in the locked list, which is then turned into an id: with ids 3, 5
    // and 8 locked, position 1 gives weapon 5. The list is known not to be empty here.
    randomWeaponID = locked[static_cast<size_t>(engine::Random::range(0, static_cast<int>(locked.size())))];
    // Pictures are looked up by weapon id, so iconList has to follow the id order. An id beyond
    // the list leaves the old picture but still counts as the draw.
    if (icon && randomWeaponID >= 0 && randomWeaponID < static_cast<int>(iconList.size()))
        icon->setSprite(iconList[static_cast<size_t>(randomWeaponID)]);
}

void PanelRandomWeapon::requestRewardAds() {
    // The second network is asked only when the first is absent or declines. The weapon is not
    // granted here but in getWeapon().
    if (PrimaryAds::instance && PrimaryAds::instance->showRewardAd(rewardSlot)) return;
    if (SecondaryAds::instance) SecondaryAds::instance->showAds(rewardPlacement);
}

void PanelRandomWeapon::equip(int weaponID) {
    if (weaponChanger) weaponChanger->changeWeapon(weaponID, false);
    // Set even without a weapon changer; the defeat panel's restart clears it again.
    PlayData::isRandomWeapon = true;
    if (getFX) {
        const Player* p = Player::instance.get();
        // Without a player the effect appears at the panel's own position.
        const engine::Vector3 at = p ? p->centerPosition() : transform().position();
        scene()->instantiate(*getFX, at, engine::Quaternion(1, 0, 0, 0));
    }
    if (sound.snd)
        if (SoundManager* sm = SoundManager::instance.get()) sm->playOneShot(sound);
}

void PanelRandomWeapon::getWeapon() {
    equip(randomWeaponID);
    if (GxAnalytics::instance) {
        GxAnalytics::instance->logEvent("Ad", "ad_", "weapon");
        // Has to come before panelClose(), which clears isDead; after it the extra event for a
        // weapon taken after a defeat would never be logged.
        if (DataManager::instance && DataManager::instance->isDead) GxAnalytics::instance->logEvent("Ad", "ad_", "die_weapon");
    }
    panelClose();
}

void PanelRandomWeapon::getWeaponFree() {
    // Uses the fixed free weapon and ignores the draw, and logs no ad event because no video was
    // watched.
    equip(freeWeaponID);
    panelClose();
}

}  // namespace game
