#pragma once
// Points on the ground sorted into square cells, rebuilt each frame in linear time without
// allocating once its buffers have grown. Each cell's points are kept in ascending index order.
// Points close together (a crowd) go into a plain array of cells over their bounds, where the three
// cells of a column are neighbours in memory; points spread far apart go through an
// open-addressing table of the occupied cells.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class NavPointGrid {
public:
    void build(const std::vector<Vector2>& points, float cellSize);
    // Every pair (a, b), a < b, of points in the same or touching cells, as each a's list of b:
    // partners[firsts[a]] up to partners[firsts[a + 1]], the touching cells row by row and in each
    // cell b ascending. `partners` only grows (its size is room, firsts[n] the count), so that it is
    // never cleared.
    void neighbours(std::vector<int>& firsts, std::vector<int>& partners) const;
    // Whether the last build used the array of cells (for the tests of both layouts).
    bool dense() const { return dense_; }

private:
    static constexpr int64_t kNoKey = INT64_MIN;
    std::pair<int32_t, int32_t> cellOf(const Vector2& p) const;
    static int64_t keyOf(int32_t cx, int32_t cz) { return (static_cast<int64_t>(cx) << 32) | static_cast<uint32_t>(cz); }
    size_t slotOf(int64_t key) const;
    // The cell's number, or -1 when no point lies in it.
    int find(int64_t key) const;
    void buildDense();
    void buildHashed();
    void denseNeighbours(std::vector<int>& firsts, std::vector<int>& partners) const;
    void hashedNeighbours(std::vector<int>& firsts, std::vector<int>& partners) const;

    float cellSize_ = 1;
    bool dense_ = false;
    std::vector<std::pair<int32_t, int32_t>> coords_;
    // The array of cells: columns of `rows_` cells (x major), a free cell all round, so that the
    // cells touching a point's column are at -rows_, 0 and +rows_ and its row neighbours at -1, +1.
    int64_t originX_ = 0, originZ_ = 0;
    int64_t rows_ = 0;
    std::vector<int64_t> slotKeys_;
    std::vector<int> slotCells_;
    std::vector<int> pointCells_;
    std::vector<int> cellStarts_;
    std::vector<int> cellFill_;
    std::vector<int> members_;
};

}  // namespace engine
