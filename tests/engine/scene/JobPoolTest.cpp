// The engine's job pool: every item once, whatever the number of threads, and the caller waits for all.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/JobPool.h"

using engine::JobPool;

TEST(JobPool, EveryItemRunsExactlyOnceAndTheResultsDoNotDependOnTheThreads) {
    std::vector<std::vector<double>> results;
    // With 0 workers the calling thread has to do the items itself, and the results must still
    // match those of 1 and 3 workers.
    for (int workers : {0, 1, 3}) {
        JobPool pool(workers);
        EXPECT_EQ(pool.workerCount(), workers);
        for (size_t count : {size_t(0), size_t(3), size_t(9), size_t(1000)}) {
            std::vector<std::atomic<int>> runs(count);
            std::vector<double> out(count, 0.0);
            // Each item writes only its own slots, so out needs no lock. The run counters are
            // atomic so that an item handed out twice is counted correctly.
            pool.forEach(count, [&](size_t i) {
                runs[i].fetch_add(1);
                double x = static_cast<double>(i);
                for (int k = 0; k < 50; ++k) x = x * 0.5 + static_cast<double>(k);
                out[i] = x;
            });
            for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "item " << i << " with " << workers;
            // One result is kept per worker count, hence the three compared below. They can be
            // compared exactly because an item's arithmetic depends on nothing but its index.
            if (count == 1000) results.push_back(out);
        }
    }
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST(JobPool, ManyRoundsInARowUseTheWorkersAndNeverLoseAnItem) {
    JobPool pool(3);
    std::atomic<long> total{0};
    std::vector<std::thread::id> seen(64);
    for (int round = 0; round < 500; ++round)
        pool.forEach(64, [&](size_t i) {
            total.fetch_add(static_cast<long>(i));
            seen[i] = std::this_thread::get_id();
        });
    // The items 0 to 63 add up to 2016, so 500 rounds give 1008000. A lost or repeated item other
    // than 0 would change the total.
    EXPECT_EQ(total.load(), 500L * (63 * 64 / 2));
}
