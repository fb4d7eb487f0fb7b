/*
 * Runs indexed items on worker threads and the calling thread together. forEach publishes the job
 * under the mutex, raises the generation to wake the workers, then drains items itself; threads
 * claim indexes from a shared atomic counter. With workers present, calls must not overlap or
 * nest, since there is one set of job fields.
 */
#include "engine/core/JobPool.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Settings.h"

namespace engine {
namespace {

// The setting wins over the environment variable; text that is not a number counts as 0.
int defaultWorkers() {
    if (Settings::has("jobThreads")) return std::clamp(Settings::getInt("jobThreads", 0), 0, 16);
    if (const char* env = std::getenv("KNOCKOUT_JOB_THREADS")) return std::clamp(std::atoi(env), 0, 16);
    return 0;
}

}  // namespace

JobPool::JobPool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { workerLoop(); });
}

JobPool::~JobPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // The lock is released by now, as workers need it to see stopping_ and return.
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

JobPool& JobPool::shared() {
    static JobPool pool(defaultWorkers());
    return pool;
}

void JobPool::drain() {
    const std::function<void(size_t)>& job = *job_;
    // fetch_add hands each index to one thread; the counter may run past count_.
    for (size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        job(i);
        finished_.fetch_add(1);
    }
}

void JobPool::forEach(size_t count, const std::function<void(size_t)>& job, size_t serialBelow) {
    if (count == 0) return;
    if (threads_.empty() || count < serialBelow) {
        for (size_t i = 0; i < count; ++i) job(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        count_ = count;
        next_.store(0);
        finished_.store(0);
        ++generation_;
    }
    wake_.notify_all();
    drain();
    std::unique_lock<std::mutex> lock(mutex_);
    // Workers still inside the job must leave it before the job goes out of scope.
    done_.wait(lock, [this] { return finished_.load() == count_ && busy_ == 0; });
    job_ = nullptr;
}

void JobPool::workerLoop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The generation keeps a worker from re-entering a job it has drained, and job_ keeps a
        // late waker out of a finished one.
        wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && job_); });
        if (stopping_) return;
        seen = generation_;
        ++busy_;
        lock.unlock();
        drain();
        lock.lock();
        --busy_;
        if (busy_ == 0 && finished_.load() == count_) done_.notify_all();
    }
}

}  // namespace engine
