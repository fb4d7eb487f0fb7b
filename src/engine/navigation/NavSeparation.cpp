#include "engine/navigation/NavSeparation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#define KNOCKOUT_WIDE_LANES 1
#endif

namespace engine {
namespace {

constexpr size_t kLanes = 4;
constexpr size_t kWideLanes = 8;
constexpr float kTouching = 1e-4f;
// Pairs further apart than this share of their reach, squared, are told apart without the square root.
constexpr float kNearly = 1.001f;

#if defined(__SSE2__)
const __m64* at(const Vector2* points, int i) { return reinterpret_cast<const __m64*>(&points[i].x); }
__m64* at(Vector2* points, int i) { return reinterpret_cast<__m64*>(&points[i].x); }

// The points of four agents, as their four x and their four z.
void loadLanes(const Vector2* points, int i0, int i1, int i2, int i3, __m128& x, __m128& z) {
    const __m128 p01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i0)), at(points, i1));
    const __m128 p23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i2)), at(points, i3));
    x = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    z = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
}

void storeLanes(Vector2* points, int i0, int i1, int i2, int i3, __m128 x, __m128 z) {
    const __m128 p01 = _mm_unpacklo_ps(x, z), p23 = _mm_unpackhi_ps(x, z);
    _mm_storel_pi(at(points, i0), p01);
    _mm_storeh_pi(at(points, i1), p01);
    _mm_storel_pi(at(points, i2), p23);
    _mm_storeh_pi(at(points, i3), p23);
}

__m128 select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
#endif

#if defined(KNOCKOUT_WIDE_LANES)
bool hasWideLanes() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight agents: lanes 0-3 in the lower half, 4-7 in the upper one.
__attribute__((target("avx2"))) inline void loadWideLanes(const Vector2* points, const int* i, __m256& x, __m256& z) {
    const __m128 p01 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i[0])), at(points, i[1]));
    const __m128 p23 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i[2])), at(points, i[3]));
    const __m128 p45 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i[4])), at(points, i[5]));
    const __m128 p67 = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), at(points, i[6])), at(points, i[7]));
    const __m256 low = _mm256_insertf128_ps(_mm256_castps128_ps256(p01), p45, 1);
    const __m256 high = _mm256_insertf128_ps(_mm256_castps128_ps256(p23), p67, 1);
    x = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    z = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

__attribute__((target("avx2"))) inline void storeWideLanes(Vector2* points, const int* i, __m256 x, __m256 z) {
    const __m256 low = _mm256_unpacklo_ps(x, z), high = _mm256_unpackhi_ps(x, z);
    const __m128 p01 = _mm256_castps256_ps128(low), p45 = _mm256_extractf128_ps(low, 1);
    const __m128 p23 = _mm256_castps256_ps128(high), p67 = _mm256_extractf128_ps(high, 1);
    _mm_storel_pi(at(points, i[0]), p01);
    _mm_storeh_pi(at(points, i[1]), p01);
    _mm_storel_pi(at(points, i[2]), p23);
    _mm_storeh_pi(at(points, i[3]), p23);
    _mm_storel_pi(at(points, i[4]), p45);
    _mm_storeh_pi(at(points, i[5]), p45);
    _mm_storel_pi(at(points, i[6]), p67);
    _mm_storeh_pi(at(points, i[7]), p67);
}
#else
bool hasWideLanes() { return false; }
#endif

}  // namespace

void NavSeparation::pushPair(Vector2& pa, Vector2& pb, float reach, int slotA, int slotB) {
    Vector2 d = pa - pb;
    // Most pairs of the cells are well apart: tell them without the square root.
    if (glm::dot(d, d) > reach * reach * kNearly) return;
    float dist = glm::length(d);
    if (dist >= reach) return;
    if (dist < kTouching) {
        // On top of each other: part them along a direction fixed by their slots.
        const float angle = static_cast<float>(slotA * 7 + slotB);
        d = Vector2(std::cos(angle), std::sin(angle));
        dist = 1;
    }
    const Vector2 push = d / dist * ((reach - std::max(dist, kTouching)) * 0.5f);
    pa += push;
    pb -= push;
}

void NavSeparation::pushApart(std::vector<Vector2>& points, const std::vector<float>& radii, const std::vector<int>& slots,
                              const std::vector<int>& firsts, const std::vector<int>& partners, int rounds) {
#if defined(__SSE2__)
    if (waves_ && points.size() > 1 && static_cast<size_t>(firsts[points.size()]) >= wavesFrom_) {
        lanes_ = wideLanes_ && hasWideLanes() ? kWideLanes : kLanes;
        points_.assign(points.begin(), points.end());
        points_.emplace_back(0.0f, 0.0f);
        points_.emplace_back(1e18f, 0.0f);
        sortIntoWaves(radii, firsts, partners);
        for (int round = 0; round < rounds; ++round) pushWaves(slots);
        std::copy(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(points.size()), points.begin());
        return;
    }
#endif
    pushInOrder(points, radii, slots, firsts, partners, rounds);
}

