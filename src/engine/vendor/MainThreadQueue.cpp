/*
 * Holds callbacks posted from other threads until the main loop drains them in posting order. One
 * mutex guards the task list, and the main thread's id is atomic so that it can be read without
 * the lock.
 */
#include "engine/vendor/MainThreadQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"
#include "engine/vendor/Worker.h"

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    // A default id means that no thread has been adopted yet.
    std::atomic<std::thread::id> mainThread{};
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void MainThreadQueue::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard lock(queue().mutex);
    queue().tasks.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    if (queue().mainThread.load() == std::thread::id()) adoptCurrentThreadAsMain();
    // Settling before the swap puts the answers to work already given into this batch.
    vendor::Worker::settleAll();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queue().mutex);
        // Taken out so that tasks run without the lock; a task calling post() would otherwise
        // block on the mutex its own thread holds.
        batch.swap(queue().tasks);
    }
    for (auto& task : batch) {
        try {
            task();
        } catch (const std::exception& e) {
            logError("platform callback failed: {}", e.what());
        }
    }
    return batch.size();
}

size_t MainThreadQueue::pending() {
    std::lock_guard lock(queue().mutex);
    return queue().tasks.size();
}

void MainThreadQueue::clear() {
    std::lock_guard lock(queue().mutex);
    queue().tasks.clear();
}

bool MainThreadQueue::isMainThread() { return std::this_thread::get_id() == queue().mainThread.load(); }
std::thread::id MainThreadQueue::mainThreadId() { return queue().mainThread.load(); }
void MainThreadQueue::adoptCurrentThreadAsMain() { queue().mainThread.store(std::this_thread::get_id()); }

}  // namespace engine
