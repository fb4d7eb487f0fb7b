#include "engine/navigation/NavPointGrid.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The array of cells is used while it holds at most this many cells per point (and always up to
// kDenseMinCells): clearing it then costs less than hashing every lookup. Agents spread over a
// whole stage (about 30 cells each) cost more through the array than through the table.
constexpr int64_t kDenseCellsPerPoint = 8;
constexpr int64_t kDenseMinCells = 1024;
// A column of three cells with at most this many points is copied in one unrolled run, without a
// loop whose length varies: the members and the partners have this much room to spare beyond their end.
constexpr int kColumnRun = 8;

}  // namespace

// Uses floor because a plain cast rounds towards zero: with cell size 2, x = -0.5 belongs to cell
// -1 and x = 0.5 to cell 0, and a cast would put both in cell 0.
std::pair<int32_t, int32_t> NavPointGrid::cellOf(const Vector2& p) const {
    return {static_cast<int32_t>(std::floor(p.x / cellSize_)), static_cast<int32_t>(std::floor(p.y / cellSize_))};
}

// The table size is a power of two, so size - 1 works as a bit mask. The low bits of the product
// depend on cz alone, as cx sits in the key's upper half; hence the shift.
size_t NavPointGrid::slotOf(int64_t key) const {
    const uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slotKeys_.size() - 1);
}

// Ends at the key or at a free slot. buildHashed leaves at least half the slots free, so there is
// one to stop at.
int NavPointGrid::find(int64_t key) const {
    for (size_t s = slotOf(key);; s = (s + 1) & (slotKeys_.size() - 1)) {
        if (slotKeys_[s] == key) return slotCells_[s];
        if (slotKeys_[s] == kNoKey) return -1;
    }
}

void NavPointGrid::build(const std::vector<Vector2>& points, float cellSize) {
    cellSize_ = cellSize;
    const size_t n = points.size();
    coords_.resize(n);
    pointCells_.resize(n);
    members_.resize(n + kColumnRun);
    int64_t minX = 0, maxX = -1, minZ = 0, maxZ = -1;
    for (size_t i = 0; i < n; ++i) {
        coords_[i] = cellOf(points[i]);
        const int64_t x = coords_[i].first, z = coords_[i].second;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || z < minZ) minZ = z;
        if (i == 0 || z > maxZ) maxZ = z;
    }
    const int64_t columns = maxX - minX + 3, rows = maxZ - minZ + 3;
    const int64_t limit = std::max(kDenseMinCells, kDenseCellsPerPoint * static_cast<int64_t>(n));
    dense_ = n > 0 && columns <= limit && rows <= limit && columns * rows <= limit;
    if (dense_) {
        originX_ = minX - 1;
        originZ_ = minZ - 1;
        rows_ = rows;
        cellStarts_.assign(static_cast<size_t>(columns * rows + 1), 0);
        buildDense();
    } else {
        buildHashed();
    }
}

void NavPointGrid::buildDense() {
    const size_t n = coords_.size();
    for (size_t i = 0; i < n; ++i) {
        const auto [cx, cz] = coords_[i];
        const int cell = static_cast<int>((cx - originX_) * rows_ + (cz - originZ_));
        pointCells_[i] = cell;
        // Counted one entry further on, so that the running sum gives starts: counts 2, 0, 1 are
        // stored as 0, 2, 0, 1 and become 0, 2, 2, 3.
        ++cellStarts_[static_cast<size_t>(cell) + 1];
    }
    for (size_t c = 1; c < cellStarts_.size(); ++c) cellStarts_[c] += cellStarts_[c - 1];
    // Counting sort in index order: each cell's points ascending. cellFill_ walks each cell's start.
    cellFill_.assign(cellStarts_.begin(), cellStarts_.end() - 1);
    for (size_t i = 0; i < n; ++i) members_[static_cast<size_t>(cellFill_[static_cast<size_t>(pointCells_[i])]++)] = static_cast<int>(i);
}

