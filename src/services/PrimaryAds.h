#pragma once
// Rewarded videos on the first ad network: one slot per reward, each kept loaded, paying the
// slot's callback when the network reports that the user earned the reward. Persistent: the first
// manager becomes `instance` and survives scene loads; a later one destroys its own object.
//
// The game flow binds the rewards by slot index (the order below is fixed), panels ask by name:
//   PrimaryAds::instance->rewardAdInfo[0].rewardCallback = [] { ... revive ... };
//   if (!PrimaryAds::instance->showRewardAd("reward_revive")) SecondaryAds::instance->showAds("Revive");
// Network events run on the main loop (the vendor layer hands them over), so callbacks may touch
// the scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/vendor/RewardedAd.h"

namespace game {

struct RewardInfo {
    using delegateReward = std::function<void()>;

    std::string _name;
    std::string rewardType;
    std::string id_and;
    std::string id_ios;
    std::shared_ptr<engine::vendor::RewardedAd> rewardAd;
    delegateReward rewardCallback;

    static void reflect(engine::Reflector<RewardInfo>& r) {
        r.field("_name", &RewardInfo::_name)
            .field("rewardType", &RewardInfo::rewardType)
            .field("id_and", &RewardInfo::id_and)
            .field("id_ios", &RewardInfo::id_ios);
    }
};

class PrimaryAds : public engine::Component {
public:
    using delegateReward = RewardInfo::delegateReward;

    static inline engine::Ref<PrimaryAds> instance;
    static inline std::string rewardANDTest = engine::vendor::RewardedAdNetwork::kTestUnitId;
    static inline std::string rewardIOSTest = engine::vendor::RewardedAdNetwork::kTestUnitId;

    bool isTest = false;
    bool noShow = false;
    std::vector<RewardInfo> rewardAdInfo = defaultSlots();
    bool initDone = false;
    std::string curAdName;

    // The seven slots in their fixed order, with the local network's unit ids.
    static std::vector<RewardInfo> defaultSlots();

    static void reflect(engine::Reflector<PrimaryAds>& r) {
        r.field("isTest", &PrimaryAds::isTest).field("noShow", &PrimaryAds::noShow).field("rewardAdInfo", &PrimaryAds::rewardAdInfo);
    }

    void awake() override;
    void onDestroy() override;

    void init();
    void loadRewardAd(RewardInfo& ri);
    void handle(engine::vendor::RewardedAd& ad);
    bool showRewardAd(const std::string& adName);

    // The network's events.
    void HandleRewardedAdLoaded();
    void HandleUserEarnedReward(const engine::vendor::AdReward& reward);
    void HandleRewardedAdClosed();

private:
    RewardInfo* findSlot(const std::string& name);
};

}  // namespace game
