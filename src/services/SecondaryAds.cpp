/*
 * Shows placements by name and pays the matching callback from the network's finish event. init()
 * registers this object as listener and starts the network; onDestroy() takes the registration
 * back, with listening_ recording whether there is one.
 */
#include "services/SecondaryAds.h"
#include "flow/GxSingleton.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/vendor/VendorPump.h"

namespace game {

KNOCKOUT_COMPONENT(SecondaryAds);

std::vector<AdInfo> SecondaryAds::defaultPlacements() {
    std::vector<AdInfo> out;
    for (const char* name : {"Revive", "Weapon", "Attack", "Defense", "ReviveAttack", "ReviveDefense", "XTen"})
        out.push_back(AdInfo{name, nullptr});
    return out;
}

void SecondaryAds::awake() {
    if (!keepFirstPersistent(instance, this)) return;
    engine::vendor::VendorPump::ensure(*scene());
}

void SecondaryAds::onDestroy() {
    // The network was given a plain pointer to this object, so it must be withdrawn before the
    // object goes.
    if (listening_) engine::vendor::PlacementAds::instance().removeListener(this);
    listening_ = false;
}

void SecondaryAds::init() {
    if (initDone) return;
    auto& network = engine::vendor::PlacementAds::instance();
    // Registering before initialize() lets events raised during start-up reach this object.
    network.addListener(this);
    listening_ = true;
    network.initialize(andID, false);
    initDone = true;
}

bool SecondaryAds::showAds(const std::string& adname) {
    auto& network = engine::vendor::PlacementAds::instance();
    if (!network.isReady(adname)) return false;
    network.show(adname);
    return true;
}

void SecondaryAds::onPlacementReady(const std::string&) {}
void SecondaryAds::onPlacementError(const std::string&) {}
void SecondaryAds::onPlacementStart(const std::string&) {}

void SecondaryAds::onPlacementFinish(const std::string& placementId, engine::vendor::ShowResult showResult) {
    // Any result other than Finished ends without a reward.
    if (showResult != engine::vendor::ShowResult::Finished) return;
    for (AdInfo& info : adInfo)
        if (info.adName == placementId) {
            // The copy keeps the callback alive if it rebinds its own entry, and the return below
            // avoids using the loop's iterator after adInfo may have changed.
            const delegateReward reward = info.cb;
            if (reward) reward();
            return;
        }
}

}  // namespace game
