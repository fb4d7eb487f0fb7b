#pragma once
// Enemy coin drops from a fixed pool of coin objects (all hidden when idle), laid out on a ring of
// radius 1.3 around the drop point: 1 coin at the point itself, 2 to 8 coins evenly round the ring
// starting on the +x side. A drop shows at most 8 coins; a pool running short shows (and credits)
// fewer. Drops never create objects.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "stage/DroppedCoin.h"

namespace game {

class CoinDropManager : public engine::Component {
public:
    static constexpr int kMaxRing = 8;
    static constexpr float kRingRadius = 1.3f;
    static constexpr float kPi = 3.1415927f;

    static inline engine::Ref<CoinDropManager> instance;

    std::vector<engine::Ref<DroppedCoin>> coin;
    std::vector<engine::Vector3> pos1 = std::vector<engine::Vector3>(1);
    std::vector<engine::Vector3> pos2 = std::vector<engine::Vector3>(2);
    std::vector<engine::Vector3> pos3 = std::vector<engine::Vector3>(3);
    std::vector<engine::Vector3> pos4 = std::vector<engine::Vector3>(4);
    std::vector<engine::Vector3> pos5 = std::vector<engine::Vector3>(5);
    std::vector<engine::Vector3> pos6 = std::vector<engine::Vector3>(6);
    std::vector<engine::Vector3> pos7 = std::vector<engine::Vector3>(7);
    std::vector<engine::Vector3> pos8 = std::vector<engine::Vector3>(8);

    static void reflect(engine::Reflector<CoinDropManager>& r) { r.field("coin", &CoinDropManager::coin); }

    void awake() override;
    void onDestroy() override;

    void dropCoin(engine::Vector3 pos, int count);
    void coinActive(engine::Vector3 center, const std::vector<engine::Vector3>& edgePos);
    // The layout array with number n (1 to 8).
    const std::vector<engine::Vector3>& layout(int n) const;

private:
    void fillLayouts();
};

}  // namespace game
