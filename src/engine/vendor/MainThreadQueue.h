#pragma once
// Hand-over from the platform services' threads to the game's main loop.
//
// A vendor thread never calls game code: it posts a task here, and the main loop runs the tasks at
// the start of the next frame (VendorPump, the first system of every frame, calls drain()).
// Before draining, every vendor worker is allowed to finish the work it was already given, so a
// headless run with the same input receives every answer in the same frame, run after run.
#include <cstddef>
#include <functional>
#include <thread>

namespace engine {

class MainThreadQueue {
public:
    // Any thread.
    static void post(std::function<void()> task);
    // Main thread: settles the vendor workers, then runs every task posted so far in posting
    // order. Tasks posted while draining wait for the next drain. Returns how many ran.
    static size_t drain();
    static size_t pending();
    // Drops every pending task (tests, shutdown).
    static void clear();

    // The thread that drains (the first caller of drain() becomes it; tests may reset it).
    static bool isMainThread();
    static std::thread::id mainThreadId();
    static void adoptCurrentThreadAsMain();
};

}  // namespace engine
