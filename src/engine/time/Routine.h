#pragma once
// Routines: the game's timed procedures, written as C++20 coroutines returning engine::Routine.
//
//   Routine OnBlink() { for (;;) { toggle(); co_await seconds(0.1f); } }
//   startRoutine("OnBlink", OnBlink());
//
// Semantics:
//  - the first step runs inside startRoutine (up to the first co_await);
//  - co_await nextFrame()        resumes in the next frame's routine phase;
//  - co_await seconds(t)         resumes in the first routine phase where scaled time has advanced t
//                                (never while the time scale is 0);
//  - co_await secondsRealtime(t) the same in unscaled time;
//  - co_await until(pred)        resumes in the first routine phase where pred() is true;
//  - routines resume after the frame's update(), in the order they were started;
//  - stopping (by name, all of a component, deactivating or destroying its object) ends a routine at
//    its current suspension: its frame is destroyed and nothing after the co_await runs; a routine that
//    stops itself runs on until its next suspension or return, then ends.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
struct Clock;

class Routine {
public:
    enum class Wait : uint8_t { None, NextFrame, Seconds, Realtime, Until };

    struct promise_type {
        Wait wait = Wait::None;
        uint64_t frame = 0;
        double wakeAt = 0;
        std::function<bool()> predicate;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    double seconds;
    bool realtime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() { return {}; }
inline SecondsAwaiter seconds(double t) { return {t, false}; }
inline SecondsAwaiter secondsRealtime(double t) { return {t, true}; }
inline UntilAwaiter until(std::function<bool()> pred) { return {std::move(pred)}; }
// Waits while pred() holds.
inline UntilAwaiter whileTrue(std::function<bool()> pred) {
    return {[p = std::move(pred)] { return !p(); }};
}

// Runs the routines of one scene world. Owned by Scene.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Clock& clock) : clock_(clock) {}
    ~RoutineScheduler();

    bool start(Component* owner, const std::string& name, Routine routine);
    void stop(Component* owner, const std::string& name);
    void stopAll(Component* owner);
    bool isRunning(const Component* owner, const std::string& name) const;
    size_t count() const;

    // The routine phase of a frame.
    void resumeDue();

    static RoutineScheduler* current();
    const Clock& clock() const { return clock_; }

private:
    struct Entry {
        Component* owner;
        std::string name;
        Routine::Handle handle;
        bool stopped = false;
        bool running = false;
    };
    bool due(const Entry& e) const;
    void resume(size_t index);
    void finish(Entry& e);
    void compact();

    Clock& clock_;
    std::vector<Entry> entries_;
    // Each owner's entries in start order, so that stopping or asking about one component's routines
    // (every destroyed component is asked) does not go through everyone's.
    std::unordered_map<const Component*, std::vector<uint32_t>> byOwner_;
    int depth_ = 0;
    size_t deadCount_ = 0;
};

}  // namespace engine
