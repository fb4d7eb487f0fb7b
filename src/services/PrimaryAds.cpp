/*
 * Loads a rewarded ad for each slot, shows one by name and pays that slot's callback when the
 * network reports a reward. init() must run once before the first show for the slots to be filled
 * in advance. From then on curAdName links a running video to its slot: showRewardAd() sets it,
 * and the earned and closed events look it up to decide which slot to pay and reload.
 */
#include "services/PrimaryAds.h"
#include "flow/GxSingleton.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/vendor/VendorPump.h"

namespace game {

KNOCKOUT_COMPONENT(PrimaryAds);

std::vector<RewardInfo> PrimaryAds::defaultSlots() {
    static const char* const kNames[] = {"reward_revive",       "reward_weapon",         "reward_attackup",
                                         "reward_defenseup",    "reward_revive_attack", "reward_revive_defense",
                                         "reward_xten"};
    std::vector<RewardInfo> slots;
    for (const char* name : kNames) {
        RewardInfo ri;
        ri._name = name;
        ri.rewardType = "reward";
        // The unit id is built from the slot name, so "reward_revive" gets
        // "local-rewarded/reward_revive".
        ri.id_and = std::string("local-rewarded/") + name;
        ri.id_ios = ri.id_and;
        slots.push_back(std::move(ri));
    }
    return slots;
}

void PrimaryAds::awake() {
    // A later duplicate stops here, before it touches the vendor pump.
    if (!keepFirstPersistent(instance, this)) return;
    engine::vendor::VendorPump::ensure(*scene());
}

void PrimaryAds::onDestroy() {
    // Dropping the ads silences their events.
    for (RewardInfo& ri : rewardAdInfo) ri.rewardAd.reset();
}

void PrimaryAds::init() {
    // A second call would replace the ads already held by the slots.
    if (initDone) return;
    engine::vendor::RewardedAdNetwork::instance().initialize();
    for (RewardInfo& ri : rewardAdInfo) loadRewardAd(ri);
    initDone = true;
}

void PrimaryAds::loadRewardAd(RewardInfo& ri) {
    const std::string unitId = isTest ? rewardANDTest : ri.id_and;
    // Assigning the new ad releases the slot's hold on its previous one.
    ri.rewardAd = engine::vendor::RewardedAd::create(unitId);
    // Handlers go on before loadAd() so that the loaded event cannot arrive without a listener.
    handle(*ri.rewardAd);
    ri.rewardAd->loadAd(engine::vendor::AdRequest{});
}

void PrimaryAds::handle(engine::vendor::RewardedAd& ad) {
    // Handlers capture a Ref and test it at each event, because an ad may report after this
    // component has gone.
    engine::Ref<PrimaryAds> self = this;
    ad.onAdLoaded = [self] {
        if (self) self->HandleRewardedAdLoaded();
    };
    ad.onAdOpening = [] {};
    ad.onAdFailedToShow = [](const engine::vendor::AdError&) {};
    ad.onUserEarnedReward = [self](const engine::vendor::AdReward& reward) {
        if (self) self->HandleUserEarnedReward(reward);
    };
    ad.onAdClosed = [self] {
        if (self) self->HandleRewardedAdClosed();
    };
}

RewardInfo* PrimaryAds::findSlot(const std::string& name) {
    for (RewardInfo& ri : rewardAdInfo)
        if (ri._name == name) return &ri;
    return nullptr;
}

// False means that nothing was shown: ads are switched off, the name is unknown or the slot has no
// loaded ad. Only the last case starts a new load, so a later request can succeed.
bool PrimaryAds::showRewardAd(const std::string& adName) {
    if (noShow) return false;
    RewardInfo* ri = findSlot(adName);
    if (!ri) return false;
    if (ri->rewardAd && ri->rewardAd->isLoaded()) {
        ri->rewardAd->show();
        curAdName = ri->_name;
        return true;
    }
    loadRewardAd(*ri);
    return false;
}

void PrimaryAds::HandleRewardedAdLoaded() { engine::debugLog("로드 완료"); }

void PrimaryAds::HandleUserEarnedReward(const engine::vendor::AdReward&) {
    engine::debugLog(std::string("보상 완료").append(curAdName));
    const std::string paid = curAdName;
    curAdName.assign(1, ' ');  // one blank: no slot is being shown
    if (RewardInfo* ri = findSlot(paid)) {
        // The callback is copied because running it may rebind the slot's rewardCallback or change
        // the vector that holds it.
        const RewardInfo::delegateReward reward = ri->rewardCallback;
        if (reward) reward();
        // The reward may have touched the slots; find the slot again before reloading it.
        if (RewardInfo* again = findSlot(paid)) loadRewardAd(*again);
    }
}

void PrimaryAds::HandleRewardedAdClosed() {
    // After a payout curAdName is blank, so no slot matches and the reload already started is not
    // repeated. A video closed without a reward still has its name here and is reloaded.
    if (RewardInfo* ri = findSlot(curAdName)) loadRewardAd(*ri);
}

}  // namespace game
