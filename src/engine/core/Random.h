#pragma once
// The one seeded random source of the game. Same seed, same run.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void seed(uint64_t seed);
    static uint64_t currentSeed();
    // Uniform float in [0, 1].
    static float value();
    // Uniform float in [a, b].
    static float range(float a, float b);
    // Uniform integer in [a, b); returns a when b <= a.
    static int range(int a, int b);
    static std::mt19937_64& engine();
};

}  // namespace engine
