#pragma once
// Points on the ground sorted into square cells, rebuilt each frame in linear time without
// allocating once its buffers have grown: the cells are found through an open-addressing table and
// each cell's points are kept in ascending index order.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class NavPointGrid {
public:
    void build(const std::vector<Vector2>& points, float cellSize);
    // Every pair (a, b), a < b, of points in the same or touching cells: for each a in ascending
    // order, the touching cells row by row, and in each cell b ascending.
    void neighbourPairs(std::vector<std::pair<int, int>>& pairs) const;

private:
    static constexpr int64_t kNoKey = INT64_MIN;
    std::pair<int32_t, int32_t> cellOf(const Vector2& p) const;
    static int64_t keyOf(int32_t cx, int32_t cz) { return (static_cast<int64_t>(cx) << 32) | static_cast<uint32_t>(cz); }
    size_t slotOf(int64_t key) const;
    // The cell's number, or -1 when no point lies in it.
    int find(int64_t key) const;

    float cellSize_ = 1;
    std::vector<std::pair<int32_t, int32_t>> coords_;
    std::vector<int64_t> slotKeys_;
    std::vector<int> slotCells_;
    std::vector<int> pointCells_;
    std::vector<int> cellStarts_;
    std::vector<int> cellFill_;
    std::vector<int> members_;
};

}  // namespace engine