void NavPointGrid::buildHashed() {
    const size_t n = coords_.size();
    size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    slotKeys_.assign(slots, kNoKey);
    // Old values may remain here: a cell number is read only where its key was found.
    slotCells_.resize(slots);
    cellFill_.clear();
    for (size_t i = 0; i < n; ++i) {
        const auto [cx, cz] = coords_[i];
        const int64_t key = keyOf(cx, cz);
        size_t s = slotOf(key);
        while (slotKeys_[s] != kNoKey && slotKeys_[s] != key) s = (s + 1) & (slots - 1);
        if (slotKeys_[s] == kNoKey) {
            slotKeys_[s] = key;
            // Cells are numbered in the order their first point appears.
            slotCells_[s] = static_cast<int>(cellFill_.size());
            cellFill_.push_back(0);
        }
        pointCells_[i] = slotCells_[s];
        ++cellFill_[static_cast<size_t>(slotCells_[s])];
    }
    // Counting sort: points go to their cells in index order, so each cell's list is ascending.
    cellStarts_.resize(cellFill_.size() + 1);
    cellStarts_[0] = 0;
    // cellFill_ changes its meaning here, from the number of points in a cell to the place its
    // next point goes.
    for (size_t c = 0; c < cellFill_.size(); ++c) {
        cellStarts_[c + 1] = cellStarts_[c] + cellFill_[c];
        cellFill_[c] = cellStarts_[c];
    }
    for (size_t i = 0; i < n; ++i) members_[static_cast<size_t>(cellFill_[static_cast<size_t>(pointCells_[i])]++)] = static_cast<int>(i);
}

void NavPointGrid::neighbours(std::vector<int>& firsts, std::vector<int>& partners) const {
    firsts.resize(coords_.size() + 1);
    if (dense_)
        denseNeighbours(firsts, partners);
    else
        hashedNeighbours(firsts, partners);
}

// Every point of the touching cells is written and only those after `a` are kept (the write position
// moves on by the comparison), which costs less than a branch that goes either way.
void NavPointGrid::denseNeighbours(std::vector<int>& firsts, std::vector<int>& partners) const {
    const int n = static_cast<int>(coords_.size());
    const int* members = members_.data();
    const int* starts = cellStarts_.data();
    const int rows = static_cast<int>(rows_);
    size_t room = 0;
    for (int a = 0; a < n; ++a) {
        const int cell = pointCells_[static_cast<size_t>(a)];
        for (int column = cell - rows; column <= cell + rows; column += rows)
            room += static_cast<size_t>(starts[column + 2] - starts[column - 1]);
    }
    if (partners.size() < room + kColumnRun) partners.resize(room + kColumnRun);
    int* out = partners.data();
    int k = 0;
    for (int a = 0; a < n; ++a) {
        firsts[static_cast<size_t>(a)] = k;
        const int cell = pointCells_[static_cast<size_t>(a)];
        for (int column = cell - rows; column <= cell + rows; column += rows) {
            // The three cells of a column, in row order, lie one after another in the members.
            const int* b = members + starts[column - 1];
            const int count = starts[column + 2] - starts[column - 1];
            if (count <= kColumnRun) {
                for (int i = 0; i < kColumnRun; ++i) {
                    out[k] = b[i];
                    k += (b[i] > a) & (i < count);
                }
                continue;
            }
            for (const int* const last = b + count; b != last; ++b) {
                out[k] = *b;
                k += *b > a;
            }
        }
    }
    firsts[static_cast<size_t>(n)] = k;
}

void NavPointGrid::hashedNeighbours(std::vector<int>& firsts, std::vector<int>& partners) const {
    const int n = static_cast<int>(coords_.size());
    int k = 0;
    for (int a = 0; a < n; ++a) {
        firsts[static_cast<size_t>(a)] = k;
        const auto [cx, cz] = coords_[static_cast<size_t>(a)];
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz) {
                const int c = find(keyOf(cx + dx, cz + dz));
                if (c < 0) continue;
                const int* first = members_.data() + cellStarts_[static_cast<size_t>(c)];
                const int* last = members_.data() + cellStarts_[static_cast<size_t>(c) + 1];
                for (const int* b = first; b != last; ++b) {
                    if (*b <= a) continue;
                    if (partners.size() <= static_cast<size_t>(k)) partners.resize(std::max<size_t>(64, 2 * partners.size()));
                    partners[static_cast<size_t>(k++)] = *b;
                }
            }
    }
    firsts[static_cast<size_t>(n)] = k;
}

}  // namespace engine
