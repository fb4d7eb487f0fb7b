/*
 * Precomputes the ring offsets in awake and spends hidden pool coins on them when a drop is asked
 * for. dropCoin picks the layout by count, and coinActive pairs its offsets with idle coins. A
 * coin counts as idle while its object is inactive, the state DroppedCoin returns it to at the end
 * of its rise.
 */
#include "stage/CoinDropManager.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "stage/DroppedCoin.h"

namespace game {

using engine::Vector3;

KNOCKOUT_COMPONENT(CoinDropManager);

void CoinDropManager::awake() {
    instance = this;
    fillLayouts();
}

void CoinDropManager::onDestroy() {
    // Another manager may have taken over instance since, so only the current holder clears it.
    if (instance.get() == this) instance.reset();
}

void CoinDropManager::fillLayouts() {
    pos1[0] = Vector3(0.0f);
    std::vector<Vector3>* rings[] = {&pos2, &pos3, &pos4, &pos5, &pos6, &pos7, &pos8};
    for (int n = 2; n <= kMaxRing; ++n) {
        std::vector<Vector3>& ring = *rings[n - 2];
        for (int i = 0; i < n; ++i) {
            // For n = 4 the angles are 0, 90, 180 and 270 degrees, giving x-z offsets of about
            // (1.3, 0), (0, 1.3), (-1.3, 0) and (0, -1.3).
            const float a = static_cast<float>(i) * kPi * 2.0f / static_cast<float>(n);
            ring[i] = Vector3(kRingRadius * std::cos(a), 0, kRingRadius * std::sin(a));
        }
    }
}

const std::vector<Vector3>& CoinDropManager::layout(int n) const {
    const std::vector<Vector3>* all[] = {&pos1, &pos2, &pos3, &pos4, &pos5, &pos6, &pos7, &pos8};
    return *all[std::clamp(n, 1, kMaxRing) - 1];
}

void CoinDropManager::dropCoin(Vector3 pos, int count) {
    if (count <= 0) return;
    coinActive(pos, layout(std::min(count, kMaxRing)));
}

void CoinDropManager::coinActive(Vector3 center, const std::vector<Vector3>& edgePos) {
    size_t used = 0;
    for (const engine::Ref<DroppedCoin>& ref : coin) {
        if (used >= edgePos.size()) return;
        DroppedCoin* c = ref.get();
        // Coins still rising are skipped without using up an offset.
        if (!c || c->gameObject()->activeSelf()) continue;
        c->gameObject()->setActive(true);
        c->rise(center + edgePos[used], true, false);
        ++used;
    }
}

}  // namespace game
