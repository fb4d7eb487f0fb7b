/*
 * Runs coroutines from a list of entries that each scheduler owns. A co_await records in the
 * coroutine's promise what it waits for, measured on the clock of the scheduler running on this
 * thread; start runs a routine to its first wait, and resumeDue later tests those records and
 * resumes what has come due, in list order. Stopping destroys a suspended coroutine at once and a
 * running one when it next suspends. Dead entries keep their place, so indices stay valid until
 * compact rebuilds the list.
 */
#include "engine/time/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {
thread_local RoutineScheduler* currentScheduler = nullptr;

// Awaiters are given no scheduler, so they find their clock through the thread's current one. With
// none set they read a clock that stays at zero.
const Clock& schedulerClock() {
    static Clock idle;
    return currentScheduler ? currentScheduler->clock() : idle;
}
}  // namespace

// Logging instead of rethrowing lets the coroutine reach its final suspension, so resume sees
// h.done() and reaps it like one that returned.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        logError("routine failed: {}", e.what());
    } catch (...) {
        logError("routine failed with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Routine::Wait::NextFrame;
    // due wants a larger frameCount than this: a routine that waits in frame 10 resumes in frame
    // 11 at the earliest.
    p.frame = schedulerClock().frameCount;
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    const Clock& c = schedulerClock();
    p.wait = realtime ? Routine::Wait::Realtime : Routine::Wait::Seconds;
    p.wakeAt = (realtime ? c.unscaledTime : c.time) + seconds;
    p.frame = c.frameCount;
}

void UntilAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = Routine::Wait::Until;
    p.predicate = std::move(predicate);
    p.frame = schedulerClock().frameCount;
}

RoutineScheduler* RoutineScheduler::current() { return currentScheduler; }

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

bool RoutineScheduler::start(Component* owner, const std::string& name, Routine routine) {
    // Ownership of the coroutine frame passes to the entry; from here finish or the scheduler's
    // destructor destroys it.
    Routine::Handle h = routine.release();
    if (!h) return false;
    byOwner_[owner].push_back(static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{owner, name, h});
    // Saved and restored because a running routine may start another, and its own later waits must
    // still find the right clock.
    RoutineScheduler* previous = currentScheduler;
    currentScheduler = this;
    resume(entries_.size() - 1);
    currentScheduler = previous;
    return true;
}

void RoutineScheduler::resume(size_t index) {
    Routine::Handle h = entries_[index].handle;
    // While this is set, finish only marks the entry, since a frame that is still executing must
    // not be destroyed.
    entries_[index].running = true;
    h.promise().wait = Routine::Wait::None;
    h.promise().predicate = nullptr;
    ++depth_;
    h.resume();
    --depth_;
    Entry& e = entries_[index];  // the vector may have grown while the routine ran
    e.running = false;
    if (e.stopped || h.done()) finish(e);
}

void RoutineScheduler::finish(Entry& e) {
    if (e.handle && !e.running) {
        e.handle.destroy();
        e.handle = nullptr;
        e.stopped = true;
        ++deadCount_;
    } else {
        e.stopped = true;  // reaped when it suspends
    }
}

bool RoutineScheduler::due(const Entry& e) const {
    const auto& p = e.handle.promise();
    switch (p.wait) {
        case Routine::Wait::NextFrame: return clock_.frameCount > p.frame;
        // The tolerance absorbs rounding in summed steps: with wakeAt 0.3, a clock at 0.29999999
        // is already due.
        case Routine::Wait::Seconds: return clock_.time >= p.wakeAt - 1e-7;
        case Routine::Wait::Realtime: return clock_.unscaledTime >= p.wakeAt - 1e-7;
        case Routine::Wait::Until: return clock_.frameCount > p.frame && p.predicate && p.predicate();
        case Routine::Wait::None: return true;
    }
    return false;
}

void RoutineScheduler::resumeDue() {
    RoutineScheduler* previous = currentScheduler;
    currentScheduler = this;
    // Routines started during this pass land at or beyond n. They have run their first step in
    // start and are not looked at until the next pass.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.stopped || !e.handle || e.running) continue;
        if (due(e)) resume(i);
    }
    currentScheduler = previous;
    // Compacting moves entries, so it waits until no resume is on the stack and a quarter are
    // dead: 3 of 12 is enough, 2 of 12 is not.
    if (depth_ == 0 && deadCount_ > 0 && deadCount_ * 4 >= entries_.size()) compact();
}

void RoutineScheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.handle; }),
                   entries_.end());
    deadCount_ = 0;
    // Removal shifts positions, so the index lists are refilled in entry order and owners left
    // with no entry are dropped.
    for (auto& [owner, indices] : byOwner_) indices.clear();
    for (size_t i = 0; i < entries_.size(); ++i) byOwner_[entries_[i].owner].push_back(static_cast<uint32_t>(i));
    std::erase_if(byOwner_, [](const auto& item) { return item.second.empty(); });
}

void RoutineScheduler::stop(Component* owner, const std::string& name) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // By index: finishing a routine may start another, which can move the entries.
    const std::vector<uint32_t>& indices = it->second;
    for (size_t k = 0; k < indices.size(); ++k) {
        Entry& e = entries_[indices[k]];
        if (!e.stopped && e.name == name) finish(e);
    }
}

void RoutineScheduler::stopAll(Component* owner) {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    const std::vector<uint32_t>& indices = it->second;
    for (size_t k = 0; k < indices.size(); ++k) {
        Entry& e = entries_[indices[k]];
        if (!e.stopped) finish(e);
    }
}

bool RoutineScheduler::isRunning(const Component* owner, const std::string& name) const {
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return false;
    for (uint32_t i : it->second) {
        const Entry& e = entries_[i];
        if (!e.stopped && e.handle && e.name == name) return true;
    }
    return false;
}

size_t RoutineScheduler::count() const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (!e.stopped && e.handle) ++n;
    return n;
}

}  // namespace engine
