/*
 * Checks that pushing overlapping agents apart in waves of four or eight lanes leaves every agent
 * on the same bits as pushing pair by pair. Seeded crowds of different shapes go through the point
 * grid, which yields the pairs, and then through three rounds of separation on a copy of the
 * points. Each way thus starts from the same positions and the same pairs, and the pair by pair
 * result is the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Random.h"
#include "engine/navigation/NavPointGrid.h"
#include "engine/navigation/NavSeparation.h"

using namespace engine;

namespace {

struct Crowd {
    const char* name;
    std::vector<Vector2> points;
    std::vector<float> radii;
};

Crowd disc(const char* name, int count, float radius, float minRadius, float maxRadius) {
    Crowd c{name, {}, {}};
    for (int i = 0; i < count; ++i) {
        // The square root spreads agents evenly over the area: with radius 9 a draw of 0.25 gives
        // 4.5, the circle holding a quarter of the disc. Without it they would bunch in the
        // middle.
        const float angle = Random::range(0.0f, 6.2831853f), r = radius * std::sqrt(Random::range(0.0f, 1.0f));
        c.points.emplace_back(r * std::cos(angle), r * std::sin(angle));
        c.radii.push_back(Random::range(minRadius, maxRadius));
    }
    return c;
}

// Agents standing exactly on others, or a hair beside them: they part along a direction of their own.
Crowd stacked() {
    Crowd c = disc("stacked on each other", 200, 30.0f, 0.5f, 0.5f);
    for (int i = 0; i < 60; ++i) {
        // The index reaches 177 at most, so only the 200 original agents are doubled. Odd i stands
        // exactly on its original, even i a hair beside it.
        const Vector2 p = c.points[static_cast<size_t>(i * 3)];
        c.points.push_back(i % 2 ? p : p + Vector2(2e-5f, -1e-5f));
        c.radii.push_back(0.7f);
    }
    return c;
}

// A queue of overlapping agents: every push leans on the one before it.
Crowd queue() {
    Crowd c{"a queue", {}, {}};
    for (int i = 0; i < 150; ++i) {
        // Steps of 0.8 with radius 0.5 make direct neighbours overlap by about 0.2, while the next
        // but one, 1.6 away, is clear.
        c.points.emplace_back(0.8f * static_cast<float>(i), 0.05f * static_cast<float>(i % 3));
        c.radii.push_back(0.5f);
    }
    return c;
}

enum class Way { PairByPair, FourLanes, EightLanes };

// The points after three rounds, pushed pair by pair or in waves of four or (where the processor
// has them) eight lanes.
std::vector<Vector2> pushed(const Crowd& c, Way way) {
    // The largest diameter, so two overlapping agents are less than a cell apart and always fall
    // into touching cells. The crowd must not be empty, as the maximum is dereferenced.
    const float cell = 2 * *std::max_element(c.radii.begin(), c.radii.end());
    NavPointGrid grid;
    grid.build(c.points, cell);
    std::vector<int> firsts, partners;
    grid.neighbours(firsts, partners);
    std::vector<int> slots(c.points.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<int>(3 * i + 1);
    NavSeparation separation;
    separation.setWaves(way != Way::PairByPair, 0);
    separation.setWideLanes(way == Way::EightLanes);
    std::vector<Vector2> points = c.points;
    separation.pushApart(points, c.radii, slots, firsts, partners, 3);
    return points;
}

TEST(NavSeparationTest, PushingInWavesPutsEveryAgentWherePushingPairByPairDoes) {
    Random::seed(11);
    const std::vector<Crowd> crowds = {
        disc("packed", 700, 9.0f, 0.5f, 0.5f),
        disc("packed, radii of all sizes", 500, 9.0f, 0.2f, 1.1f),
        disc("scattered", 300, 40.0f, 0.5f, 0.5f),
        stacked(),
        queue(),
    };
    for (const Crowd& c : crowds) {
        const std::vector<Vector2> inOrder = pushed(c, Way::PairByPair);
        size_t moved = 0;
        for (size_t i = 0; i < c.points.size(); ++i) moved += inOrder[i] != c.points[i];
        // Equal results would prove nothing if nobody moved, so more than a tenth of the crowd has
        // to.
        EXPECT_GT(moved, c.points.size() / 10) << c.name << ": the crowd is pushed";
        for (const Way way : {Way::FourLanes, Way::EightLanes}) {
            const std::vector<Vector2> inWaves = pushed(c, way);
            ASSERT_EQ(inWaves.size(), c.points.size());
            for (size_t i = 0; i < c.points.size(); ++i)
                ASSERT_EQ(std::memcmp(&inOrder[i], &inWaves[i], sizeof(Vector2)), 0)
                    << c.name << ", " << (way == Way::FourLanes ? 4 : 8) << " lanes: agent " << i << " at " << inOrder[i].x << ", "
                    << inOrder[i].y << " pair by pair, " << inWaves[i].x << ", " << inWaves[i].y << " in waves";
        }
    }
}

}  // namespace