// Each a's pairs come one after another, so its point is carried along them in a register.
void NavSeparation::pushInOrder(std::vector<Vector2>& points, const std::vector<float>& radii, const std::vector<int>& slots,
                                const std::vector<int>& firsts, const std::vector<int>& partners, int rounds) const {
    const int n = static_cast<int>(points.size());
    for (int round = 0; round < rounds; ++round) {
        for (int a = 0; a < n; ++a) {
            const int* b = partners.data() + firsts[static_cast<size_t>(a)];
            const int* const end = partners.data() + firsts[static_cast<size_t>(a) + 1];
            if (b == end) continue;
            Vector2 pa = points[static_cast<size_t>(a)];
            const float ra = radii[static_cast<size_t>(a)];
            for (; b != end; ++b) {
                const float reach = ra + radii[static_cast<size_t>(*b)];
                pushPair(pa, points[static_cast<size_t>(*b)], reach, slots[static_cast<size_t>(a)], slots[static_cast<size_t>(*b)]);
            }
            points[static_cast<size_t>(a)] = pa;
        }
    }
}

// A pair's wave is the one after the last wave that holds either of its agents. The waves are
// then laid out one after another, each padded with pairs of the two points that never touch.
void NavSeparation::sortIntoWaves(const std::vector<float>& radii, const std::vector<int>& firsts, const std::vector<int>& partners) {
    const size_t n = radii.size();
    const int* first = firsts.data();
    const int* partner = partners.data();
    const size_t pairCount = static_cast<size_t>(first[n]);
    cursors_.assign(n, 0);  // each agent's next wave
    waveOf_.resize(pairCount);
    // There are at most as many waves as pairs; each wave's size is counted at its index + 1.
    waveStarts_.assign(pairCount + 1, 0);
    int* next = cursors_.data();
    int* waveOf = waveOf_.data();
    int* starts = waveStarts_.data();
    int waves = 0;
    for (size_t a = 0; a < n; ++a) {
        int nextOfA = next[a];
        for (int k = first[a]; k < first[a + 1]; ++k) {
            int& nextOfB = next[partner[k]];
            const int wave = std::max(nextOfA, nextOfB);
            waveOf[k] = wave;
            ++starts[wave + 1];
            nextOfA = nextOfB = wave + 1;
        }
        next[a] = nextOfA;
        waves = std::max(waves, nextOfA);
    }
    waveStarts_.resize(static_cast<size_t>(waves) + 1);
    const int lanes = static_cast<int>(lanes_);
    for (int w = 0; w < waves; ++w) starts[w + 1] = starts[w] + (starts[w + 1] + lanes - 1) / lanes * lanes;
    pairs_.resize(static_cast<size_t>(starts[waves]));
    reach_.resize(pairs_.size());
    // The agents' next waves are done with: the same room now holds each wave's next free slot.
    cursors_.assign(waveStarts_.begin(), waveStarts_.end() - 1);
    int* free = cursors_.data();
    Pair* pairs = pairs_.data();
    float* reach = reach_.data();
    for (size_t a = 0; a < n; ++a) {
        const float ra = radii[a];
        for (int k = first[a]; k < first[a + 1]; ++k) {
            const int slot = free[waveOf[k]]++;
            pairs[slot] = {static_cast<int>(a), partner[k]};
            reach[slot] = ra + radii[static_cast<size_t>(partner[k])];
        }
    }
    for (int w = 0; w < waves; ++w)
        for (int slot = free[w]; slot < starts[w + 1]; ++slot) {
            pairs[slot] = {static_cast<int>(n), static_cast<int>(n) + 1};
            reach[slot] = 1;
        }
}

