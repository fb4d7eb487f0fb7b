/*
 * Runs posted tasks one at a time on a dedicated thread, and lets other threads wait until that
 * thread has nothing left. One mutex guards the queue and both flags; wake_ signals new work or
 * stopping, idle_ signals an empty queue with no task running. A shared registry of workers lets
 * settleAll wait for all of them.
 */
#include "engine/vendor/Worker.h"

#include <algorithm>
#include <vector>

#include "engine/vendor/MainThreadQueue.h"

namespace engine::vendor {
namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Worker*> workers;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Worker::Worker(std::string name) : name_(std::move(name)) {
    // Constructed before any worker, so both outlive them all (a worker drains at exit).
    registry();
    MainThreadQueue::pending();
    thread_ = std::thread([this] { run(); });
    std::lock_guard lock(registry().mutex);
    registry().workers.push_back(this);
}

Worker::~Worker() {
    {
        // The worker leaves the registry before it stops, so a settleAll that starts later does
        // not pick it up.
        std::lock_guard lock(registry().mutex);
        auto& w = registry().workers;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Worker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void Worker::settle() {
    // A task that waited here would wait for itself, since busy_ stays true until it returns.
    if (onWorkerThread()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return idleLocked() || stopping_; });
}

void Worker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Stopping counts only once the queue is empty, so tasks already posted still run before
        // the destructor's join returns.
        if (tasks_.empty()) {
            if (stopping_) return;
            continue;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // Set under the same lock as the pop, so a waiter never sees an empty queue while the task
        // taken from it is still to run. The lock is then released so the task can post more work.
        busy_ = true;
        lock.unlock();
        try {
            task();
        } catch (...) {
            // A failed platform task reports nothing; the caller's answer simply never comes.
        }
        lock.lock();
        busy_ = false;
        if (idleLocked()) idle_.notify_all();
    }
}

void Worker::settleAll() {
    // A task may hand work to another worker; repeat until one pass finds everyone idle.
    for (int pass = 0; pass < 16; ++pass) {
        std::vector<Worker*> workers;
        {
            // Copied so that the registry is not locked during the waits below.
            std::lock_guard lock(registry().mutex);
            workers = registry().workers;
        }
        bool allIdle = true;
        for (Worker* w : workers) {
            std::unique_lock lock(w->mutex_);
            if (!w->idleLocked()) {
                // Having to wait forces another pass: if this worker handed work to one already
                // checked, the next pass finds it. After 16 passes the call returns even if work
                // remains.
                allIdle = false;
                w->idle_.wait(lock, [w] { return w->idleLocked() || w->stopping_; });
            }
        }
        if (allIdle) return;
    }
}

}  // namespace engine::vendor
