/*
 * Draws all its numbers from one shared generator, so an added, removed or reordered draw changes
 * every later one of the run.
 */
#include "engine/core/Random.h"

namespace engine {
namespace {
uint64_t seedValue = 1;
std::mt19937_64& gen() {
    // Built on first use from seedValue; later seeding resets it in place.
    static std::mt19937_64 g(seedValue);
    return g;
}
}  // namespace

void Random::seed(uint64_t s) {
    seedValue = s;
    gen().seed(s);
}
uint64_t Random::currentSeed() { return seedValue; }
std::mt19937_64& Random::engine() { return gen(); }

float Random::value() {
    // 24 random bits map exactly onto floats in [0, 1].
    return static_cast<float>(gen()() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float a, float b) { return a + (b - a) * value(); }

int Random::range(int a, int b) {
    if (b <= a) return a;
    // range(3, 7) has a span of 4 and yields 3 to 6.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return a + static_cast<int>(gen()() % span);
}

}  // namespace engine