#if defined(__SSE2__)
// The same steps as pushPair, lane by lane; a lane whose pair does not touch keeps its points.
void NavSeparation::pushWaves(const std::vector<int>& slots) {
#if defined(KNOCKOUT_WIDE_LANES)
    if (lanes_ == kWideLanes) {
        pushWideWaves(slots);
        return;
    }
#endif
    // Raw pointers in registers: the lanes' stores could otherwise stand for any memory, the
    // vectors' own pointers included, which would then be read again after every store.
    Vector2* const points = points_.data();
    const Pair* const pairs = pairs_.data();
    const float* const reaches = reach_.data();
    const size_t count = pairs_.size();
    const __m128 touching = _mm_set1_ps(kTouching), half = _mm_set1_ps(0.5f), nearly = _mm_set1_ps(kNearly);
    for (size_t g = 0; g < count; g += kLanes) {
        const Pair* const pair = pairs + g;
        const int a0 = pair[0].a, a1 = pair[1].a, a2 = pair[2].a, a3 = pair[3].a;
        const int b0 = pair[0].b, b1 = pair[1].b, b2 = pair[2].b, b3 = pair[3].b;
        __m128 ax, az, bx, bz;
        loadLanes(points, a0, a1, a2, a3, ax, az);
        loadLanes(points, b0, b1, b2, b3, bx, bz);
        const __m128 reach = _mm_loadu_ps(reaches + g);
        const __m128 limit = _mm_mul_ps(_mm_mul_ps(reach, reach), nearly);
        const __m128 dx = _mm_sub_ps(ax, bx), dz = _mm_sub_ps(az, bz);
        const __m128 dot = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
        const __m128 dist = _mm_sqrt_ps(dot);
        const __m128 pushed = _mm_and_ps(_mm_cmpngt_ps(dot, limit), _mm_cmpnge_ps(dist, reach));
        if (_mm_movemask_ps(_mm_and_ps(pushed, _mm_cmplt_ps(dist, touching))) != 0) {
            pushLanesOneByOne(pair, reaches + g, slots, kLanes);
            continue;
        }
        // Every lane is worked out; those that do not touch write back the points they read, which
        // costs less than a branch that goes either way.
        const __m128 share = _mm_mul_ps(_mm_sub_ps(reach, _mm_max_ps(touching, dist)), half);
        const __m128 px = _mm_mul_ps(_mm_div_ps(dx, dist), share), pz = _mm_mul_ps(_mm_div_ps(dz, dist), share);
        storeLanes(points, a0, a1, a2, a3, select(pushed, _mm_add_ps(ax, px), ax), select(pushed, _mm_add_ps(az, pz), az));
        storeLanes(points, b0, b1, b2, b3, select(pushed, _mm_sub_ps(bx, px), bx), select(pushed, _mm_sub_ps(bz, pz), bz));
    }
}

#if defined(KNOCKOUT_WIDE_LANES)
// pushWaves eight lanes at a time.
__attribute__((target("avx2"))) void NavSeparation::pushWideWaves(const std::vector<int>& slots) {
    Vector2* const points = points_.data();
    const Pair* const pairs = pairs_.data();
    const float* const reaches = reach_.data();
    const size_t count = pairs_.size();
    const __m256 touching = _mm256_set1_ps(kTouching), half = _mm256_set1_ps(0.5f), nearly = _mm256_set1_ps(kNearly);
    for (size_t g = 0; g < count; g += kWideLanes) {
        const Pair* const pair = pairs + g;
        int a[kWideLanes], b[kWideLanes];
        for (size_t lane = 0; lane < kWideLanes; ++lane) {
            a[lane] = pair[lane].a;
            b[lane] = pair[lane].b;
        }
        __m256 ax, az, bx, bz;
        loadWideLanes(points, a, ax, az);
        loadWideLanes(points, b, bx, bz);
        const __m256 reach = _mm256_loadu_ps(reaches + g);
        const __m256 limit = _mm256_mul_ps(_mm256_mul_ps(reach, reach), nearly);
        const __m256 dx = _mm256_sub_ps(ax, bx), dz = _mm256_sub_ps(az, bz);
        const __m256 dot = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dz, dz));
        const __m256 dist = _mm256_sqrt_ps(dot);
        const __m256 pushed = _mm256_and_ps(_mm256_cmp_ps(dot, limit, _CMP_NGT_UQ), _mm256_cmp_ps(dist, reach, _CMP_NGE_UQ));
        if (_mm256_movemask_ps(_mm256_and_ps(pushed, _mm256_cmp_ps(dist, touching, _CMP_LT_OQ))) != 0) {
            pushLanesOneByOne(pair, reaches + g, slots, kWideLanes);
            continue;
        }
        const __m256 share = _mm256_mul_ps(_mm256_sub_ps(reach, _mm256_max_ps(touching, dist)), half);
        const __m256 px = _mm256_mul_ps(_mm256_div_ps(dx, dist), share), pz = _mm256_mul_ps(_mm256_div_ps(dz, dist), share);
        storeWideLanes(points, a, _mm256_blendv_ps(ax, _mm256_add_ps(ax, px), pushed), _mm256_blendv_ps(az, _mm256_add_ps(az, pz), pushed));
        storeWideLanes(points, b, _mm256_blendv_ps(bx, _mm256_sub_ps(bx, px), pushed), _mm256_blendv_ps(bz, _mm256_sub_ps(bz, pz), pushed));
    }
}
#endif

// Lanes with agents on top of each other take the scalar steps, which part them by their slots.
void NavSeparation::pushLanesOneByOne(const Pair* pair, const float* reach, const std::vector<int>& slots, size_t lanes) {
    const int agents = static_cast<int>(points_.size()) - 2;
    for (size_t lane = 0; lane < lanes; ++lane) {
        const Pair& p = pair[lane];
        if (p.a < agents)
            pushPair(points_[static_cast<size_t>(p.a)], points_[static_cast<size_t>(p.b)], reach[lane], slots[static_cast<size_t>(p.a)],
                     slots[static_cast<size_t>(p.b)]);
    }
}
#else
void NavSeparation::pushWaves(const std::vector<int>&) {}
#endif

}  // namespace engine
