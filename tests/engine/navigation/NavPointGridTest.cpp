/*
 * Checks that the grid lists the pairs of points in touching cells in exactly the order a slow
 * search over all points gives. For each case the grid is built from points and a cell size, its
 * two neighbour lists are unrolled into pairs, and these are compared with the slow search, order
 * included. One grid and one pair of lists serve all cases, so anything left over from an earlier
 * case would show up as a wrong pair. Each case also states which storage the grid should have
 * picked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/navigation/NavPointGrid.h"

using namespace engine;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// The order the crowd's separation pass relies on, found the slow way: for each a, the touching
// cells row by row, each cell's points ascending.
Pairs reference(const std::vector<Vector2>& points, float cell) {
    // Floor rather than a plain cast: -0.0001 belongs to cell -1, while a cast would give 0 and
    // merge the cells on both sides of zero.
    auto cellOf = [cell](const Vector2& p) {
        return std::pair<int, int>(static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.y / cell)));
    };
    Pairs pairs;
    for (int a = 0; a < static_cast<int>(points.size()); ++a) {
        const auto [ax, az] = cellOf(points[static_cast<size_t>(a)]);
        // The nesting fixes the order: for a in cell (0, 0) come the points of (-1, -1), (-1, 0),
        // (-1, 1), then (0, -1) and so on. Starting b at a + 1 lists each pair once, under its
        // lower index.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                for (int b = a + 1; b < static_cast<int>(points.size()); ++b)
                    if (cellOf(points[static_cast<size_t>(b)]) == std::pair<int, int>(ax + dx, az + dz)) pairs.emplace_back(a, b);
    }
    return pairs;
}

struct Case {
    const char* name;
    std::vector<Vector2> points;
    float cell;
    bool dense;  // close enough for the array of cells; else the table of occupied cells
};

TEST(NavPointGridTest, PairsOfTouchingCellsComeInTheSeparationOrder) {
    Random::seed(5);
    std::vector<Vector2> scattered, crowded;
    for (int i = 0; i < 300; ++i) scattered.emplace_back(Random::range(-40.0f, 40.0f), Random::range(-40.0f, 40.0f));
    for (int i = 0; i < 300; ++i) crowded.emplace_back(Random::range(-3.0f, 3.0f), Random::range(-3.0f, 3.0f));
    std::vector<Vector2> crowdAndStraggler = crowded;
    // Put in the middle, so the far point's index falls between those of the crowd.
    crowdAndStraggler.insert(crowdAndStraggler.begin() + 150, Vector2(2000.0f, -0.5f));
    std::vector<Vector2> tallStrip;
    for (int i = 0; i < 40; ++i) tallStrip.emplace_back(Random::range(-1.0f, 1.0f), Random::range(-900.0f, 900.0f));
    const std::vector<Case> cases = {
        {"two points", {{0.2f, 0.2f}, {0.9f, 0.1f}}, 1.0f, true},
        {"apart by more than a cell", {{0.5f, 0.5f}, {2.5f, 0.5f}, {0.5f, -1.7f}}, 1.0f, true},
        {"on and around the cell edges and zero", {{0, 0}, {-0.0001f, 0}, {1, 1}, {-1, -1}, {0.9999f, -0.9999f}, {2, 0}}, 1.0f, true},
        {"one cell for all", {{0.1f, 0.1f}, {0.2f, 0.3f}, {0.3f, 0.2f}, {0.4f, 0.4f}}, 1.0f, true},
        {"far from the origin", {{100000.5f, -99999.5f}, {100001.2f, -99999.1f}, {-100000.f, 5.f}}, 1.2f, false},
        {"close together far from the origin", {{100000.5f, -99999.5f}, {100001.2f, -99999.1f}, {100000.1f, -99998.f}}, 1.2f, true},
        {"scattered", scattered, 1.0f, false},
        {"scattered, big cells", scattered, 4.0f, true},
        {"crowded", crowded, 1.0f, true},
        {"crowded, big cells", crowded, 2.6f, true},
        {"a crowd and one far away", crowdAndStraggler, 1.0f, false},
        {"a long thin strip", tallStrip, 8.0f, true},
        {"a long thin strip, small cells", tallStrip, 0.1f, false},
    };
    NavPointGrid grid;
    std::vector<int> firsts, partners;
    auto pairsOf = [&] {
        Pairs pairs;
        // The partners of a lie in [firsts[a], firsts[a + 1]). With no points firsts holds one
        // entry and the loop does not run.
        for (size_t a = 0; a + 1 < firsts.size(); ++a)
            for (int k = firsts[a]; k < firsts[a + 1]; ++k) pairs.emplace_back(static_cast<int>(a), partners[static_cast<size_t>(k)]);
        return pairs;
    };
    for (const Case& c : cases) {
        // The same grid and lists are used again for each case, as the crowd does every frame.
        grid.build(c.points, c.cell);
        grid.neighbours(firsts, partners);
        ASSERT_EQ(firsts.size(), c.points.size() + 1) << c.name;
        EXPECT_EQ(pairsOf(), reference(c.points, c.cell)) << c.name;
        EXPECT_EQ(grid.dense(), c.dense) << c.name;
    }
    // The previous case left 40 points behind; an empty build must clear them down to the single
    // closing offset.
    grid.build({}, 1.0f);
    grid.neighbours(firsts, partners);
    EXPECT_EQ(firsts, std::vector<int>{0});
}

}  // namespace
