#pragma once
// A small pool of worker threads for work that splits into independent items (posing the fighters'
// skeletons, for example). forEach(count, job) calls job(i) once for every i in [0, count), spread
// over the workers and the calling thread, and returns when all are done. Items must only write
// what belongs to them, so the results are the same whatever the number of threads.
//
// The shared pool's threads come from the setting "jobThreads", else the environment variable
// KNOCKOUT_JOB_THREADS, read when it is first used; by default it has none. Measured on a desktop
// with 15 cores, three workers made a frame of 1000 fighters 5-15 % slower than none: the caller
// reads every item's results right after the round, and moving them between cores cost more than
// the work they took over. Callers hand work out only in rounds big enough to pay for it (their
// `serialBelow`): at 200 fighters never.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class JobPool {
public:
    explicit JobPool(int workers);
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    static JobPool& shared();

    int workerCount() const { return static_cast<int>(threads_.size()); }
    // Below `serialBelow` items the caller does the work alone: waking threads costs more.
    void forEach(size_t count, const std::function<void(size_t)>& job, size_t serialBelow = 8);

private:
    void workerLoop();
    void drain();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t count_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> finished_{0};
    uint64_t generation_ = 0;
    int busy_ = 0;
    bool stopping_ = false;
};

}  // namespace engine
