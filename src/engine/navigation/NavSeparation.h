#pragma once
// Pushes overlapping agents apart on the ground. Each round takes every pair (a, b) that may touch,
// a ascending and each a's partners b in their order, and pushes the two apart, half each, until
// their circles just touch. Each push starts from where the pushes before it left both agents.
//
// Pushes on pairs that share no agent do not depend on each other, so a crowd's pairs can be taken
// in waves instead: a pair goes into the wave after the last one that holds either of its agents.
// Every agent then meets its pairs in the same order as before and ends up in the same place, to
// the bit. The pairs of one wave are pushed four at a time in vector lanes, eight where the
// processor has the wider ones.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class NavSeparation {
public:
    // points: each agent's position, moved in place; radii: their radii; slots: a number per agent
    // that fixes the direction in which agents exactly on top of each other part; firsts/partners:
    // each a's partners b, partners[firsts[a]] up to partners[firsts[a + 1]].
    void pushApart(std::vector<Vector2>& points, const std::vector<float>& radii, const std::vector<int>& slots,
                   const std::vector<int>& firsts, const std::vector<int>& partners, int rounds);
    // Whether crowds with at least `from` pairs are pushed in waves (the default); for the tests,
    // which compare both ways.
    void setWaves(bool on, size_t from = kWavesFrom) {
        waves_ = on;
        wavesFrom_ = from;
    }
    // Whether eight lanes are used where the processor has them (else four); for the tests.
    void setWideLanes(bool on) { wideLanes_ = on; }
    // Below this many pairs the waves cost more to sort out than their lanes save (measured: 1,500
    // pairs of 200 agents 10 % slower in waves, 7,000 pairs of 1000 agents 40 % faster).
    static constexpr size_t kWavesFrom = 2500;

private:
    void pushInOrder(std::vector<Vector2>& points, const std::vector<float>& radii, const std::vector<int>& slots,
                     const std::vector<int>& firsts, const std::vector<int>& partners, int rounds) const;
    void sortIntoWaves(const std::vector<float>& radii, const std::vector<int>& firsts, const std::vector<int>& partners);
    void pushWaves(const std::vector<int>& slots);
    struct Pair {
        int a, b;
    };
    void pushWideWaves(const std::vector<int>& slots);
    void pushLanesOneByOne(const Pair* pair, const float* reach, const std::vector<int>& slots, size_t lanes);
    // One pair pushed apart: the step that the order and the waves both take.
    static void pushPair(Vector2& pa, Vector2& pb, float reach, int slotA, int slotB);

    bool waves_ = true;
    bool wideLanes_ = true;
    size_t lanes_ = 4;
    size_t wavesFrom_ = kWavesFrom;
    // The agents' points, followed by two that never touch: they fill the last lanes of a wave.
    std::vector<Vector2> points_;
    // First each agent's next wave, then each wave's next free slot.
    std::vector<int> cursors_;
    std::vector<int> waveOf_;
    std::vector<int> waveStarts_;
    // The pairs in wave order, each wave padded to a multiple of the lanes.
    std::vector<Pair> pairs_;
    std::vector<float> reach_;
};

}  // namespace engine
