#pragma once
// Ref<T>: a weak reference to a GameObject or a Component. It tests false once its target has been
// destroyed (at the end of the frame in which destruction was asked for), so a reference kept across
// frames can always be checked before use. Copying a Ref is cheap (one shared control block).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {
    bool alive = true;
};

// Base of everything a Ref can point at.
class Referenceable {
public:
    Referenceable() : life_(std::make_shared<LifeToken>()) {}
    Referenceable(const Referenceable&) = delete;
    Referenceable& operator=(const Referenceable&) = delete;
    virtual ~Referenceable() { life_->alive = false; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
    bool alive() const { return life_->alive; }

protected:
    void markDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
};

[[noreturn]] inline void staleRefUsed() {
    std::fputs("fatal: dereferencing a destroyed or empty Ref\n", stderr);
    std::abort();
}

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->lifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->lifeToken() : nullptr) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // Checked in every build: going through a stale reference would read freed memory.
    T* operator->() const {
        T* target = get();
        if (!target) [[unlikely]]
            staleRefUsed();
        return target;
    }
    T& operator*() const { return *operator->(); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // The raw target even if destroyed; only for identity comparisons.
    T* raw() const { return ptr_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
