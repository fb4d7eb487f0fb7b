#pragma once
// The fallback ad network: named video placements, paying the placement's callback when its video
// was watched to the end. Persistent like PrimaryAds (first manager wins, survives scene loads).
//
//   SecondaryAds::instance->adInfo[0].cb = [] { ... revive ... };
//   SecondaryAds::instance->showAds("Revive");   // false when no video is ready
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/vendor/PlacementAds.h"

namespace game {

struct AdInfo {
    using delegateReward = std::function<void()>;

    std::string adName;
    delegateReward cb;

    static void reflect(engine::Reflector<AdInfo>& r) { r.field("adName", &AdInfo::adName); }
};

class SecondaryAds : public engine::Component, public engine::vendor::PlacementListener {
public:
    using delegateReward = AdInfo::delegateReward;

    static inline engine::Ref<SecondaryAds> instance;

    std::string andID = "local-placements";
    std::string iosID = "local-placements";
    std::vector<AdInfo> adInfo = defaultPlacements();
    bool initDone = false;

    // The seven placements in the fixed slot order.
    static std::vector<AdInfo> defaultPlacements();

    static void reflect(engine::Reflector<SecondaryAds>& r) {
        r.field("andID", &SecondaryAds::andID).field("iosID", &SecondaryAds::iosID).field("adInfo", &SecondaryAds::adInfo);
    }

    void awake() override;
    void onDestroy() override;

    void init();
    bool showAds(const std::string& adname);

    void onPlacementReady(const std::string& placementId) override;
    void onPlacementError(const std::string& message) override;
    void onPlacementStart(const std::string& placementId) override;
    void onPlacementFinish(const std::string& placementId, engine::vendor::ShowResult showResult) override;

private:
    bool listening_ = false;
};

}  // namespace game
