#pragma once
// The background thread of one platform service (ad network, games service, analytics).
// Tasks run in posting order on that thread. A task must not wait for the main thread; it reports
// back through MainThreadQueue::post.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine::vendor {

class Worker {
public:
    explicit Worker(std::string name);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> task);
    // Blocks until every task posted so far (and any it posted here) has run.
    void settle();
    bool onWorkerThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    const std::string& name() const { return name_; }

    // Settles every live worker until none has work left.
    static void settleAll();

private:
    void run();
    bool idleLocked() const { return tasks_.empty() && !busy_; }

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace engine::vendor
