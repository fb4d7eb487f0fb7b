#include "engine/navigation/NavPointGrid.h"

#include <cmath>

namespace engine {

std::pair<int32_t, int32_t> NavPointGrid::cellOf(const Vector2& p) const {
    return {static_cast<int32_t>(std::floor(p.x / cellSize_)), static_cast<int32_t>(std::floor(p.y / cellSize_))};
}

size_t NavPointGrid::slotOf(int64_t key) const {
    const uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slotKeys_.size() - 1);
}

int NavPointGrid::find(int64_t key) const {
    for (size_t s = slotOf(key);; s = (s + 1) & (slotKeys_.size() - 1)) {
        if (slotKeys_[s] == key) return slotCells_[s];
        if (slotKeys_[s] == kNoKey) return -1;
    }
}

void NavPointGrid::build(const std::vector<Vector2>& points, float cellSize) {
    cellSize_ = cellSize;
    const size_t n = points.size();
    size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    slotKeys_.assign(slots, kNoKey);
    slotCells_.resize(slots);
    pointCells_.resize(n);
    coords_.resize(n);
    cellFill_.clear();
    for (size_t i = 0; i < n; ++i) {
        coords_[i] = cellOf(points[i]);
        const auto [cx, cz] = coords_[i];
        const int64_t key = keyOf(cx, cz);
        size_t s = slotOf(key);
        while (slotKeys_[s] != kNoKey && slotKeys_[s] != key) s = (s + 1) & (slots - 1);
        if (slotKeys_[s] == kNoKey) {
            slotKeys_[s] = key;
            slotCells_[s] = static_cast<int>(cellFill_.size());
            cellFill_.push_back(0);
        }
        pointCells_[i] = slotCells_[s];
        ++cellFill_[static_cast<size_t>(slotCells_[s])];
    }
    // Counting sort: points go to their cells in index order, so each cell's list is ascending.
    cellStarts_.resize(cellFill_.size() + 1);
    cellStarts_[0] = 0;
    for (size_t c = 0; c < cellFill_.size(); ++c) {
        cellStarts_[c + 1] = cellStarts_[c] + cellFill_[c];
        cellFill_[c] = cellStarts_[c];
    }
    members_.resize(n);
    for (size_t i = 0; i < n; ++i) members_[static_cast<size_t>(cellFill_[static_cast<size_t>(pointCells_[i])]++)] = static_cast<int>(i);
}

void NavPointGrid::neighbourPairs(std::vector<std::pair<int, int>>& pairs) const {
    pairs.clear();
    const int n = static_cast<int>(coords_.size());
    for (int a = 0; a < n; ++a) {
        const auto [cx, cz] = coords_[static_cast<size_t>(a)];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const int c = find(keyOf(cx + dx, cz + dz));
                if (c < 0) continue;
                const int* first = members_.data() + cellStarts_[static_cast<size_t>(c)];
                const int* last = members_.data() + cellStarts_[static_cast<size_t>(c) + 1];
                for (const int* b = first; b != last; ++b)
                    if (*b > a) pairs.emplace_back(a, *b);
            }
    }
}

}  // namespace engine
